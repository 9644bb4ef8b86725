#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QMenu;
class QPushButton;
class QWidget;

namespace veltaro {

// The "더보기" of an editor's header: while the width inside the header's margins (what its
// buttons have) is less than `wideWidth`, the folded buttons hide and stand as entries of the
// more button's menu (same text; an entry clicks its button, so a disabled button stays
// inert); from `wideWidth` on the buttons show and the more button hides. The header's
// resizes drive it.
class HeaderFold : public QObject {
    Q_OBJECT
public:
    static constexpr int defaultWideWidth = 950;

    // `folded` in menu order; null entries (an action a document does not offer) are skipped.
    HeaderFold(QPushButton* more, const QList<QPushButton*>& folded, int wideWidth = defaultWideWidth,
               QObject* parent = nullptr);

    // Follows `header`'s width from now on, starting with its current one.
    void watch(QWidget* header);
    void fit(int headerWidth);
    QMenu* menu() const { return menu_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QPushButton> more_;
    QList<QPointer<QPushButton>> folded_;
    QMenu* menu_;
    QPointer<QWidget> header_;
    int wideWidth_;
};

} // namespace veltaro
