#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class QTimer;

namespace veltaro {

// Covers its parent page with a dark layer that takes every click, and shows a white card
// with a 92 px ring: filled to done/total with the percentage inside when total is known,
// spinning otherwise, and a line of text under it ("처리 중…" when none is given).
class ProgressOverlay : public QWidget {
    Q_OBJECT
public:
    explicit ProgressOverlay(QWidget* page);

    void setProgress(int done, int total, const QString& label);

    // done/total within 0..1, or nothing when the total is unknown (below 1).
    std::optional<double> fraction() const;
    // "38%", or "" when the total is unknown.
    QString percentText() const;
    QString labelText() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int done_ = 0;
    int total_ = 0;
    QString label_;
    int angle_ = 0;
    QTimer* spin_ = nullptr;
};

} // namespace veltaro
