#pragma once

#include <QFrame>
#include <QString>

#include <optional>

class QLabel;

namespace veltaro {

class SwitchBox;

// "자동모드" with a switch: whether the generator of automatic daily documents writes the
// missing documents of `docType` for the site. Reads the stored mode on its own; a change is
// stored at once and shown only once stored. Without a site the switch is off and disabled.
// Failures are silent: the switch keeps what it showed.
class AutoModePill : public QFrame {
    Q_OBJECT
public:
    AutoModePill(std::optional<QString> siteId, QString docType, QWidget* parent = nullptr);

    bool isOn() const { return on_; }
    SwitchBox* switchBox() const { return switch_; }
    // Stores `on` for the site; the pill shows it after the write succeeded.
    void setOn(bool on);

signals:
    // After a read or a write has settled the shown value.
    void settled(bool on);

private:
    void showValue(bool on);

    std::optional<QString> siteId_;
    QString docType_;
    bool on_ = false;
    QLabel* label_ = nullptr;
    SwitchBox* switch_ = nullptr;
};

} // namespace veltaro
