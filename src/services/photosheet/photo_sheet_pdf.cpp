/*
 * Lays photos out in grids on A4 pages and turns a photo sheet into PDF bytes. contentsOf gathers
 * the title and the items that have a file, downloadPhotos turns these into picture nodes through
 * SpooledPictures, and addPhotoPages spreads them over pages. Downloads go to one temporary file
 * and are read back through closures that keep that file alive, so a document may outlive the
 * SpooledPictures that filled it. A photo list or a download that fails costs photos, not the
 * document. LastBuild hashes the contents to hand back its last PDF while they are unchanged.
 */
#include "services/photosheet/photo_sheet_pdf.h"

#include "models/photosheet/photo_owner_type.h"
#include "models/photosheet/photo_sheet_item.h"
#include "platform/async/together.h"

#include "platform/async/async.h"
#include "platform/files/file_names.h"
#include "platform/http/image_fetch.h"
#include "platform/image/scaled_image.h"
#include "platform/pdf/pdf_clipped_text.h"
#include "platform/pdf/pdf_stored_pictures.h"
#include "services/photosheet/photo_sheet_service.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QHash>
#include <QMutex>
#include <QSize>
#include <QTemporaryFile>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

namespace veltaro {

namespace {
using namespace pdf;

constexpr double kMargin = 28;
constexpr double kRule = 0.8;

using Style = PhotoSheetPdf::PageStyle;

// Draws one grid cell. A null photo gives the same bordered cell with an empty picture and, where
// captions are on, an empty caption box, so a partly filled page keeps its grid.
Node slot(const PhotoSheetPdf::PhotoImg* photo, const Style& style)
{
    const Node picture = photo ? photo->picture : Node(emptyBox({}));
    if (!style.photoCaptions)
        return box(picture, {.padding = Edges::all(style.photoPadding), .border = Border::all(kRule, style.lineColor)});
    QString caption;
    if (photo)
        caption = style.captionAsTyped ? photo->caption.value_or(QString()).trimmed()
                                       : captionLineForPrinting(photo->caption);
    // A caption grows its box as typed; only one longer than any input takes is cut with "…"
    // rather than pushing the photo off its page.
    const Node captionLine =
        box(clippedText(caption, {.size = style.captionSize, .align = style.captionAlign}, style.captionMaxLines),
            {.padding = style.captionPadding,
             .border = {.top = {kRule, style.lineColor}},
             .minHeight = style.captionMinHeight});
    return box(column({expanded(box(picture, {.padding = Edges::all(style.photoPadding)})), captionLine}),
               {.border = Border::all(kRule, style.lineColor)});
}

Node title(const QString& text, const Style& style)
{
    const QString shown = style.spaceOutTitle ? PhotoSheetPdf::spacedTitle(text) : text;
    if (!style.framedTitle)
        return fitText(shown, {.size = style.titleSize,
                               .bold = true,
                               .color = style.titleColor,
                               .letterSpacing = style.titleLetterSpacing,
                               .align = Qt::AlignHCenter | Qt::AlignTop});
    return box(fitText(shown, {.size = style.titleSize,
                               .bold = true,
                               .color = style.titleColor,
                               .letterSpacing = style.titleLetterSpacing,
                               .align = Qt::AlignCenter}),
               {.padding = Edges::symmetric(6, 8), .border = Border::all(0.7, style.lineColor)});
}

// The page's grid of `style.rows` x `style.columns` slots; positions past the end stay empty.
Node photoPage(const QString& heading, const QList<PhotoSheetPdf::PhotoImg>& photos, qsizetype first,
               const Style& style)
{
    QList<Node> children{title(heading, style), gap(style.gapBelowTitle)};
    if (!style.pageCaption.isEmpty())
        children << fitText(
            style.pageCaption,
            {.size = style.pageCaptionSize, .color = style.pageCaptionColor, .align = Qt::AlignHCenter | Qt::AlignTop})
                 << gap(style.gapBelowPageCaption);
    for (int r = 0; r < style.rows; ++r) {
        if (r > 0)
            children.append(gap(style.slotGap));
        QList<RowItem> cells;
        for (int c = 0; c < style.columns; ++c) {
            if (c > 0)
                cells.append(fixedItem(gap(style.slotGap), style.slotGap));
            // Photos fill the grid row by row: with first = 6 and two columns, row 1, column 1
            // shows photo 6 + 1 x 2 + 1 = 9. An index past the last photo passes null to slot.
            const qsizetype at = first + qsizetype(r) * style.columns + c;
            cells.append(flexItem(slot(at < photos.size() ? &photos[at] : nullptr, style)));
        }
        children.append(expanded(style.columns == 1 ? cells.first().node : row(cells)));
    }
    return column(children);
}

} // namespace

// Downloaded photos wait in one owner-only temporary file until their page is painted:
// forty camera photos would otherwise sit in memory together. Pages are painted one
// after another, but reads lock, so a document may move between threads.
class PhotoSpool : public std::enable_shared_from_this<PhotoSpool> {
public:
    struct Kept {
        std::function<QByteArray()> read;
        QSize size;
    };

    // A file that does not open is no error here: keep then answers none, and fetch holds the
    // picture in memory instead.
    PhotoSpool() { open_ = file_.open(); }

    // Stores the picture downloaded from `url`, so that it is not downloaded again; none when
    // the file cannot take it.
    std::optional<Kept> keep(const QString& url, const QByteArray& bytes, const QSize& size)
    {
        QMutexLocker lock(&mutex_);
        // Two lanes may download the same URL at once; the first picture stored wins and the
        // second is dropped.
        if (!byUrl_.contains(url)) {
            // The offset comes from the file's size, not its position, because reads move the
            // position. A short write gets no entry in byUrl_, so it can't be read back as a
            // picture.
            const qint64 offset = file_.size();
            if (!open_ || !file_.seek(offset) || file_.write(bytes) != bytes.size())
                return std::nullopt;
            byUrl_.insert(url, {offset, bytes.size(), size});
        }
        return keptLocked(url);
    }

    std::optional<Kept> kept(const QString& url)
    {
        QMutexLocker lock(&mutex_);
        return keptLocked(url);
    }

private:
    struct Place {
        qint64 offset = 0;
        qint64 bytes = 0;
        QSize size;
    };

    // The reader holds the spool, never the spool its readers.
    std::optional<Kept> keptLocked(const QString& url)
    {
        // The caller must hold mutex_. QMutex is not recursive by default, so keep calls this and
        // not kept, which would lock a second time and hang.
        const auto found = byUrl_.constFind(url);
        if (found == byUrl_.cend())
            return std::nullopt;
        // Offset and length are copied into the reader, since a later insert may rehash byUrl_ and
        // invalidate `found`. The bytes themselves are read from the file at each call.
        return Kept{[self = shared_from_this(), offset = found->offset, bytes = found->bytes] {
                        return self->read(offset, bytes);
                    },
                    found->size};
    }

    QByteArray read(qint64 offset, qint64 size)
    {
        // Seek and read stay under one lock because the file has a single position, which keep and
        // other readers move too. A failed seek gives empty bytes, which download treats as not
        // kept.
        QMutexLocker lock(&mutex_);
        return file_.seek(offset) ? file_.read(size) : QByteArray();
    }

    // Guards the position of file_ and the entries of byUrl_; open_ is set once in the
    // constructor.
    QMutex mutex_;
    QTemporaryFile file_;
    QHash<QString, Place> byUrl_;
    bool open_ = false;
};

// The spool must be owned by a shared_ptr: keptLocked calls shared_from_this, which throws without
// one.
SpooledPictures::SpooledPictures() : spool_(std::make_shared<PhotoSpool>()) {}

// Tries the cheapest source first: the spool, then a size known from an earlier print, then a
// download. None means the download failed or the size of its picture could not be read.
std::optional<Node> SpooledPictures::fetch(const QString& url)
{
    if (const std::optional<PhotoSpool::Kept> kept = spool_->kept(url))
        return storedImage(url, kept->read, kept->size);
    // A photo printed before in this run (a copied log shares its original's): its size is
    // known and its picture most likely kept, so it is downloaded again only if it is not.
    if (const std::optional<QSize> known = storedPictureSize(url))
        return storedImage(
            url, [url] { return fetchImage(url).value_or(QByteArray()); }, *known);
    const std::optional<QByteArray> bytes = fetchImage(url);
    if (!bytes)
        return std::nullopt;
    const QSize size = encodedImageSize(*bytes);
    if (!size.isValid())
        return std::nullopt;
    if (const std::optional<PhotoSpool::Kept> kept = spool_->keep(url, *bytes, size))
        return storedImage(url, kept->read, size);
    return image(*bytes); // no room on disk: kept in memory
}

// Answers the raw bytes instead of a node. Bytes whose picture size cannot be read are still
// returned, but not spooled. The result of keep is ignored, since a picture that finds no room
// only costs another download later.
std::optional<QByteArray> SpooledPictures::download(const QString& url)
{
    if (const std::optional<PhotoSpool::Kept> kept = spool_->kept(url)) {
        if (QByteArray bytes = kept->read(); !bytes.isEmpty())
            return bytes;
    }
    std::optional<QByteArray> bytes = fetchImage(url);
    if (bytes) {
        if (const QSize size = encodedImageSize(*bytes); size.isValid())
            spool_->keep(url, *bytes, size);
    }
    return bytes;
}

QList<std::optional<Node>> SpooledPictures::fetchAll(const QStringList& urls, const QStringList& printCopyUrls)
{
    // Sized up front and never resized, so the lanes can write to it without a lock: each touches
    // only the elements of its own indexes.
    std::vector<std::optional<Node>> pictures(size_t(urls.size()));
    // Each download in flight holds its photo in memory until it is spooled. A print copy is
    // at most 2000 px, so a sheet's copies come together; a camera original, fetched only
    // where no copy was stored, a few at once.
    constexpr qsizetype kCopiesAtOnce = 24;
    constexpr qsizetype kOriginalsAtOnce = 4;
    // Lane k takes entries k, k + atOnce, k + 2 x atOnce and so on: of 10 entries with atOnce 4,
    // lane 1 takes 1, 5 and 9. No entry belongs to two lanes, and no more than atOnce downloads of
    // a pass run together. With fewer entries than atOnce, each gets its own lane.
    const auto inLanes = [&](const QList<qsizetype>& indexes, qsizetype atOnce, auto&& fetchOne) {
        std::vector<std::function<void()>> lanes;
        for (qsizetype lane = 0; lane < std::min(atOnce, indexes.size()); ++lane)
            lanes.push_back([&, lane] {
                for (qsizetype at = lane; at < indexes.size(); at += atOnce) {
                    try {
                        fetchOne(indexes.at(at));
                    } catch (...) {
                        // out of memory for one photo: it prints as missing, the others go on
                    }
                }
            });
        runTogether(lanes);
    };
    QList<qsizetype> copies;
    // value() answers an empty string past the end, so printCopyUrls may be shorter than urls.
    for (qsizetype at = 0; at < urls.size(); ++at)
        if (!printCopyUrls.value(at).isEmpty())
            copies << at;
    inLanes(copies, kCopiesAtOnce, [&](qsizetype at) { pictures[size_t(at)] = fetch(printCopyUrls.at(at)); });
    QList<qsizetype> originals;
    // This pass takes the photos without a print copy and also those whose copy could not be
    // fetched, so it has to wait for the first pass to finish.
    for (qsizetype at = 0; at < urls.size(); ++at)
        if (!pictures[size_t(at)])
            originals << at;
    inLanes(originals, kOriginalsAtOnce, [&](qsizetype at) { pictures[size_t(at)] = fetch(urls.at(at)); });
    // The answer has the length and order of urls, with an empty element for each photo that
    // failed; downloadPhotos pairs it with its items by index.
    return QList<std::optional<Node>>(pictures.begin(), pictures.end());
}

QString PhotoSheetPdf::spacedTitle(const QString& title)
{
    // By code point: a character outside the basic plane is two UTF-16 units, and a blank
    // between them would leave two halves that print as nothing but "�".
    QStringList characters;
    // "사진대지" becomes "사 진 대 지". A blank already in the title counts as a character, so "A B" comes
    // out with three blanks between the letters.
    for (const char32_t c : title.toUcs4())
        characters << QString::fromUcs4(&c, 1);
    return characters.join(QLatin1Char(' '));
}

QString PhotoSheetPdf::fileName(const PhotoSheet& sheet)
{
    // A sheet dated the third of May starts with "5월 3일"; one without a date starts with the
    // default title. The extension is added after cleaning, so cleanFileName does not touch it.
    const QString dateLabel =
        sheet.sheetDate ? QStringLiteral("%1월 %2일").arg(sheet.sheetDate->month()).arg(sheet.sheetDate->day())
                        : PhotoSheet::defaultTitle;
    return cleanFileName(dateLabel + QLatin1Char(' ') + sheet.printedTitle()) + QStringLiteral(".pdf");
}

namespace {
// A list that cannot be read counts as an empty one, so the document is still made. Callers cannot
// tell the two apart; only the debug output does.
QList<PhotoSheetItem> listOrNone(const QString& ownerType, const QString& ownerId)
{
    try {
        return PhotoSheetService::list(ownerType, ownerId);
    } catch (...) {
        qDebug().noquote() << QStringLiteral("PhotoSheetPdf 사진 목록 실패: ") + errorText(std::current_exception());
        return {};
    }
}

bool hasFile(const PhotoSheetItem& item) { return item.fileUrl && !item.fileUrl->isEmpty(); }
} // namespace

QList<PhotoSheetPdf::PhotoImg> PhotoSheetPdf::loadPhotos(const QString& ownerType, const QString& ownerId)
{
    return downloadPhotos(listOrNone(ownerType, ownerId));
}

QList<PhotoSheetPdf::PhotoImg> PhotoSheetPdf::downloadPhotos(const QList<PhotoSheetItem>& items)
{
    // This spool serves one call only; to share downloads between calls, pass a SpooledPictures to
    // the other overload.
    SpooledPictures pictures;
    return downloadPhotos(items, pictures);
}

QList<PhotoSheetPdf::PhotoImg> PhotoSheetPdf::downloadPhotos(const QList<PhotoSheetItem>& items,
                                                             SpooledPictures& pictures)
{
    // These three lists must stay aligned index for index, so an item without a print copy adds an
    // empty string to hold its place.
    QList<PhotoSheetItem> withFiles;
    QStringList urls;
    QStringList copies;
    for (const PhotoSheetItem& item : items) {
        if (hasFile(item)) {
            withFiles << item;
            urls << *item.fileUrl;
            copies << PhotoSheetService::printCopyUrl(item).value_or(QString());
        }
    }
    QList<std::optional<Node>> fetched = pictures.fetchAll(urls, copies);
    QList<PhotoImg> photos;
    // A photo that could not be fetched is left out and the later ones move up, so it leaves no
    // hole in the grid. Its caption goes with it.
    for (qsizetype i = 0; i < withFiles.size(); ++i)
        if (fetched[i])
            photos.append({std::move(*fetched[i]), withFiles.at(i).caption});
    return photos;
}

PhotoSheetPdf::PageStyle PhotoSheetPdf::PageStyle::formTitleBlock(double titleSize, double letterSpacing,
                                                                  const QColor& lineColor)
{
    // Only the fields set here differ from PageStyle's defaults, so a changed default also changes
    // the pages drawn with this style; the same holds for costStatement.
    PageStyle style;
    style.framedTitle = true;
    style.spaceOutTitle = false;
    style.titleSize = titleSize;
    style.titleLetterSpacing = letterSpacing;
    style.gapBelowTitle = 10;
    style.captionSize = 10;
    style.captionAlign = Qt::AlignCenter;
    style.captionMinHeight = 34;
    style.captionPadding = Edges::all(8);
    style.lineColor = lineColor;
    return style;
}

PhotoSheetPdf::PageStyle PhotoSheetPdf::PageStyle::costStatement()
{
    PageStyle style;
    style.spaceOutTitle = false;
    style.titleSize = 16;
    style.titleLetterSpacing = 0;
    style.gapBelowTitle = 10;
    style.captionSize = 10;
    style.captionMinHeight = 34;
    style.captionPadding = Edges::all(8);
    style.captionAsTyped = true;
    return style;
}

void PhotoSheetPdf::addPhotoPages(PdfDocument& doc, const QString& title, const QList<PhotoImg>& photos,
                                  bool withEmptyPage, const PageStyle& style)
{
    // Without photos there is either one page of empty slots or no page at all, as the caller
    // chooses.
    if (photos.isEmpty()) {
        if (withEmptyPage)
            doc.addPage(photoPage(title, photos, 0, style), PageFormat::a4Portrait(kMargin));
        return;
    }
    // Each page starts perPage() photos after the last: at six to a page, 14 photos give pages
    // starting at 0, 6 and 12, the third with two photos and four empty slots. perPage() must be
    // at least 1, or the loop would not end.
    for (qsizetype i = 0; i < photos.size(); i += style.perPage())
        doc.addPage(photoPage(title, photos, i, style), PageFormat::a4Portrait(kMargin));
}

QByteArray PhotoSheetPdf::Contents::key() const
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // The length before each text keeps neighbours apart: "ab", "c" hashes as "2:ab1:c" but "a",
    // "bc" as "1:a2:bc". An absent text gives "-1:" and an empty one "0:", so these differ too.
    auto add = [&](const std::optional<QString>& text) {
        const QByteArray utf8 = text ? text->toUtf8() : QByteArray();
        hash.addData(QByteArray::number(text ? utf8.size() : -1) + ':' + utf8);
    };
    add(title);
    // The order of the items changes the key as well. Another item field that comes to affect the
    // page must be added here, or LastBuild would answer a PDF with its old value.
    for (const PhotoSheetItem& item : items) {
        add(item.storagePath);
        add(item.fileUrl);
        add(item.caption);
    }
    return hash.result();
}

PhotoSheetPdf::Contents PhotoSheetPdf::contentsOf(const PhotoSheet& sheet)
{
    Contents contents{sheet.printedTitle(), {}};
    // A sheet without an id has no stored photos to look up, so its contents are the title alone.
    if (!sheet.id.isEmpty()) {
        for (const PhotoSheetItem& item : listOrNone(PhotoOwnerType::independent, sheet.id))
            if (hasFile(item))
                contents.items.append(item);
    }
    return contents;
}

QByteArray PhotoSheetPdf::buildBytes(const Contents& contents)
{
    SpooledPictures pictures;
    return buildBytes(contents, pictures);
}

QByteArray PhotoSheetPdf::buildBytes(const Contents& contents, SpooledPictures& pictures)
{
    PdfDocument doc;
    doc.setTitle(contents.title);
    // The last argument asks for an empty page, so a sheet without photos still gives a PDF of one
    // page.
    addPhotoPages(doc, contents.title, downloadPhotos(contents.items, pictures), true);
    return doc.toPdf();
}

QByteArray PhotoSheetPdf::buildBytes(const PhotoSheet& sheet) { return buildBytes(contentsOf(sheet)); }

QByteArray PhotoSheetPdf::LastBuild::buildBytes(const PhotoSheet& sheet)
{
    // The photo list is read on every call, since the key must reflect the current photos; a match
    // saves only the downloads and the layout.
    const Contents contents = contentsOf(sheet);
    const QByteArray key = contents.key();
    {
        // The lock is released before the build, so a slow one does not hold up a caller whose
        // contents match the stored key. Two calls may then build at once, and the last to finish
        // is the one remembered.
        QMutexLocker lock(&mutex_);
        if (key == key_)
            return pdf_;
    }
    // pictures_ outlives the single build, so after a change of caption the photos already spooled
    // are read from the file and not downloaded again.
    QByteArray pdf = PhotoSheetPdf::buildBytes(contents, pictures_);
    QMutexLocker lock(&mutex_);
    key_ = key;
    pdf_ = pdf;
    return pdf;
}

void PhotoSheetPdf::appendPhotoPages(PdfDocument& doc, const QString& ownerId)
{
    // With false, a work plan that has no photos, or whose photos could not be loaded, adds no
    // page to the document.
    addPhotoPages(doc, PhotoSheet::defaultTitle, loadPhotos(PhotoOwnerType::workPlan, ownerId), false);
}

} // namespace veltaro
