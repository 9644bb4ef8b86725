#pragma once

#include "models/qr/qr_grid_item.h"

#include <QFrame>

#include <functional>

class QLabel;
class QLineEdit;
class QToolButton;

namespace veltaro {

class ElidedLabel;

// What a card asks of its board.
struct QrCardActions {
    std::function<void(const QrGridItem&)> tap;                       // the upper part
    std::function<void(const QrGridItem&, const QPoint&)> menu;       // the "more" button, a right click
    std::function<void(const QrGridItem&, const QString&)> saveTitle; // trimmed, changed, not empty
};

// One card of a board, 150 x 168: its icon, file count, editable title and a line saying
// what it holds. The title field is filled once; later items never overwrite what is typed.
class QrGridCard : public QFrame {
    Q_OBJECT
public:
    static constexpr int width = 150;
    static constexpr int height = 168;

    QrGridCard(const QrGridItem& item, QrCardActions actions, QWidget* parent = nullptr);

    void setItem(const QrGridItem& item);
    const QrGridItem& item() const { return item_; }
    // Drawn highlighted while dragged files hover over it.
    void setHovered(bool hovered);

    QLineEdit* titleField() const { return title_; }
    QString statusText() const;
    QString badgeText() const;
    QWidget* upperPart() const { return upper_; }
    QToolButton* moreButton() const { return more_; }

    // "작성형", "열람형 · 파일 없음", "열람형 · <name>", "열람형 · 파일 n개".
    static QString statusLine(const QrGridItem& item);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void saveTitle();

    QrGridItem item_;
    QrCardActions actions_;
    QWidget* upper_;
    QLabel* icon_;
    QLabel* badge_;
    QToolButton* more_;
    QLineEdit* title_;
    ElidedLabel* status_;
};

// A card of the common board's fixed items: its title and "고정 · 작성형"; it reacts to nothing.
class QrFixedCard : public QFrame {
    Q_OBJECT
public:
    explicit QrFixedCard(const QString& title, QWidget* parent = nullptr);
};

} // namespace veltaro
