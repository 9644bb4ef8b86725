/*
 * Lays out photo pages and builds them into PDFs. loadPhotos lists an owner's photos and downloads
 * them, addPhotoPages pairs them, and photoPage stacks a title and two slots. buildBytes does this
 * for a standalone sheet and keeps the latest result under a hash of its content; appendPhotoPages
 * adds the same pages to a document the caller is building. That one kept result is the only state
 * shared between threads.
 */
#include "services/core/photo_sheet_pdf.h"

#include "platform/async/async.h"
#include "platform/http/image_fetch.h"
#include "platform/system/file_names.h"
#include "services/core/photo_sheet_service.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QMutex>

namespace veltaro {

namespace {
using namespace pdf;

constexpr double kMargin = 28;
constexpr double kRule = 0.8;

using Style = PhotoSheetPdf::PageStyle;

// A null photo still gives a bordered slot with a blank caption line, so a page with one photo or
// none keeps its two-slot form.
Node slot(const PhotoSheetPdf::PhotoImg* photo, const Style& style)
{
    const Node picture = photo ? image(photo->encoded) : Node(emptyBox({}));
    const QString caption = photo ? captionLineForPrinting(photo->caption) : QString();
    const Node captionLine = box(text(caption, {.size = style.captionSize, .align = style.captionAlign}),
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
        return fitText(shown, {.size = style.titleSize, .bold = true, .letterSpacing = style.titleLetterSpacing,
                               .align = Qt::AlignHCenter | Qt::AlignTop});
    return box(fitText(shown, {.size = style.titleSize, .bold = true, .letterSpacing = style.titleLetterSpacing,
                               .align = Qt::AlignCenter}),
               {.padding = Edges::symmetric(6, 8), .border = Border::all(0.7, style.lineColor)});
}

Node photoPage(const QString& heading, const PhotoSheetPdf::PhotoImg* first, const PhotoSheetPdf::PhotoImg* second,
               const Style& style)
{
    return column({
        title(heading, style),
        gap(style.gapBelowTitle),
        expanded(slot(first, style)),
        gap(12),
        expanded(slot(second, style)),
    });
}

// The item must have a fileUrl, as it is dereferenced unchecked; loadPhotos skips items without
// one.
std::optional<PhotoSheetPdf::PhotoImg> download(const PhotoSheetItem& item)
{
    std::optional<QByteArray> bytes = fetchImage(*item.fileUrl);
    if (!bytes)
        return std::nullopt;
    return PhotoSheetPdf::PhotoImg{std::move(*bytes), item.caption};
}

} // namespace

QString PhotoSheetPdf::spacedTitle(const QString& title)
{
    // Spaces count as characters too, so "A B" becomes "A", three spaces and "B".
    QStringList characters;
    for (const QChar c : title)
        characters << QString(c);
    return characters.join(QLatin1Char(' '));
}

QString PhotoSheetPdf::fileName(const PhotoSheet& sheet)
{
    const QString dateLabel = sheet.sheetDate
                                  ? QStringLiteral("%1월 %2일").arg(sheet.sheetDate->month()).arg(sheet.sheetDate->day())
                                  : PhotoSheet::defaultTitle;
    return cleanFileName(dateLabel + QLatin1Char(' ') + sheet.printedTitle()) + QStringLiteral(".pdf");
}

QList<PhotoSheetPdf::PhotoImg> PhotoSheetPdf::loadPhotos(const QString& ownerType, const QString& ownerId)
{
    QList<PhotoSheetItem> items;
    try {
        items = PhotoSheetService::list(ownerType, ownerId);
    } catch (...) {
        qDebug().noquote() << QStringLiteral("PhotoSheetPdf 사진 목록 실패: ") + errorText(std::current_exception());
        return {};
    }
    QList<PhotoImg> photos;
    // Photos without an address or whose download fails are left out, and later ones move up: if
    // the second of four fails, the first and third share a page.
    for (const PhotoSheetItem& item : items) {
        if (!item.fileUrl || item.fileUrl->isEmpty())
            continue;
        if (std::optional<PhotoImg> photo = download(item))
            photos.append(std::move(*photo));
    }
    return photos;
}

PhotoSheetPdf::PageStyle PhotoSheetPdf::PageStyle::formTitleBlock(double titleSize, double letterSpacing,
                                                                  const QColor& lineColor)
{
    // Starts from the defaults, so photoPadding stays 8. The title's spacing comes from
    // letterSpacing alone, as no blanks are put between its characters.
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

void PhotoSheetPdf::addPhotoPages(PdfDocument& doc, const QString& title, const QList<PhotoImg>& photos,
                                  bool withEmptyPage, const PageStyle& style)
{
    if (photos.isEmpty()) {
        if (withEmptyPage)
            doc.addPage(photoPage(title, nullptr, nullptr, style), PageFormat::a4Portrait(kMargin));
        return;
    }
    // Five photos give three pages: 0 and 1, 2 and 3, then 4 with an empty slot. The pointers lead
    // into `photos`, so the list must stay unchanged during the loop.
    for (qsizetype i = 0; i < photos.size(); i += 2) {
        const PhotoImg* second = i + 1 < photos.size() ? &photos[i + 1] : nullptr;
        doc.addPage(photoPage(title, &photos[i], second, style), PageFormat::a4Portrait(kMargin));
    }
}

namespace {
// Everything the document is made of: equal keys give byte-equal documents.
QByteArray contentKey(const QString& title, const QList<PhotoSheetPdf::PhotoImg>& photos)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // The byte count before each text marks where it ends. Without it "ab" then "c" would hash
    // like "a" then "bc"; with it they are "2:ab1:c" and "1:a2:bc".
    auto addText = [&](const QString& text) {
        const QByteArray utf8 = text.toUtf8();
        hash.addData(QByteArray::number(utf8.size()) + ':' + utf8);
    };
    addText(title);
    for (const PhotoSheetPdf::PhotoImg& photo : photos) {
        addText(photo.caption.value_or(QStringLiteral("<none>")));
        hash.addData(QByteArray::number(photo.encoded.size()) + ':');
        hash.addData(photo.encoded);
    }
    return hash.result();
}

// The mutex guards key and pdf together, so a reader never gets one build's key with another's
// bytes.
struct LastBuild {
    QMutex mutex;
    QByteArray key;
    QByteArray pdf;
};
LastBuild& lastBuild()
{
    static LastBuild last;
    return last;
}
} // namespace

QByteArray PhotoSheetPdf::buildBytes(const PhotoSheet& sheet)
{
    // A sheet without an id has no stored photos to ask for and prints as one page of empty slots.
    // Otherwise the photos are downloaded on each call, even when the kept PDF is then returned,
    // because the key is made from their bytes.
    const QList<PhotoImg> photos =
        sheet.id.isEmpty() ? QList<PhotoImg>() : loadPhotos(PhotoOwnerType::independent, sheet.id);
    const QByteArray key = contentKey(sheet.printedTitle(), photos);
    LastBuild& last = lastBuild();
    {
        // The key starts out empty while a SHA-256 result has 32 bytes, so the first call cannot
        // match.
        QMutexLocker lock(&last.mutex);
        if (last.key == key)
            return last.pdf;
    }
    PdfDocument doc;
    doc.setTitle(sheet.printedTitle());
    addPhotoPages(doc, sheet.printedTitle(), photos, true);
    QByteArray pdf = doc.toPdf();
    // The lock is not held while the PDF is built, so other callers need not wait for it. Two
    // threads may then build at once; each returns its own bytes and the later one to finish is
    // kept.
    QMutexLocker lock(&last.mutex);
    last.key = key;
    last.pdf = pdf;
    return pdf;
}

void PhotoSheetPdf::appendPhotoPages(PdfDocument& doc, const QString& ownerId)
{
    // False leaves the document untouched when there are no photos, where buildBytes asks for an
    // empty page.
    addPhotoPages(doc, PhotoSheet::defaultTitle, loadPhotos(PhotoOwnerType::workPlan, ownerId), false);
}

} // namespace veltaro
