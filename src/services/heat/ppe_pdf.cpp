/*
 * Lays out one PPE issue record as an A4 form in five numbered sections, with the remaining photos
 * on pages after it. buildBytes loads the photos, takes one out as the cover and passes it to
 * formBody, which stacks the sections made by the small table helpers. Those helpers only turn the
 * record's values into layout nodes; the bytes are produced at the end, from the finished
 * document. The archive title and the file name use the same date: the issue date, or today
 * without one.
 */
#include "services/heat/ppe_pdf.h"

#include "platform/clock/clock.h"
#include "platform/pdf/pdf_document.h"
#include "services/kit/form_pdf_cells.h"
#include "services/photosheet/photo_sheet_pdf.h"

namespace veltaro {

namespace {
using namespace pdf;
using namespace formpdf;

const QColor kCaptionGrey{0x61, 0x61, 0x61};
const QColor kNoPhotoGrey{0x9E, 0x9E, 0x9E};
const QColor kIssuedGreen{0x0F, 0x6E, 0x56};
const Edges kCellPadding = Edges::symmetric(5, 4);

QString dateText(const std::optional<QDate>& date)
{
    return date ? date->toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

Node label(const QString& text, double minHeight = 20) { return labelCell(text, 9, minHeight); }
Node value(const QString& text, double minHeight = 20) { return fittedCell(text, 9, minHeight); }

// Long text: 10 pt, wrapped from the top left on padding 6.
Node wrapCell(const QString& text, double minHeight)
{
    return box(pdf::text(text, {.size = 10, .color = valueInk}), {.padding = Edges::all(6), .minHeight = minHeight});
}

// A one-row label and long-text table hung under the table above it, whose bottom line it shares.
Node hangingRow(const QString& labelText, const QString& text, double minHeight)
{
    // The label column is 60 wide like the first column of infoTables, so the address label
    // continues the column above it.
    Table t = gridTable({Col::fixed(60), Col::flex(1)});
    // With the top edge cleared, the line shared with the table above is not drawn twice.
    t.grid.top = {};
    t.rows.append({{label(labelText), wrapCell(text, minHeight)}});
    return table(std::move(t));
}

Node section(const QString& heading, QList<Node> body)
{
    // The heading bar is tied to what follows, so it is not left alone at the foot of a page.
    body.prepend(keepWithNext(sectionBar(heading)));
    return column(body);
}

QString birthText(const PpeLog& log)
{
    QString text = dateText(log.birthDate);
    // The age is added only when both the birth date and an age are known: 1980-05-01 with an age
    // of 44 prints "1980-05-01 (만 44세)". Without a birth date the cell stays empty.
    if (const std::optional<int> age = log.age(); log.birthDate && age)
        text += QStringLiteral(" (만 %1세)").arg(*age);
    return text;
}

QList<Node> infoTables(const PpeLog& log)
{
    // Six columns hold three label and value pairs, so each row must list its cells in that order.
    // The address needs the full width and therefore hangs below as a table of its own.
    Table t = gridTable({Col::fixed(60), Col::flex(2), Col::fixed(60), Col::flex(2), Col::fixed(64), Col::flex(2)});
    t.rows.append({{label("성명"), value(shown(log.workerName)), label("공종"), value(shown(log.workType)),
                    label("소속(업체)"), value(shown(log.company))}});
    t.rows.append({{label("연락처"), value(shown(log.phone)), label("생년월일"), value(birthText(log)),
                    label("지급일자"), value(dateText(log.issueDate))}});
    return {table(std::move(t)), hangingRow(QStringLiteral("주소"), shown(log.address), 24)};
}

Node healthTable(const PpeLog& log)
{
    Table t = gridTable({Col::fixed(72), Col::flex(1)});
    t.rows.append({{label("과거 병력"), wrapCell(shown(log.pastHistory), 30)}});
    t.rows.append({{label("현재 병력"), wrapCell(shown(log.currentHistory), 30)}});
    return table(std::move(t));
}

Node itemName(const QString& name)
{
    // The minimum height of 22 is the same as in issueMark, since both cells stand in one row.
    return box(fitText(name, {.size = 9, .color = valueInk, .align = Qt::AlignLeft | Qt::AlignVCenter}),
               {.padding = kCellPadding, .minHeight = 22});
}

Node issueMark(bool issued)
{
    // An item that was not issued gets an empty cell, not a mark that says so.
    return box(fitText(issued ? QStringLiteral("지급") : QString(),
                       {.size = 9, .color = kIssuedGreen, .align = Qt::AlignCenter}),
               {.padding = kCellPadding, .minHeight = 22});
}

QList<Node> itemTables(const PpeLog& log)
{
    Table t = gridTable({Col::flex(1), Col::fixed(52), Col::flex(1), Col::fixed(52)});
    t.rows.append({{label("품목"), label("지급"), label("품목"), label("지급")}});
    // Printed in two columns: the first three items on the left, the rest on the right.
    const QList<std::pair<QString, QString>> pairs{
        {"안전모", "보안경"}, {"안전화", "방진마스크"}, {"안전조끼", "안전대"}};
    // The printed names are also the keys passed to log.issued, so rewording one here changes
    // which item is looked up. Each pair is one printed row: its first name goes left, its second
    // right.
    for (const auto& [left, right] : pairs)
        t.rows.append({{itemName(left), issueMark(log.issued(left)), itemName(right), issueMark(log.issued(right))}});
    return {table(std::move(t)), hangingRow(QStringLiteral("기타"), shown(log.etcText), 22)};
}

Node receiverTable(const PpeLog& log)
{
    Table t = gridTable({Col::fixed(90), Col::flex(2), Col::fixed(60), Col::flex(3)});
    // All four cells get the minimum height of 46, which leaves room for the signature.
    t.rows.append({{label("수령자 성명", 46), value(shown(log.receiverName), 46), label("서명", 46),
                    sealCell(log.receiverSign, 40, 46)}});
    return table(std::move(t));
}

Node coverBox(const std::optional<Node>& cover)
{
    const Node content =
        cover ? *cover
              : fitText(QStringLiteral("사진 없음"), {.size = 9, .color = kNoPhotoGrey, .align = Qt::AlignCenter});
    // The box is 230 high with or without a picture, so the form takes the same space either way.
    return box(content, {.padding = Edges::all(6), .border = Border::all(gridWidth, lineColor), .height = 230});
}

QString subtitle(const QString& siteName)
{
    // A blank site name drops the site part instead of printing an empty one; the legal basis is
    // printed in both cases.
    const QString site = siteName.trimmed();
    return site.isEmpty() ? QStringLiteral("근거: ") + PpePdf::legalBasis + QStringLiteral(" · 보호구 지급 기록")
                          : QStringLiteral("현장: ") + site + QStringLiteral(" · 근거: ") + PpePdf::legalBasis;
}

QList<Node> formBody(const PpeLog& log, const QString& siteName, const std::optional<Node>& cover)
{
    // Only the photo section is kept together as a whole, so its heading and the tall cover box
    // move to the next page as one.
    return {titleBlock(PpePdf::formTitle, 17, 2),
            gap(4),
            fitText(subtitle(siteName), {.size = 8.5, .color = kCaptionGrey, .align = Qt::AlignHCenter | Qt::AlignTop}),
            gap(12),
            section(QStringLiteral("1. 근로자 정보"), infoTables(log)),
            gap(6),
            section(QStringLiteral("2. 건강상태 (병력)"), {healthTable(log)}),
            gap(6),
            section(QStringLiteral("3. 보호구 지급 내역"), itemTables(log)),
            gap(6),
            section(QStringLiteral("4. 수령 확인"), {receiverTable(log)}),
            gap(6),
            keepTogether(section(QStringLiteral("5. 사진"), {coverBox(cover)}))};
}

PhotoSheetPdf::PageStyle ppePhotoPageStyle()
{
    // The title values 17 and 2, and the gap of 4 set below, repeat those in formBody, so the
    // photo pages match the form; change them in both places.
    PhotoSheetPdf::PageStyle style = PhotoSheetPdf::PageStyle::formTitleBlock(17, 2, lineColor);
    style.titleColor = inkColor;
    style.gapBelowTitle = 4;
    // buildBytes gives the photos no captions, so a single caption for the page stands in for
    // them.
    style.photoCaptions = false;
    style.pageCaption = QStringLiteral("보호구 지급 사진");
    style.pageCaptionColor = kCaptionGrey;
    return style;
}
} // namespace

QByteArray PpePdf::buildBytes(const PpeLog& log, const QString& siteName)
{
    QList<PhotoSheetPdf::PhotoImg> photos;
    // Pictures that did not load come back empty and are skipped, so `photos` can be shorter than
    // log.photoUrls.
    for (std::optional<Node>& picture : SpooledPictures().fetchAll(log.photoUrls))
        if (picture)
            photos.append({std::move(*picture), std::nullopt});

    std::optional<Node> cover;
    if (!photos.isEmpty()) {
        // An index outside the loaded photos falls back to the first: with three photos, both -1
        // and 5 give 0.
        const qsizetype at = log.coverIndex >= 0 && log.coverIndex < photos.size() ? log.coverIndex : 0;
        // takeAt removes the cover from the list so it is not printed again: with three photos and
        // index 1, the photo pages get the first and the third.
        cover = photos.takeAt(at).picture;
    }

    PdfDocument doc;
    doc.setTitle(formTitle);
    doc.addFlow(formBody(log, siteName, cover), PageFormat::a4Portrait(pageMargin));
    PhotoSheetPdf::addPhotoPages(doc, formTitle, photos, false, ppePhotoPageStyle());
    return doc.toPdf();
}

QString PpePdf::archiveTitle(const PpeLog& log)
{
    // Without an issue date the title depends on the day it is asked for, so the same record can
    // get another title tomorrow.
    return dateText(log.issueDate.value_or(Clock::instance().today())) + QStringLiteral(" 보호구 지급대장 ")
           + log.workerName.value_or(QString()).trimmed();
}

QString PpePdf::fileName(const PpeLog& log)
{
    const QString name = log.workerName.value_or(QString()).trimmed();
    return dateText(log.issueDate.value_or(Clock::instance().today())) + QStringLiteral(" 보호구 지급대장 ")
           + (name.isEmpty() ? QStringLiteral("근로자") : name) + QStringLiteral(".pdf");
}

} // namespace veltaro
