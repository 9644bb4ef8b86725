/*
 * Maps a board key to its token column and builds the board's public address. pageUrl calls
 * ensure, which reads with getToken and goes on to rotate when nothing is stored, so asking for an
 * address can write to the database. Labels and columns both fall back to the common board for an
 * unknown key.
 */
#include "services/qr/qr_token_service.h"

#include "constants/qr/webform.h"
#include "services/sites/site_tokens.h"

#include <QList>

namespace veltaro {

const QList<QrBoard>& qrBoards()
{
    // Built once, on the first call. The common board must stay first, because qrBoardLabel falls
    // back to first().
    static const QList<QrBoard> boards{{QStringLiteral("common"), QStringLiteral("공통형")},
                                       {QStringLiteral("board"), QStringLiteral("게시형")},
                                       {QStringLiteral("attach"), QStringLiteral("부착형")}};
    return boards;
}

QString qrBoardLabel(const QString& key)
{
    for (const QrBoard& board : qrBoards())
        if (board.key == key)
            return board.label;
    return qrBoards().first().label;
}

QString QrTokenService::_col(const QString& boardKey)
{
    if (boardKey == QLatin1String("board"))
        return QStringLiteral("qr_token_board");
    if (boardKey == QLatin1String("attach"))
        return QStringLiteral("qr_token_attach");
    return QStringLiteral("qr_token_common");
}

std::optional<QString> QrTokenService::getToken(const QString& siteId, const QString& boardKey)
{
    return readSiteToken(siteId, _col(boardKey));
}

QString QrTokenService::ensure(const QString& siteId, const QString& boardKey)
{
    const std::optional<QString> stored = getToken(siteId, boardKey);
    // A stored token is returned unchanged, so repeated calls keep giving the same address until
    // rotate is called.
    if (stored && !stored->isEmpty())
        return *stored;
    return rotate(siteId, boardKey);
}

QString QrTokenService::rotate(const QString& siteId, const QString& boardKey)
{
    return rotateSiteToken(siteId, _col(boardKey));
}

QString QrTokenService::pageUrl(const QString& siteId, const QString& boardKey)
{
    return qrPageUrl(boardKey, siteId, ensure(siteId, boardKey));
}

} // namespace veltaro
