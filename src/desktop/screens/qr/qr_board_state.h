#pragma once

#include "models/qr/qr_grid_item.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace veltaro {

// What the QR code page shows, free of widgets: the site, the board picked, its cards, and
// whether a job runs or files are dragged over it. The page is drawn from it; each change is
// announced by the signal that says what to redraw.
class QrBoardState : public QObject {
    Q_OBJECT
public:
    explicit QrBoardState(QObject* parent = nullptr);

    const std::optional<QString>& siteId() const { return siteId_; }
    const QString& siteName() const { return siteName_; }
    int board() const { return board_; }
    // The common board (the first) also shows the fixed items.
    bool isCommonBoard() const { return board_ == 0; }
    QString boardKey() const;
    QString boardLabel() const;
    bool isLoading() const { return loading_; }
    bool isBusy() const { return busy_; }
    const QList<QrGridItem>& items() const { return items_; }
    bool isDragging() const { return dragging_; }
    const std::optional<QString>& hover() const { return hover_; }
    const QString& progress() const { return progress_; }
    // Files may be dropped: a site, a board of its own (not the common one), nothing running.
    bool acceptsDrops() const;
    // The card `step` places from `id` on this board, as a pair to swap; none past either end.
    std::optional<std::pair<QrGridItem, QrGridItem>> swapWith(const QString& id, int step) const;
    // Whether `id` is a file card of this board.
    bool isFileCard(const QString& id) const;

    // The first load's answer: the site (none: no site to show) and the first board's cards.
    void finishLoading(const std::optional<QString>& siteId, const QString& siteName, const QList<QrGridItem>& items);
    void selectBoard(int index);
    void showItems(const QList<QrGridItem>& items);
    void setBusy(bool busy);
    // Ends with no hover unless dragging.
    void setDragging(bool dragging, const std::optional<QString>& hover);
    void setProgress(const QString& text);

signals:
    void siteChanged();
    void boardChanged(int index);
    void itemsChanged();
    void busyChanged(bool busy);
    // `previousHover`: the card that is no longer under the pointer, if any.
    void dragChanged(const std::optional<QString>& previousHover);
    void progressChanged(const QString& text);

private:
    std::optional<QString> siteId_;
    QString siteName_;
    int board_ = 0;
    bool loading_ = true;
    bool busy_ = false;
    QList<QrGridItem> items_;
    bool dragging_ = false;
    std::optional<QString> hover_;
    QString progress_;
};

} // namespace veltaro
