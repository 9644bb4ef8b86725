/*
 * Lays out the main page and the MSDS page of the record, and holds the small building blocks that
 * the attendee pages share. Both pages run through the same chain: title with approval box,
 * information tables, legal content, site content, remark and the instructor's confirmation. The
 * log supplies what was entered, PrintData the site name, date text and photos, and EduContentStd1
 * the legal wording. The functions keep no state between calls and return plain node lists, which
 * the caller frames.
 */
#include "constants/edu/edu_kind.h"
#include "constants/edu/edu_legal_content.h"
#include "services/edu/edu_log_pdf_parts.h"

namespace veltaro::edupdf {

using namespace pdf;

// Makes a missing text and an empty one look alike, so callers can test both with isEmpty().
QString shown(const std::optional<QString>& text) { return text.value_or(QString()); }

namespace {
const QColor kGreyText(158, 158, 158);
// Least height of the cells in the information and remark tables; longer text may make a row
// taller.
const double kCellMin = mm(5.5);

BorderSide line() { return {ruleWidth, Qt::black}; }

Table gridOf(QList<Col> columns)
{
    Table t;
    t.columns = std::move(columns);
    t.grid = Border::all(ruleWidth);
    return t;
}

Node infoLabel(const QString& text)
{
    return box(pdf::text(text, {.size = 7.5, .bold = true, .align = Qt::AlignCenter}),
               {.padding = Edges::all(2), .fill = labelFill, .minHeight = kCellMin});
}

Node infoValue(const QString& text)
{
    return box(pdf::text(text, {.size = 8.5, .align = Qt::AlignCenter}),
               {.padding = Edges::symmetric(4, 2), .minHeight = kCellMin});
}

// The approval box: a 7 mm strip beside three seats of 18 mm, 61 mm wide in all. The first seat is
// left blank, the second is for the safety reviewer and the third for the manager.
Node approvalBox(const EducationLog& log)
{
    const auto seal = [](const std::optional<QString>& base64, const std::optional<QString>& name) -> Node {
        // A seal that does not decode to a picture falls back to the reviewer's name, and to an
        // empty cell when there is no name either.
        const QImage picture = decodeBase64Image(base64.value_or(QString()));
        if (!picture.isNull())
            return box(image(picture), {.padding = Edges::all(1)});
        return pdf::text(shown(name), {.size = 8, .align = Qt::AlignCenter});
    };
    const TextStyle head{.size = 8, .bold = true, .align = Qt::AlignCenter};
    Table seats = gridOf({Col::fixed(mm(18)), Col::fixed(mm(18)), Col::fixed(mm(18))});
    seats.rows = {
        {{box(text(QStringLiteral("작성"), head), {.fill = labelFill}),
          box(text(QStringLiteral("검토"), head), {.fill = labelFill}),
          box(text(QStringLiteral("승인"), head), {.fill = labelFill})},
         mm(7)},
        {{gap(0), seal(log.sealSafety, log.reviewerSafety), seal(log.sealManager, log.reviewerManager)}, mm(16)},
    };
    // 23 mm is the 7 mm heading row plus the 16 mm seal row, so the strip ends level with the
    // seats. Change the three together.
    const Node vertical = box(text(QStringLiteral("결\n재"), head),
                              {.border = Border::all(ruleWidth), .fill = labelFill, .height = mm(23)});
    return row({fixedItem(vertical, mm(7)), fixedItem(table(seats), 3 * mm(18))}, CrossAlign::start);
}

Node titleBlock(const QString& heading, const QString& basis, const EducationLog& log)
{
    QList<Node> left{gap(2),
                     text(QStringLiteral("안전보건교육일지"), {.size = 16, .bold = true, .align = Qt::AlignCenter}),
                     gap(5), text(heading, {.size = 11, .bold = true}), gap(3)};
    if (!basis.isEmpty())
        left << text(basis, {.size = 8});
    // The width repeats that of approvalBox, 7 + 3 x 18 mm. The title column takes the rest after
    // a gap of 6.
    return column({row({flexItem(column(left)), fixedItem(gap(0), 6), fixedItem(approvalBox(log), mm(7) + 3 * mm(18))},
                       CrossAlign::start),
                   gap(5)});
}

QList<Node> infoTables(const EducationLog& log, const PrintData& data, std::optional<int> specialNo)
{
    Table info = gridOf({Col::fixed(mm(26)), Col::flex(1), Col::fixed(mm(26)), Col::flex(1)});
    const auto add = [&info](const QString& l1, const QString& v1, const QString& l2, const QString& v2) {
        info.rows.append({{infoLabel(l1), infoValue(v1), infoLabel(l2), infoValue(v2)}});
    };
    add(QStringLiteral("현장명"), data.siteName, QStringLiteral("업체명"), shown(log.companyName));
    add(QStringLiteral("교육일시"), data.dateText, QStringLiteral("교육시간"), shown(log.eduHours));
    add(QStringLiteral("교육장소"), shown(log.eduPlace), QStringLiteral("강사(직책/성명)"), shown(log.instructor));
    // The unit is appended to whatever the count holds: "25" gives "25명", and a missing count
    // leaves the unit alone with the note.
    add(QStringLiteral("교육대상\n(공종/직종)"), shown(log.workType), QStringLiteral("참석인원"),
        shown(log.eduCount) + QStringLiteral("명   ※ 서명은 「교육 서명부」에 작성"));
    QList<Node> parts{table(info)};
    // The special work gets a table of its own because it has two columns where the one above has
    // four. The MSDS page passes no number and so does not show it.
    if (specialNo) {
        Table work = gridOf({Col::fixed(mm(26)), Col::flex(1)});
        work.rows.append({{infoLabel(QStringLiteral("대상작업\n(제%1호)").arg(*specialNo)),
                           infoValue(EduContentStd1::specialName(*specialNo))}});
        parts << table(work);
    }
    return parts;
}

// One line of the content table: a shaded heading, or an item that contentGrid prints with a "○ "
// in front.
struct ContentRow {
    bool isHeader = false;
    QString text;
};

Node contentGrid(const QList<ContentRow>& rows)
{
    Table grid = gridOf({Col::flex(1)});
    for (const ContentRow& r : rows) {
        if (r.isHeader)
            grid.rows.append({{box(
                text(r.text, {.size = 8, .bold = true, .lineSpacing = 0.5, .align = Qt::AlignLeft | Qt::AlignVCenter}),
                {.padding = Edges::symmetric(5, 2.5), .fill = labelFill})}});
        else
            grid.rows.append({{box(text(QStringLiteral("○ ") + r.text,
                                        {.size = 8.5, .lineSpacing = 0.5, .align = Qt::AlignLeft | Qt::AlignVCenter}),
                                   {.padding = Edges::symmetric(5, 1.5)})}});
    }
    return table(grid);
}

// With no lines the result is the heading alone, so the table still prints.
QList<ContentRow> linesUnder(const QString& heading, const QStringList& lines)
{
    QList<ContentRow> rows{{true, heading}};
    for (const QString& l : lines)
        rows.append({false, l});
    return rows;
}

// Three ruled writing lines; a longer text wraps in the first and pushes the others down.
Node ruledBox(const QString& content)
{
    // Only the bottom side is drawn, which makes each box a writing line. The 7 mm is a minimum,
    // so the first box can grow with its text.
    const BoxStyle ruled{.padding = Edges::symmetric(3, 0), .border = Border{{}, {}, {}, line()}, .minHeight = mm(7)};
    return column({box(text(content, {.size = 8.5, .align = Qt::AlignLeft | Qt::AlignVCenter}), ruled), emptyBox(ruled),
                   emptyBox(ruled)});
}

Node remarkRow(const QString& hours)
{
    Table t = gridOf({Col::fixed(mm(22)), Col::flex(1)});
    t.rows.append({{box(text(QStringLiteral("비고"), {.size = 8, .bold = true, .align = Qt::AlignCenter}),
                        {.padding = Edges::all(2), .fill = labelFill, .minHeight = kCellMin}),
                    box(text(hours, {.size = 7.5, .lineSpacing = 0.5, .align = Qt::AlignLeft | Qt::AlignVCenter}),
                        {.padding = Edges::symmetric(4, 2), .minHeight = kCellMin})}});
    return table(t);
}

Node photoRow(const QList<Node>& photos)
{
    const auto slot = [&photos](int i, bool leftLine) {
        // Each slot draws its right and bottom sides and only the first its left, so the line
        // between the photos is drawn once. The top is closed by the band above it.
        Border border{{}, {}, line(), line()};
        if (leftLine)
            border.left = line();
        // A missing photo leaves an empty frame of the same 82 mm. Photos past the second are not
        // drawn.
        return box(i < photos.size() ? photos[i] : gap(0),
                   {.padding = Edges::all(4), .border = border, .height = mm(82)});
    };
    return row({flexItem(slot(0, true)), flexItem(slot(1, false))});
}

Node confirmBlock(const EducationLog& log, const std::optional<Node>& signature)
{
    const TextStyle body{.size = 8.5, .align = Qt::AlignCenter};
    const TextStyle plain{.size = 8.5, .align = Qt::AlignLeft | Qt::AlignVCenter};
    return column({
        text(QStringLiteral("위와 같이 안전보건교육을 실시하였음을 확인합니다."), body),
        gap(6),
        text(dateKorean(log.logDate), body),
        gap(8),
        row({flexItem(gap(0)), autoItem(fitText(QStringLiteral("안전교육 강사 :"), plain)), fixedItem(gap(0), 28),
             autoItem(fitText(shown(log.instructor), plain)), fixedItem(gap(0), 10),
             fixedItem(sigStack(signature), 60)},
            CrossAlign::center),
    });
}

std::optional<Node> instructorSignature(const EducationLog& log)
{
    const QImage picture = decodeBase64Image(log.instructorSignature.value_or(QString()));
    // Turning a null image into nullopt lets sigStack print its placeholder alone instead of an
    // empty picture.
    return picture.isNull() ? std::nullopt : std::optional<Node>(image(picture));
}

const QString kSiteBand = QStringLiteral("현장 추가 교육내용 (당일 작업 관련 위험요인 및 안전대책 등)");
const QString kSpecialBasis =
    QStringLiteral("산업안전보건법 제29조제3항, 같은 법 시행규칙 제26조 관련 [별표 5] 제1호라목");
} // namespace

Node band(const QString& content)
{
    return box(text(content, {.size = 8, .bold = true, .align = Qt::AlignLeft | Qt::AlignVCenter}),
               {.padding = Edges::symmetric(5, 3), .border = Border::all(ruleWidth), .fill = labelFill});
}

Node labelBox(const QString& content)
{
    return box(text(content, {.size = 8, .bold = true, .align = Qt::AlignCenter}),
               {.padding = Edges::all(2), .fill = labelFill, .minHeight = mm(6)});
}

Node valBox(const QString& content)
{
    return box(text(content, {.size = 8.5, .align = Qt::AlignCenter}),
               {.padding = Edges::symmetric(4, 2), .minHeight = mm(6)});
}

Node kvText(const QString& content)
{
    return text(content, {.size = 8.5, .lineSpacing = 1, .align = Qt::AlignLeft | Qt::AlignVCenter});
}

// The value is a node, so a caller can pass a whole row as well as text. The two sizes differ in
// unit: labelWidth is used as given, while minHeightMm is converted here, so passing mm(5.5) would
// convert it twice.
Node kvLine(const QString& label, Node value, double labelWidth, double minHeightMm)
{
    Table t = gridOf({Col::fixed(labelWidth), Col::flex(1)});
    t.rows.append({{box(text(label, {.size = 8, .bold = true, .align = Qt::AlignCenter}),
                        {.padding = Edges::all(2), .fill = labelFill, .minHeight = mm(minHeightMm)}),
                    box(std::move(value), {.padding = Edges::symmetric(4, 3), .minHeight = mm(minHeightMm)})}});
    return table(t);
}

Node sigStack(const std::optional<Node>& picture)
{
    // The grey "( 서명 )" is the first layer and the picture, if there is one, the second. The
    // minimum height equals the picture's, so the line is as high with a signature as without.
    QList<Node> layers{
        fitText(QStringLiteral("( 서명 )"), {.size = 8.5, .color = kGreyText, .align = Qt::AlignCenter})};
    if (picture)
        layers << column({spacer(), box(*picture, {.height = mm(5.5)}), spacer()});
    return box(stack(layers), {.minHeight = mm(5.5)});
}

QString dateKorean(const std::optional<QDate>& date)
{
    // Without a date the blanks are left for handwriting. Otherwise month and day carry no leading
    // zero: 2025-03-04 gives "2025년 3월 4일".
    if (!date)
        return QStringLiteral("20        년        월        일");
    return QStringLiteral("%1년 %2월 %3일").arg(date->year()).arg(date->month()).arg(date->day());
}

QString mark(bool on) { return on ? QStringLiteral("■") : QStringLiteral("□"); }

Node labelValueTable(const QList<QStringList>& rows, double labelWidth)
{
    Table t = gridOf({Col::fixed(labelWidth), Col::flex(1), Col::fixed(labelWidth), Col::flex(1)});
    // value() answers an empty string past the end of the list, so a row with fewer than four
    // texts prints blank cells instead of failing.
    for (const QStringList& r : rows)
        t.rows.append({{labelBox(r.value(0)), valBox(r.value(1)), labelBox(r.value(2)), valBox(r.value(3))}});
    return table(t);
}

// Answers nullopt for an absent key, so callers can tell a picture that never arrived from one to
// draw. The node is returned as a copy.
std::optional<Node> lookup(const QHash<QString, Node>& pictures, const QString& key)
{
    const auto it = pictures.constFind(key);
    return it == pictures.cend() ? std::nullopt : std::optional<Node>(*it);
}

QList<Node> mainPage(const EducationLog& log, const PrintData& data)
{
    const EduKind* kind = EduKind::byCode(log.eduCategory);
    const bool special = kind && kind->code == EduKind::specialCode;
    // The work number counts only for the special kind; one left on a log of another kind is
    // ignored. Everything below that depends on the number tests n, so a special log without a
    // number gets the special heading and basis but the general content branch.
    const std::optional<int> n = special ? log.specialWorkNo : std::nullopt;
    QString heading;
    QString basis;
    QList<ContentRow> rows;
    QString hours;
    if (special) {
        heading = n ? QStringLiteral("【특별안전보건교육 (제%1호)】").arg(*n) : QStringLiteral("【특별안전보건교육】");
        basis = kSpecialBasis;
    } else {
        heading = QStringLiteral("【") + EduKind::labelOf(log.eduCategory) + QStringLiteral("】");
        basis = EduContentStd1::legalBasis(log.eduCategory);
    }
    // A numbered special training prints two headed blocks in one table: the common content first,
    // then the content of that work.
    if (n) {
        rows = linesUnder(QStringLiteral("공통 교육내용 — 채용 시 및 작업내용 변경 시 교육내용과 동일"),
                          EduContentStd1::specialCommon());
        rows +=
            linesUnder(QStringLiteral("개별 교육내용 — 대상작업별 특별교육 내용"), EduContentStd1::specialContents(*n));
        // The two texts are alike up to the last clause: number 39 asks at least 8 hours of day
        // labourers and contracts of up to a week, the others at least 2.
        hours =
            *n == 39
                ? QStringLiteral("법정 교육시간 : 16시간 이상 (최초 작업에 종사하기 전 4시간 이상 실시하고 12시간은 "
                                 "3개월 이내에서 분할하여 실시 가능. 단기간 작업 또는 간헐적 작업인 경우에는 2시간 "
                                 "이상) ※ 일용근로자 및 근로계약기간 1주일 이하 기간제근로자는 8시간 이상")
                : QStringLiteral("법정 교육시간 : 16시간 이상 (최초 작업에 종사하기 전 4시간 이상 실시하고 12시간은 "
                                 "3개월 이내에서 분할하여 실시 가능. 단기간 작업 또는 간헐적 작업인 경우에는 2시간 "
                                 "이상, 일용근로자 및 근로계약기간 1주일 이하 기간제근로자는 2시간 이상)");
    } else {
        rows = linesUnder(QStringLiteral("법정 교육내용"), EduContentStd1::legalContents(log.eduCategory));
        hours = EduContentStd1::legalHours(log.eduCategory);
    }
    QList<Node> parts{titleBlock(heading, basis, log)};
    parts << infoTables(log, data, n);
    // The spacers before and after the confirmation share the height left over, so it sits between
    // the remark and the bottom edge.
    parts << contentGrid(rows) << band(kSiteBand) << ruledBox(shown(log.sessionContent)) << remarkRow(hours) << spacer()
          << confirmBlock(log, instructorSignature(log)) << spacer();
    return parts;
}

// Printed for every kind of log, with legal texts that do not depend on the category. The site
// content is the same sessionContent as on the main page. The photo row needs its fixed 82 mm
// here, so longer content eats into the spacers first.
QList<Node> msdsPage(const EducationLog& log, const PrintData& data)
{
    QList<Node> parts{titleBlock(QStringLiteral("【물질안전보건자료(MSDS) 교육】"), EduContentStd1::msdsBasis(), log)};
    parts << infoTables(log, data, std::nullopt);
    parts << contentGrid(linesUnder(QStringLiteral("법정 교육내용"), EduContentStd1::msdsContents())) << band(kSiteBand)
          << ruledBox(shown(log.sessionContent)) << remarkRow(EduContentStd1::msdsHours()) << gap(4)
          << band(QStringLiteral("교육사진대지")) << photoRow(data.photos) << spacer()
          << confirmBlock(log, instructorSignature(log)) << spacer();
    return parts;
}

} // namespace veltaro::edupdf
