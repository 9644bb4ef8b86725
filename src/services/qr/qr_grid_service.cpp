/*
 * Keeps the items of a site's boards as table rows and their files as objects in a bucket. A board
 * lists its highest sort_order first, and a new item gets one more than the largest, so it appears
 * at the top. Each write bumps the shared revision after it has succeeded. uploadFile only stores
 * a file and answers its URL; the caller ties it to an item, for instance through addFileToItem.
 * objectKey hides the file's name in the key and fileNameFromUrl reads it back, so the two must
 * change together.
 */
#include "services/qr/qr_grid_service.h"

#include "platform/backend/backend_client.h"
#include "platform/backend/storage_client.h"
#include "platform/clock/clock.h"
#include "platform/image/scaled_image.h"
#include "platform/json/json_text.h"
#include "services/kit/revision_counter.h"
#include "services/kit/row_writes.h"

#include <QDebug>
#include <QJsonArray>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QUrl>

#include <algorithm>
#include <stdexcept>

namespace veltaro {

namespace {

// A null column or anything else that is not an array reads as an empty list, so an item without
// files needs no special case.
QStringList textList(const QJsonValue& value)
{
    QStringList texts;
    for (const QJsonValue& element : value.toArray())
        texts << json::valueText(element);
    return texts;
}

std::optional<QJsonObject> readFiles(const QString& id, const QString& columns)
{
    return Backend::client()
        .from(QrGridItem::table)
        .select(columns)
        .eq(QStringLiteral("id"), id)
        .limit(1)
        .maybeSingle();
}

// Writes the values and fails with `failure` + id when no row answered.
void writeFiles(const QString& id, const QJsonObject& values, const QString& failure)
{
    // An update that matches no row is no error to the backend. Asking for the changed ids back
    // makes it visible as an empty answer.
    const QJsonArray changed = Backend::client()
                                   .from(QrGridItem::table)
                                   .update(values)
                                   .eq(QStringLiteral("id"), id)
                                   .select(QStringLiteral("id"))
                                   .execute();
    if (changed.isEmpty())
        throw std::runtime_error((failure + id).toStdString());
}

// The URL alphabet has "-" and "_" in place of "+" and "/", so an encoded name cannot add a folder
// to the key.
constexpr auto base64url = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;
} // namespace

QList<QrGridItem> QrGridService::list(const QString& siteId, const QString& boardKey)
{
    return recordsOf<QrGridItem>(Backend::client()
                                     .from(QrGridItem::table)
                                     .select()
                                     .eq(QStringLiteral("site_id"), siteId)
                                     .eq(QStringLiteral("qr_type"), boardKey)
                                     .isNull(QStringLiteral("deleted_at"))
                                     .order(QStringLiteral("sort_order"), false, NullsOrder::Last)
                                     .order(QStringLiteral("created_at"), false, NullsOrder::Last)
                                     .execute());
}

// Looks at the listed items only, so the number of a deleted item may be given out again.
int QrGridService::_nextSort(const QString& siteId, const QString& boardKey)
{
    const QList<QrGridItem> items = list(siteId, boardKey);
    if (items.isEmpty())
        return 0;
    // Starting from an item instead of 0 keeps negative orders right: -5 and -3 give -2, while 7
    // and 3 give 8.
    int largest = items.first().sortOrder;
    for (const QrGridItem& item : items)
        largest = std::max(largest, item.sortOrder);
    return largest + 1;
}

QString QrGridService::add(const QrGridItem& item)
{
    QJsonObject row = item.toInsert();
    // A sort order of 0 means none was chosen and is replaced by the next free one; on an empty
    // board that is 0 again.
    row.insert(QStringLiteral("sort_order"),
               item.sortOrder != 0 ? item.sortOrder : _nextSort(item.siteId.value_or(QString()), item.qrType));
    const QString id = Backend::client()
                           .from(QrGridItem::table)
                           .insert(row)
                           .select(QStringLiteral("id"))
                           .single()
                           .value(QStringLiteral("id"))
                           .toString();
    revision().bump();
    return id;
}

QString QrGridService::copyTo(const QrGridItem& item, const QString& boardKey)
{
    // A fresh item takes only the fields named here, so the source's id and sort order stay
    // behind. The copy points at the same file URL; nothing is uploaded again.
    QrGridItem copy;
    copy.siteId = item.siteId;
    copy.qrType = boardKey;
    copy.kind = item.kind;
    copy.title = item.title;
    copy.formKey = item.formKey;
    copy.fileUrl = item.fileUrl;
    return add(copy);
}

void QrGridService::moveTo(const QString& id, const QString& boardKey)
{
    // Only the board changes: the item keeps its sort order and takes the place that number has
    // among the new board's items.
    RowWrites::update(QrGridItem::table, id, {{QStringLiteral("qr_type"), boardKey}});
    revision().bump();
}

void QrGridService::setSort(const QString& id, int sortOrder)
{
    RowWrites::update(QrGridItem::table, id, {{QStringLiteral("sort_order"), sortOrder}});
    revision().bump();
}

void QrGridService::softDelete(const QString& id)
{
    RowWrites::softDelete(QrGridItem::table, id);
    revision().bump();
}

void QrGridService::swapSort(const QrGridItem& a, const QrGridItem& b)
{
    // The numbers come from the items passed in, not from the table, so these must be current.
    // Orders 5 and 2 become 2 and 5; equal orders change nothing.
    setSort(a.id, b.sortOrder);
    setSort(b.id, a.sortOrder);
}

void QrGridService::updateTitle(const QString& id, const QString& title)
{
    const QJsonArray changed = Backend::client()
                                   .from(QrGridItem::table)
                                   .update({{QStringLiteral("title"), title}})
                                   .eq(QStringLiteral("id"), id)
                                   .select(QStringLiteral("id"))
                                   .execute();
    // Unlike writeFiles, an update without a changed row is only logged: the caller sees a normal
    // return, and the revision stays as it was.
    if (changed.isEmpty()) {
        qDebug().noquote() << QStringLiteral("[qr_grid] updateTitle 0행 — RLS UPDATE 정책/ id 확인 필요: ") + id;
        return;
    }
    revision().bump();
}

void QrGridService::addFileToItem(const QString& id, const QString& url)
{
    const std::optional<QJsonObject> row = readFiles(id, QStringLiteral("file_urls"));
    // A row that is not there starts an empty list here; the write below then finds no row either
    // and throws.
    QStringList urls = row ? textList(row->value(QStringLiteral("file_urls"))) : QStringList();
    // Adding a URL that is already listed leaves the list as it is, though it is still written and
    // the revision bumped.
    if (!urls.contains(url))
        urls << url;
    writeFiles(id, {{QStringLiteral("file_urls"), QJsonArray::fromStringList(urls)}},
               QStringLiteral("파일이 저장되지 않았습니다 — 갱신된 행 0 (RLS/file_urls 컬럼 확인). id="));
    revision().bump();
}

void QrGridService::removeFileFromItem(const QString& id, const QString& url)
{
    const std::optional<QJsonObject> row = readFiles(id, QStringLiteral("file_url,file_urls"));
    QStringList urls = row ? textList(row->value(QStringLiteral("file_urls"))) : QStringList();
    // Takes out every occurrence. Only the row is changed; the stored object stays in the bucket.
    urls.removeAll(url);
    QJsonObject values{{QStringLiteral("file_urls"), QJsonArray::fromStringList(urls)}};
    // The single file_url is cleared only when it holds this same URL; otherwise it is left out of
    // the update and keeps its value.
    if (row && row->value(QStringLiteral("file_url")).toString() == url)
        values.insert(QStringLiteral("file_url"), QJsonValue::Null);
    writeFiles(id, values, QStringLiteral("삭제되지 않았습니다 — 갱신된 행 0 (RLS/file_urls 컬럼 확인). id="));
    revision().bump();
}

// "ab.pdf" at 1000 ms becomes "doc/1000__YWI.pdf": time, marker, encoded base name, then the
// extension in plain text.
QString QrGridService::objectKey(const QString& fileName, qint64 epochMs)
{
    // The last dot decides: "a.tar.gz" has the base "a.tar" and the extension "gz". A name such as
    // ".env" has an empty base, which is stored as "file".
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString base = (dot < 0 ? fileName : fileName.left(dot)).trimmed();
    QString extension = dot < 0 ? QString() : fileName.mid(dot + 1);
    static const QRegularExpression notAlnum(QStringLiteral("[^A-Za-z0-9]"));
    // The extension is not encoded, so whatever could not stand in a key is dropped; if nothing is
    // left, the key ends without a dot.
    extension.remove(notAlnum);
    const QByteArray encoded = (base.isEmpty() ? QStringLiteral("file") : base).toUtf8().toBase64(base64url);
    QString key =
        QStringLiteral("doc/") + QString::number(epochMs) + QStringLiteral("__") + QString::fromLatin1(encoded);
    if (!extension.isEmpty())
        key += QLatin1Char('.') + extension;
    return key;
}

QString QrGridService::uploadFile(const QByteArray& bytes, const QString& fileName)
{
    // A picture is shown on the board as it is stored.
    if (namesImageFile(fileName))
        requireDecodableImage(bytes, fileName);
    // Reached only after the picture check above, so a refused image leaves no object behind.
    const QString key = objectKey(fileName, Clock::instance().now().toMSecsSinceEpoch());
    auto files = Backend::client().storage().from(bucket);
    files.upload(key, bytes, QString(), QStringLiteral("3600"), true);
    return files.getPublicUrl(key);
}

// Undoes objectKey: "1000__YWI.pdf" gives "YWI", padded to "YWI=", decoded to "ab", and answered
// as "ab.pdf". A URL that does not fit this pattern gives none.
std::optional<QString> QrGridService::fileNameFromUrl(const QString& url)
{
    if (url.isEmpty())
        return std::nullopt;
    const QUrl parsed(url);
    if (!parsed.isValid())
        return std::nullopt;
    const QString segment = parsed.path(QUrl::FullyDecoded).section(QLatin1Char('/'), -1);
    // The first "__" is the marker, since only digits stand before it. The encoded name may hold
    // underscores of its own, so searching from the end could cut it.
    const qsizetype marker = segment.indexOf(QStringLiteral("__"));
    if (segment.isEmpty() || marker < 0)
        return std::nullopt;
    const QString rest = segment.mid(marker + 2);
    // The encoding contains no dot, so a dot here can only begin the extension.
    const qsizetype dot = rest.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot < 0 ? QString() : rest.mid(dot);
    QByteArray encoded = (dot < 0 ? rest : rest.left(dot)).toLatin1();
    // Puts back the padding that objectKey leaves off, up to a multiple of four characters.
    while (encoded.size() % 4 != 0)
        encoded.append('=');
    // Aborting on a wrong character rejects foreign names that merely contain "__", instead of
    // decoding what is left of them.
    const auto decoded = QByteArray::fromBase64Encoding(encoded, QByteArray::Base64UrlEncoding
                                                                     | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    // Stateless makes a character cut off at the end count as an error rather than wait for more
    // bytes.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The conversion to QString is what runs the decoder, so hasError means something only after
    // this line.
    const QString name = utf8.decode(*decoded);
    if (utf8.hasError() || name.isEmpty())
        return std::nullopt;
    return name + extension;
}

RevisionCounter& QrGridService::revision() { return RevisionCounter::shared<QrGridService>(); }

} // namespace veltaro
