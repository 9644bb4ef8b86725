/*
 * Builds the parts that cost statement PDFs share, from single cells to the whole document, and
 * names and saves the finished file. assemble() runs the chosen sections in a fixed order: usage,
 * detail, evidence files, photo sheet. Attachments are downloaded while the document is being
 * built, so assembling blocks on the network. An evidence file that yields no page is replaced by
 * a page with its name, so one bad file does not end the statement.
 */
#include "services/cost/cost_pdf_kit.h"

#include "models/cost/cost_money.h"
#include "models/photosheet/photo_sheet_item.h"
#include "platform/async/async.h"
#include "platform/files/file_names.h"
#include "platform/files/file_writes.h"
#include "platform/files/user_folders.h"
#include "platform/http/http_client.h"
#include "platform/http/http_types.h"
#include "platform/image/scaled_image.h"
#include "platform/pdf/pdf_rasterizer.h"
#include "services/archive/archive_entry.h"
#include "services/archive/archive_rebuild.h"
#include "services/photosheet/photo_sheet_pdf.h"

#include <QDebug>

#include <algorithm>

namespace veltaro::costpdf {

using namespace pdf;

namespace {
constexpr double kEvidenceMargin = 20;
constexpr double kEmptyMargin = 56.69; // 2 cm
constexpr double kEvidenceDpi = 150;
const QColor kSealMark{158, 158, 158};

// A picture whose size cannot be read from its encoded bytes counts as one that cannot be drawn.
bool decodes(const QByteArray& bytes) { return encodedImageSize(bytes).isValid(); }

// The page of an evidence file whose content cannot be drawn (a document of another kind
// stored before uploads were checked, a file that no longer downloads): its name, so the
// filed statement never drops it without a word.
Node unprintedEvidencePage(const CostProof& proof)
{
    const TextStyle line{.size = 12, .align = Qt::AlignHCenter | Qt::AlignTop};
    return column(
        {fitText(QStringLiteral("증빙서류"), {.size = 16, .bold = true, .align = Qt::AlignHCenter | Qt::AlignTop}),
         gap(24), fitText(proof.fileName.isEmpty() ? QStringLiteral("(이름 없는 파일)") : proof.fileName, line),
         gap(12),
         fitText(
             QStringLiteral("이 파일은 내용을 PDF에 그릴 수 없어 이름만 싣습니다. 원본은 증빙서류 목록에 있습니다."),
             {.size = 10, .color = kSealMark, .align = Qt::AlignHCenter | Qt::AlignTop}),
         expanded(gap(0))});
}

// The pages of one evidence file, each a picture; a file whose content cannot be drawn gets
// a page naming it, after what was rasterised before the failure.
void appendPagesOf(const CostProof& proof, QList<Node>& pages)
{
    // Kept to tell at the end whether this file added a page. The exception alone would not do: a
    // picture that does not decode throws nothing here, yet still needs its naming page.
    const qsizetype before = pages.size();
    try {
        const QByteArray body = HttpClient::get(QUrl(proof.fileUrl)).body;
        // The file name decides between picture and PDF, not the address or the content, just as
        // costAttachmentRefusal does at upload.
        if (!proof.fileName.toLower().endsWith(QStringLiteral(".pdf"))) {
            if (decodes(body))
                pages.append(image(body));
        } else {
            PdfRasterizer::rasterize(body, kEvidenceDpi, [&pages](int, int, const QImage& page) {
                // Pages are added as they are rasterised, so those drawn before a failure stay in
                // the document.
                pages.append(image(PdfRasterizer::encodePng(page)));
                return true;
            });
        }
    } catch (...) {
        // Any failure stops at this file: it is logged, and evidencePages goes on with the next
        // one.
        qDebug().noquote() << QStringLiteral("증빙서류를 그리지 못함: ") + errorText(std::current_exception());
    }
    // The naming page is added only when the file contributed no page of its own.
    if (pages.size() == before)
        pages.append(unprintedEvidencePage(proof));
}

QList<PhotoSheetPdf::PhotoImg> downloadPhotos(const QList<CostPhoto>& photos)
{
    // The photos are copied into the photo sheet's item type so that its downloader can serve cost
    // statements too.
    QList<PhotoSheetItem> items;
    for (const CostPhoto& photo : photos)
        items.append(
            {.id = photo.id, .fileUrl = photo.fileUrl, .storagePath = photo.storagePath, .caption = photo.caption});
    return PhotoSheetPdf::downloadPhotos(items);
}
} // namespace

Node cell(const QString& text, const TextStyle& style, const QColor& fill, double minHeight)
{
    // The qualifier is needed: the parameter `text` hides the function pdf::text.
    return box(pdf::text(text.trimmed(), style), {.padding = Edges::all(5), .fill = fill, .minHeight = minHeight});
}

// Padding, fill and minimum height match cell() and captionCell(), so the three can stand side by
// side in one row; only the way the text is set differs.
Node figureCell(const QString& text, const TextStyle& style, const QColor& fill, double minHeight)
{
    return box(numberText(text.trimmed(), style), {.padding = Edges::all(5), .fill = fill, .minHeight = minHeight});
}

Node captionCell(const QString& text, const TextStyle& style, const QColor& fill, double minHeight)
{
    return box(fitText(text.trimmed(), style), {.padding = Edges::all(5), .fill = fill, .minHeight = minHeight});
}

Node sealCell(const std::optional<QString>& base64, double minHeight)
{
    QList<Node> layers{fitText(QStringLiteral("( 인 )"), {.size = 10, .color = kSealMark, .align = Qt::AlignCenter})};
    // The small trial decode only asks whether the text holds a picture. With no seal, or one that
    // does not decode, the cell keeps just the printed mark.
    if (base64 && !decodeBase64Image(*base64, {16, 16}).isNull())
        layers.append(imageBase64(*base64, {.height = 34}));
    return box(stack(layers), {.padding = Edges::all(5), .minHeight = minHeight});
}

Node title(const QString& text)
{
    return fitText(text, {.size = 18, .bold = true, .letterSpacing = 1, .align = Qt::AlignHCenter | Qt::AlignTop});
}

Table gridTable(QList<Col> columns)
{
    Table t;
    // The rows stay empty here; the caller fills them, with one cell for each column.
    t.columns = std::move(columns);
    t.grid = Border::all(rule);
    return t;
}

QString shortDay(const std::optional<QDate>& day) { return day ? day->toString(QStringLiteral("MM-dd")) : QString(); }

QList<Node> evidencePages(const QList<CostProof>& proofs)
{
    QList<Node> pages;
    for (const CostProof& proof : proofs)
        appendPagesOf(proof, pages);
    return pages;
}

// The set chooses sections but does not order them: {3, 0} still prints usage before photos.
// proofs() and photos() are called only for a chosen section, so leaving out 2 and 3 also saves
// their downloads.
QByteArray assemble(const Assembly& assembly, const QSet<int>& sections)
{
    PdfDocument doc;
    if (sections.contains(0))
        assembly.usage(doc);
    if (sections.contains(1))
        assembly.detail(doc);
    if (sections.contains(2))
        for (const Node& page : evidencePages(assembly.proofs()))
            doc.addPage(page, PageFormat::a4Portrait(kEvidenceMargin));
    if (sections.contains(3))
        PhotoSheetPdf::addPhotoPages(doc, assembly.photoTitle, downloadPhotos(assembly.photos()), false,
                                     PhotoSheetPdf::PageStyle::costStatement());
    // Reached when no section was chosen or the chosen ones added no page, as with evidence alone
    // and no files. The notice keeps the PDF from having no pages at all.
    if (doc.isEmpty())
        doc.addPage(fitText(QStringLiteral("출력할 내용이 없습니다"), {.size = 12, .align = Qt::AlignCenter}),
                    PageFormat::a4Portrait(kEmptyMargin));
    return doc.toPdf();
}

ArchiveEntry archiveEntry(const QString& docName, const CostStatementHeader& statement, const QString& id)
{
    // A statement without a site gets an empty siteId. The title joins the month text and the
    // name: "2024-03" and "환경관리비" give "2024-03 환경관리비".
    return {.docType = docName,
            .siteId = statement.siteId.value_or(QString()),
            .sourceDocId = id,
            .title = statement.yearMonth + QLatin1Char(' ') + docName,
            .workDate = fromYearMonth(statement.yearMonth).date()};
}

QString fileName(const QString& yearMonth, const QString& docName, int copy)
{
    // Copy 2 adds "(2)" right before ".pdf"; 0 or a negative number adds nothing. Cleaning comes
    // last, so it covers the month label and the document name alike.
    const QString number = copy > 0 ? QStringLiteral("(%1)").arg(copy) : QString();
    return cleanFileName(costmoney::monthLabel(yearMonth) + QLatin1Char(' ') + docName + number
                         + QStringLiteral(".pdf"));
}

QString saveToDownloads(const QString& yearMonth, const QString& docName, const QByteArray& bytes, int copy)
{
    // The month is stored text, so even the cleaned name is checked against the folder before any
    // byte is written.
    const QString path = pathInsideFolder(UserFolders::currentDownloads(), fileName(yearMonth, docName, copy));
    writeFileReplacing(path, bytes);
    return path;
}

QString shown(const std::optional<QString>& text) { return text.value_or(QString()); }

Node infoTable(const CostStatementHeader& s, double rowHeight)
{
    const TextStyle valueStyle{.size = bodySize, .align = Qt::AlignCenter};
    const auto label = [&](const QString& text) { return captionCell(text, labelStyle, lightGrey, rowHeight); };
    const auto value = [&](const QString& text) { return cell(text, valueStyle, {}, rowHeight); };
    const auto figure = [&](const QString& text) { return figureCell(text, valueStyle, {}, rowHeight); };
    using costmoney::wonOrBlank;
    // A missing rate leaves the cell blank instead of printing a lone "%" or a zero that nobody
    // entered.
    const QString rate = s.progressRate ? costmoney::plainNumber(*s.progressRate) + QStringLiteral("%") : QString();
    // The label columns are 70 wide and the two value columns share the rest equally, so each row
    // below must hold label, value, label, value in that order.
    Table t = gridTable({Col::fixed(70), Col::flex(1), Col::fixed(70), Col::flex(1)});
    t.rows = {
        {{label(QStringLiteral("업체명")), value(shown(s.companyName)), label(QStringLiteral("공사명")),
          value(shown(s.projectName))}},
        {{label(QStringLiteral("소재지")), value(shown(s.address)), label(QStringLiteral("대표자")),
          value(shown(s.representative))}},
        {{label(QStringLiteral("공사금액")), figure(wonOrBlank(s.contractAmount)), label(QStringLiteral("공사기간")),
          value(shown(s.contractPeriod))}},
        {{label(QStringLiteral("발주처")), value(shown(s.clientName)), label(QStringLiteral("누계공정율")),
          figure(rate)}},
        {{label(QStringLiteral("계상금액")), figure(wonOrBlank(s.appropriatedAmount)),
          label(QStringLiteral("사용기준금액")), figure(wonOrBlank(s.baseAmount()))}},
    };
    return table(std::move(t));
}

} // namespace veltaro::costpdf
