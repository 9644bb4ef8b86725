#pragma once

#include "platform/qr/qr_code.h"

#include <QString>
#include <QWidget>

#include <optional>

namespace veltaro {

// An on-screen QR code (level M) of a text, black on white with the standard
// quiet zone, filling a fixed square. A text that cannot be encoded shows white.
class QrView : public QWidget {
    Q_OBJECT
public:
    static constexpr int defaultSize = 260;

    explicit QrView(const QString& data, int size = defaultSize, QWidget* parent = nullptr);

    void setData(const QString& data);
    QString data() const { return data_; }
    const std::optional<QrCode>& code() const { return code_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString data_;
    std::optional<QrCode> code_;
};

} // namespace veltaro
