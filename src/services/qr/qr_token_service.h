#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace veltaro {

// The three QR boards of a site, in the order of their sub-tabs.
struct QrBoard {
    QString key;   // qr_grid_items.qr_type, qr_submissions.qr_type and the address's "type"
    QString label; // the name on screen, in dialogs, on the sheet and in file names
};
const QList<QrBoard>& qrBoards();
// The label of a board key; a key of no board reads as the common board's.
QString qrBoardLabel(const QString& key);

// The tokens the public web forms check before they serve a board: one per site and board,
// in the board's column of `sites`. Errors of the backend reach the caller unchanged.
class QrTokenService {
public:
    static std::optional<QString> getToken(const QString& siteId, const QString& boardKey);
    // The stored token, or a new one when the column is null or empty.
    static QString ensure(const QString& siteId, const QString& boardKey);
    // A new token replaces the stored one; throws noRowChangedMessage when no row took it.
    static QString rotate(const QString& siteId, const QString& boardKey);
    // The board's address, giving the board its first token when it has none.
    static QString pageUrl(const QString& siteId, const QString& boardKey);

    // The token column of a board key; an unknown key is the common board's.
    static QString _col(const QString& boardKey);
};

} // namespace veltaro
