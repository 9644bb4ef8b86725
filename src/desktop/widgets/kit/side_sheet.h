#pragma once

#include <QPointer>
#include <QWidget>

class QPropertyAnimation;
class QVBoxLayout;

namespace veltaro {

class FormGuard;

// A modal sheet at the right edge of the window, full height, over the page dimmed by
// black at alpha 0x42. It slides in from the right; a click on the dimmed page closes it
// (like the head's close button), after the question when its body holds typed or picked
// work (a FormGuard over the body: 취소 / 버리기, or with 저장 once the body names its save).
// The head bar shows the title, "· " and the site name (the title alone when there is none).
//
//   auto* sheet = SideSheet::open(page, "우리현장 출역현황", siteName, 460);
//   sheet->setBody(panel);
//   connect(sheet, &SideSheet::closed, ...);
class SideSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr int barrierAlpha = 0x42;
    static constexpr int slideMs = 220;

    static SideSheet* open(QWidget* page, const QString& title, const QString& subtitle, int width);

    // The sheet takes `body` below its head bar.
    void setBody(QWidget* body);
    QWidget* body() const { return body_; }
    QWidget* panel() const { return panel_; }
    // Closes once: `closed` is emitted and the sheet deletes itself. For a body whose work is
    // handed over or stored; a person's way out is requestClose().
    void dismiss();
    // Closes unless held, once the body's typed or picked work is settled (the question).
    void requestClose();
    // The guard over the body; a body that stores sets its save and reports how saves end.
    FormGuard* formGuard() const { return guard_; }
    // While held, the close button and a click on the dimmed page do nothing (a submit runs).
    void setHeld(bool held) { held_ = held; }
    bool isHeld() const { return held_; }
    bool isClosing() const { return closing_; }

    // The sheet that `widget` sits in, or null.
    static SideSheet* of(const QWidget* widget);
    // The guard over the body of the sheet that `widget` sits in, or null.
    static FormGuard* guardOf(const QWidget* widget);

signals:
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    SideSheet(QWidget* window, const QString& title, const QString& subtitle, int width);
    void place();

    QWidget* panel_ = nullptr;
    QVBoxLayout* panelLayout_ = nullptr;
    QPointer<QWidget> body_;
    FormGuard* guard_ = nullptr;
    int width_;
    bool closing_ = false;
    bool held_ = false;
};

} // namespace veltaro
