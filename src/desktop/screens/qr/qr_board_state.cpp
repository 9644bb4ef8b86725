/*
 * Keeps the QR page's data and announces changes by signal. Each setter stores its values before
 * emitting, so a slot that reads the getters sees the new state. Loading and board choice drive
 * the rest: the owner answers a board change by supplying cards through showItems().
 */
#include "desktop/screens/qr/qr_board_state.h"

#include "services/qr/qr_token_service.h"

namespace veltaro {

QrBoardState::QrBoardState(QObject* parent) : QObject(parent) {}

QString QrBoardState::boardKey() const { return qrBoards().at(board_).key; }

QString QrBoardState::boardLabel() const { return qrBoards().at(board_).label; }

bool QrBoardState::acceptsDrops() const { return board_ != 0 && !busy_ && siteId_.has_value(); }

std::optional<std::pair<QrGridItem, QrGridItem>> QrBoardState::swapWith(const QString& id, int step) const
{
    qsizetype p = -1;
    for (qsizetype i = 0; i < items_.size(); ++i)
        if (items_[i].id == id)
            p = i;
    // An unknown id leaves p at -1, and with step 1 that gives q = 0, a valid index; hence the
    // separate test of p. For the first card, step -1 gives q = -1 and no pair.
    const qsizetype q = p + step;
    if (p < 0 || q < 0 || q >= items_.size())
        return std::nullopt;
    return std::pair{items_[p], items_[q]};
}

bool QrBoardState::isFileCard(const QString& id) const
{
    for (const QrGridItem& item : items_)
        if (item.id == id)
            return item.isFile();
    return false;
}

void QrBoardState::finishLoading(const std::optional<QString>& siteId, const QString& siteName,
                                 const QList<QrGridItem>& items)
{
    // Without a site siteId_ stays empty, but loading still ends and both signals still go out.
    if (siteId) {
        siteId_ = siteId;
        siteName_ = siteName;
    }
    loading_ = false;
    emit siteChanged();
    showItems(items);
}

void QrBoardState::selectBoard(int index)
{
    // An index outside the boards changes nothing and emits nothing.
    if (index < 0 || index >= qrBoards().size())
        return;
    board_ = index;
    emit boardChanged(index);
}

void QrBoardState::showItems(const QList<QrGridItem>& items)
{
    items_ = items;
    emit itemsChanged();
}

void QrBoardState::setBusy(bool busy)
{
    busy_ = busy;
    emit busyChanged(busy);
}

void QrBoardState::setDragging(bool dragging, const std::optional<QString>& hover)
{
    const std::optional<QString> next = dragging ? hover : std::nullopt;
    // Only a card that lost the hover is reported. From A to B gives A, from A to A gives none,
    // and ending the drag over A gives A.
    const std::optional<QString> previous = hover_ && hover_ != next ? hover_ : std::nullopt;
    dragging_ = dragging;
    hover_ = next;
    emit dragChanged(previous);
}

void QrBoardState::setProgress(const QString& text)
{
    progress_ = text;
    emit progressChanged(text);
}

} // namespace veltaro

#include "moc_qr_board_state.cpp"
