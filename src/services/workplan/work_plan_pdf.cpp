/*
 * Lays out a work plan as an A4 PDF and gives its file name and archive entry. buildBytes first
 * fetches the pictures, then turns the log and its sections JSON into a list of layout nodes,
 * flows them over pages and appends photo pages for a plan that has an id. The plan's kind decides
 * which sections print, in what order and in which block form; the JSON only supplies values,
 * looked up by section key. The fetched pictures are passed along in one Pictures value, whose
 * keys the fetching and the drawing code must build alike. Missing values print as blanks or
 * placeholders, but a list of the wrong type throws out of buildBytes.
 */
#include "services/workplan/work_plan_pdf.h"

#include "constants/kit/numbering.h"
#include "models/kit/json_fields.h"
#include "models/workplan/lift_capacity.h"
#include "platform/clock/clock.h"
#include "platform/http/image_fetch.h"
#include "platform/pdf/pdf_document.h"
#include "services/archive/archive_entry.h"
#include "services/kit/form_pdf_cells.h"
#include "services/photosheet/photo_sheet_pdf.h"

#include <QJsonArray>

#include <algorithm>
#include <stdexcept>

namespace veltaro {

namespace {
using namespace pdf;
using formpdf::barFill;
using formpdf::gridBorder;
using formpdf::gridTable;
using formpdf::gridWidth;
using formpdf::inkColor;
using formpdf::labelFill;
using formpdf::lineColor;
using formpdf::sectionBar;

const QColor kText{0x14, 0x14, 0x14};
const QColor kPlaceholder{0x9E, 0x9E, 0x9E};
const QColor kLiftFill{0xEA, 0xF3, 0xDE};
constexpr double kPlanMargin = 24;
// A4 is 841.89 pt high, so 793.89 pt remain between the two margins. installDismantle compares its
// height with this to choose between a block kept whole and a table that can break.
constexpr double kPrintableHeight = 841.89 - 2 * kPlanMargin;

// ---- reading the sections JSON as printed: missing or not an object reads as empty ----

QString textOf(const QJsonValue& v) { return json::valueText(v); }

// A list key: missing or null reads as empty; any other type fails the build.
QJsonArray listOf(const QJsonObject& entry, const QString& key)
{
    const QJsonValue v = entry.value(key);
    if (v.isArray())
        return v.toArray();
    if (v.isUndefined() || v.isNull())
        return {};
    // The message names the key. Without the throw, a text or object stored where a list belongs
    // would print as if the plan had no entries there.
    throw std::runtime_error("작업계획서 내용 형식 오류: " + key.toStdString());
}

// Whitespace alone counts as blank, so entries made only of spaces are left out of the printed
// lists.
bool blank(const QString& text) { return text.trimmed().isEmpty(); }

// ---- cells ----

struct PlanCellLook {
    // Marks a label cell: bold ink on the label fill instead of plain text without a fill.
    bool filled = false;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    double minHeight = 18;
    double size = 9;
};

// A table cell: 9 pt text on one line, scaled down to fit, never up; bold ink when filled.
Node planCell(const QString& text, const PlanCellLook& look = {})
{
    // Vertical centring is added here, so a caller needs to pass only the horizontal alignment.
    const TextStyle style{.size = look.size,
                          .bold = look.filled,
                          .color = look.filled ? inkColor : kText,
                          .align = look.align | Qt::AlignVCenter};
    // Blank text has nothing to scale and skips the fitting. The cell still keeps its minimum
    // height, so an empty value does not collapse its row.
    return box(
        blank(text) ? pdf::text(text, style) : fitText(text, style),
        {.padding = Edges::symmetric(5, 4), .fill = look.filled ? labelFill : QColor(), .minHeight = look.minHeight});
}

Node planHeader(const QString& text) { return planCell(text, {.filled = true, .align = Qt::AlignHCenter}); }
Node centred(const QString& text, double minHeight = 18)
{
    return planCell(text, {.align = Qt::AlignHCenter, .minHeight = minHeight});
}

// Leaving `size` out gives 9 pt, while passing nullopt gives 10 pt, which is how imageBox gets its
// larger text.
Node placeholder(const QString& text, std::optional<double> size = 9.0)
{
    return pdf::text(text, {.size = size.value_or(10), .color = kPlaceholder, .align = Qt::AlignCenter});
}

// ---- pictures ----

std::optional<QByteArray> picture(const QJsonValue& url)
{
    // A missing link and a fetch that yields nothing both come back as nullopt, so callers treat
    // them alike and the plan still prints.
    const QString text = textOf(url);
    return text.isEmpty() ? std::nullopt : fetchImage(text);
}

// Image bytes by section. `single` is keyed by the section key for an imageBox, and by that key
// plus "_route" or "_capacity" for a routeCapacity block, which has two pictures. `grids` holds
// the multiImage lists in stored order.
struct Pictures {
    QHash<QString, QByteArray> single;
    QHash<QString, QList<QByteArray>> grids;
};

Pictures prefetch(const WorkPlanType& kind, const QJsonObject& sections)
{
    // Walking the kind's sections rather than the JSON keys means that pictures stored under a key
    // this kind does not have are not fetched.
    Pictures out;
    for (const WpSection& s : kind.sections) {
        const QJsonObject entry = sections.value(s.key).toObject();
        if (s.block == WpBlock::imageBox) {
            if (const auto bytes = picture(entry.value(QStringLiteral("url"))))
                out.single.insert(s.key, *bytes);
        } else if (s.block == WpBlock::multiImage) {
            // Taking the reference creates the list, even if no picture follows. It stays valid
            // because nothing else is inserted into `grids` while it is in use.
            QList<QByteArray>& list = out.grids[s.key];
            // A picture without bytes is dropped and the later ones move up, so the grid shows no
            // hole for it.
            for (const QJsonValue& v : listOf(entry, QStringLiteral("images")))
                if (const auto bytes = picture(v.toObject().value(QStringLiteral("url"))))
                    list.append(*bytes);
        } else if (s.block == WpBlock::routeCapacity) {
            // For a section with key "k" this stores "k_route" and "k_capacity". routeCapacity
            // builds the same keys, so a change here must be made there too.
            for (const QString& slot : {QStringLiteral("route"), QStringLiteral("capacity")})
                if (const auto bytes = picture(entry.value(slot).toObject().value(QStringLiteral("url"))))
                    out.single.insert(s.key + QLatin1Char('_') + slot, *bytes);
        }
    }
    return out;
}

// ---- title block and overview ----

QString longDate(const std::optional<QDateTime>& date)
{
    // Month and day are padded to two digits, so March prints as 03월, unlike in fileName. Without
    // a date the cell stays blank.
    return date ? date->toString(QStringLiteral("yyyy년 MM월 dd일")) : QString();
}

Node planTitleLabel(const QString& text, double height = 20)
{
    // The height is fixed and not a minimum, so a long label shrinks instead of pushing the two
    // halves of the title block out of line.
    return box(fitText(text, {.size = 8, .bold = true, .color = inkColor, .align = Qt::AlignCenter}),
               {.padding = Edges::symmetric(4, 2), .fill = labelFill, .height = height});
}

Node planSealBox(const QJsonValue& record)
{
    const QJsonObject seat = record.toObject();
    // A seat without a stored scale prints at 1.0; a stored one is read by SignRecord.
    const double scale = seat.contains(QStringLiteral("scale")) ? SignRecord::fromMap(seat).scale : 1.0;
    const QString img = textOf(seat.value(QStringLiteral("img")));
    // Scale 1 gives 40 x 34 pt. Scale 2 would give 80 x 68 and is held to 70 x 38, which still
    // fits the 40 pt box; scale 0.4 would give 16 x 13.6 and is raised to 18 x 14. An empty image
    // leaves the box empty at its full height.
    const Node picture = img.isEmpty() ? Node()
                                       : imageBase64(img, {.width = std::clamp(40 * scale, 18.0, 70.0),
                                                           .height = std::clamp(34 * scale, 14.0, 38.0)});
    return box(picture, {.height = 40});
}

Node planTitleBlock(const WorkPlanLog& log, const WorkPlanType& kind, const QJsonObject& sections)
{
    const TextStyle value{.size = 8.5, .color = kText, .align = Qt::AlignCenter};
    // The rows add up to 20 + 20 + 40 = 80 pt, the same as the strip (20) and the seats (20 + 40)
    // on the right, so both halves end on one line. Change the heights on both sides together.
    Table left = gridTable({Col::fixed(70), Col::flex(1)});
    left.rows = {{{planTitleLabel(QStringLiteral("작업종류")),
                   box(fitText(kind.label, value), {.padding = Edges::symmetric(4, 2), .height = 20})},
                  20},
                 {{planTitleLabel(QStringLiteral("허가일")), box(numberText(longDate(log.consultDate), value),
                                                                 {.padding = Edges::symmetric(4, 2), .height = 20})},
                  20},
                 {{planTitleLabel(QStringLiteral("작성일"), 40),
                   box(numberText(longDate(log.writeDate), value), {.padding = Edges::symmetric(4, 2), .height = 40})},
                  40}};

    // Keys with a leading underscore hold values of the whole document, kept in the same JSON as
    // the section entries. A missing seat reads as an empty object and prints an empty box.
    const QJsonObject approval = sections.value(QStringLiteral("_approval")).toObject();
    Table seats = gridTable({Col::flex(1), Col::flex(1), Col::flex(1)});
    seats.rows = {
        {{planTitleLabel(QStringLiteral("작성자")), planTitleLabel(QStringLiteral("현장대리인")),
          planTitleLabel(QStringLiteral("건설사업기술인(안전)"))},
         20},
        {{planSealBox(approval.value(QStringLiteral("writer"))), planSealBox(approval.value(QStringLiteral("manager"))),
          planSealBox(approval.value(QStringLiteral("supervisor")))},
         40}};
    // The strip above already draws this edge with its own border, so keeping it would draw the
    // line twice.
    seats.grid.top = {};
    const Node strip =
        box(fitText(QStringLiteral("결 재"), {.size = 9, .bold = true, .color = inkColor, .align = Qt::AlignCenter}),
            {.border = gridBorder(), .fill = barFill, .height = 20});

    const Node title =
        box(fitText(QStringLiteral("작 업 계 획 서"),
                    {.size = 20, .bold = true, .color = inkColor, .letterSpacing = 10, .align = Qt::AlignCenter}),
            {.padding = Edges::symmetric(6, 8), .border = gridBorder()});
    // The left table takes 210 pt, 70 of them for its labels, and the three seats share the
    // remaining width equally.
    return column(
        {title, row({fixedItem(table(left), 210), flexItem(column({strip, table(seats)}))}, CrossAlign::start)});
}

Node planOverviewValue(const QString& text, Qt::Alignment align)
{
    // Plain text at a fixed 9 pt in a cell with only a minimum height: a long value makes the row
    // taller, where planCell would shrink the text.
    return box(pdf::text(text, {.size = 9, .color = kText, .align = align | Qt::AlignVCenter}),
               {.padding = Edges::symmetric(6, 3), .minHeight = 22});
}

Node planOverviewLabel(const QString& text)
{
    return box(fitText(text, {.size = 9, .bold = true, .color = inkColor, .align = Qt::AlignCenter}),
               {.padding = Edges::symmetric(5, 4), .fill = labelFill, .minHeight = 22});
}

Node planOverview(const WorkPlanLog& log, const QJsonObject& sections)
{
    const auto line = [](const QString& label, const std::optional<QString>& value) {
        Table t = gridTable({Col::fixed(96), Col::flex(1)});
        t.rows = {{{planOverviewLabel(label), planOverviewValue(value.value_or(QString()), Qt::AlignLeft)}, 22}};
        // Each line is a table of its own, so with its top edge the boundary between two lines
        // would be drawn twice.
        t.grid.top = {};
        return table(t);
    };
    // The company name is a field of the log, while the headcount comes from the sections JSON
    // under "_headcount".
    Table company = gridTable({Col::fixed(96), Col::flex(1), Col::fixed(60), Col::flex(1)});
    company.rows = {{{planOverviewLabel(QStringLiteral("작업업체/인원")),
                      planOverviewValue(log.workCompany.value_or(QString()), Qt::AlignHCenter),
                      planOverviewLabel(QStringLiteral("인원")),
                      planOverviewValue(textOf(sections.value(QStringLiteral("_headcount"))), Qt::AlignHCenter)},
                     22}};
    company.grid.top = {};
    return column({line(QStringLiteral("작업명"), log.workName), line(QStringLiteral("작업기간"), log.workPeriod),
                   line(QStringLiteral("작업장소"), log.workPlace), table(company)});
}

// ---- section blocks ----

Node personSign(const QJsonObject& person)
{
    const QString sign = textOf(person.value(QStringLiteral("sign")));
    // Without a signature the grey "(서명)" marks the place to sign by hand.
    if (sign.isEmpty())
        return pdf::text(QStringLiteral("(서명)"),
                         {.size = 8, .color = kPlaceholder, .align = Qt::AlignRight | Qt::AlignVCenter});
    // The person stores the scale as "signScale". Wrapping it in a map under "scale" lets
    // SignRecord read it by the same rule as a seal's scale.
    const double scale =
        SignRecord::fromMap({{QStringLiteral("scale"), person.value(QStringLiteral("signScale"))}}).scale;
    // Scale 1 gives 42 x 20 pt; scale 1.5 would give 63 x 30 and is held to 52 x 26. The upper
    // width equals the 52 pt that personTable sets aside for the signature, so raise both
    // together.
    const double width = std::clamp(42 * scale, 18.0, 52.0);
    // The flexible gap takes the spare width and pushes the signature to the right edge.
    return row({flexItem(gap(0)),
                fixedItem(imageBase64(sign, {.width = width, .height = std::clamp(20 * scale, 10.0, 26.0)}), width)},
               CrossAlign::center);
}

Node personTable(const WpSection& s, const QJsonObject& entry)
{
    QList<QJsonObject> people;
    // The three people have fixed keys. A missing one reads as an empty object, so the table keeps
    // its three person columns, and personTitles has to supply three titles to match them.
    for (const QString& key : {QStringLiteral("c1"), QStringLiteral("c2"), QStringLiteral("c3")})
        people.append(entry.value(key).toObject());
    Table t = gridTable({Col::fixed(70), Col::flex(1), Col::flex(1), Col::flex(1)}, 1);
    TableRow head{{planHeader(QStringLiteral("구 분"))}};
    for (const QString& title : personTitles(s.personKind))
        head.cells.append(planHeader(title));
    t.rows.append(head);
    TableRow names{{planHeader(QStringLiteral("성 명"))}, 24};
    // Name and signature share one cell: the name shrinks to the width left over beside the 52 pt
    // signature.
    for (const QJsonObject& p : people)
        names.cells.append(box(row({flexItem(fitText(textOf(p.value(QStringLiteral("name"))),
                                                     {.size = 9, .color = kText, .align = Qt::AlignCenter})),
                                    fixedItem(personSign(p), 52)},
                                   CrossAlign::stretch),
                               {.padding = Edges::symmetric(5, 2), .minHeight = 24}));
    t.rows.append(names);
    const std::pair<QString, QString> rest[] = {{QStringLiteral("자격/신호"), QStringLiteral("qual")},
                                                {QStringLiteral("소 속"), QStringLiteral("affil")},
                                                {QStringLiteral("연 락 처"), QStringLiteral("contact")}};
    for (const auto& [label, key] : rest) {
        TableRow r{{planHeader(label)}, 20};
        for (const QJsonObject& p : people)
            r.cells.append(centred(textOf(p.value(key)), 20));
        t.rows.append(r);
    }
    return table(t);
}

Node inputTable(const WpSection& s, const QJsonObject& entry)
{
    QList<std::pair<QString, QString>> fields;
    const QJsonValue names = entry.value(QStringLiteral("fields"));
    // An entry comes in two shapes. With a "fields" array it brings its own field names, in that
    // order, and their values sit under "values". Without one the kind's field names apply and
    // each value sits directly in the entry under its name.
    if (names.isArray()) {
        const QJsonObject values = entry.value(QStringLiteral("values")).toObject();
        for (const QJsonValue& n : names.toArray())
            fields.append({textOf(n), textOf(values.value(textOf(n)))});
    } else {
        for (const QString& name : s.fields)
            fields.append({name, textOf(entry.value(name))});
    }
    Table t = gridTable({Col::fixed(110), Col::flex(1), Col::fixed(110), Col::flex(1)});
    // Two fields go on each row, so five fields make three rows. The last row then gets two blank
    // cells, because the table has four columns and there is no sixth field to read.
    for (qsizetype i = 0; i < fields.size(); i += 2) {
        TableRow r{{planHeader(fields[i].first), centred(fields[i].second)}};
        if (i + 1 < fields.size())
            r.cells << planHeader(fields[i + 1].first) << centred(fields[i + 1].second);
        else
            r.cells << centred(QString()) << centred(QString());
        t.rows.append(r);
    }
    return table(t);
}

Node attachRow(const QJsonObject& entry)
{
    QStringList shown;
    for (const QJsonValue& v : listOf(entry, QStringLiteral("items"))) {
        const QJsonObject item = v.toObject();
        const QString label = textOf(item.value(QStringLiteral("label")));
        // Items without a label are skipped. Only a JSON true gives ■; a missing mark, or one of
        // another type, gives □.
        if (!blank(label))
            shown.append(
                label
                + (item.value(QStringLiteral("checked")).toBool(false) ? QStringLiteral(" ■") : QStringLiteral(" □")));
    }
    // All labels are joined into one cell, whose text shrinks to stay on one line. The row prints
    // even when no item is left.
    Table t = gridTable({Col::fixed(110), Col::flex(1)});
    t.rows = {{{planCell(QStringLiteral("첨부서류"), {.filled = true, .align = Qt::AlignHCenter, .minHeight = 22}),
                planCell(shown.join(QStringLiteral("      ")), {.minHeight = 22})}}};
    // sectionBlocks puts no gap before this row, so it joins the block above, and a top edge would
    // double the line there.
    t.grid.top = {};
    return table(t);
}

Node band20(const QString& title)
{
    // The height is exactly 20 because routeCapacity and imageBox add it into their own fixed
    // heights.
    return box(
        pdf::text(title, {.size = 10, .bold = true, .color = inkColor, .align = Qt::AlignLeft | Qt::AlignVCenter}),
        {.padding = Edges::symmetric(9, 0), .border = gridBorder(), .fill = barFill, .height = 20});
}

Node pictureOr(const std::optional<QByteArray>& bytes, double maxHeight, const QString& missing,
               std::optional<double> size)
{
    // Only the height is given for the picture; the missing text takes its place when there are no
    // bytes.
    return bytes ? image(*bytes, {.height = maxHeight}) : placeholder(missing, size);
}

Node routeCapacity(const WpSection& s, const Pictures& pics, const QString& title)
{
    const auto slot = [&](const QString& caption, const QString& name) {
        // Must match the key under which prefetch stored the picture, or the slot prints as having
        // no image.
        const QString key = s.key + QLatin1Char('_') + name;
        const std::optional<QByteArray> bytes =
            pics.single.contains(key) ? std::optional(pics.single.value(key)) : std::nullopt;
        // The caption takes 16 pt and the picture box 200. With 3 pt of padding above and below,
        // 194 pt remain for the picture, which is the height passed to pictureOr.
        return column(
            {box(fitText(caption,
                         {.size = 8.5, .bold = false, .color = inkColor, .align = Qt::AlignLeft | Qt::AlignVCenter}),
                 {.padding = Edges::symmetric(5, 0), .border = gridBorder(), .fill = labelFill, .height = 16}),
             box(pictureOr(bytes, 194, QStringLiteral("이미지 없음"), 9.0),
                 {.padding = Edges::all(3), .border = gridBorder(), .height = 200})});
    };
    // The kind's first two field names serve as captions, with fixed texts if it has fewer. The
    // picture keys do not depend on them, so a caption can change without losing its picture.
    const Node body = row({flexItem(slot(s.fields.value(0, QStringLiteral("운행경로")), QStringLiteral("route"))),
                           fixedItem(gap(6), 6),
                           flexItem(slot(s.fields.value(1, QStringLiteral("장비능력표")), QStringLiteral("capacity")))},
                          CrossAlign::start);
    // The total is the 20 pt band plus 16 + 200 for a slot, 236 pt. Title and pictures move to the
    // next page as one piece.
    return keepTogether(box(column({band20(title), body}), {.height = 216 + 20}));
}

Node imageBox(const WpSection& s, const Pictures& pics, const QString& title)
{
    const std::optional<QByteArray> bytes =
        pics.single.contains(s.key) ? std::optional(pics.single.value(s.key)) : std::nullopt;
    // The picture is limited to 290 pt inside the 300 pt box, which leaves some room to the
    // border. The nullopt size asks for the larger placeholder text.
    const Node body = box(pictureOr(bytes, 290, QStringLiteral("이미지 없음"), std::nullopt),
                          {.border = gridBorder(), .height = 300});
    return keepTogether(box(column({band20(title), body}), {.height = 300 + 20}));
}

Node pictureGrid(const QList<QByteArray>& pictures)
{
    // Also reached when pictures were listed but none of them gave bytes.
    if (pictures.isEmpty())
        return box(placeholder(QStringLiteral("등록된 사진 없음")), {.border = gridBorder(), .height = 40});
    QList<Node> rows;
    // Three pictures go on each row, so seven pictures make three rows.
    for (qsizetype i = 0; i < pictures.size(); i += 3) {
        QList<RowItem> items;
        // Runs over the full three places even past the end of the list. Empty gaps fill the rest,
        // so the last picture of seven keeps a third of the width instead of stretching over the
        // row.
        for (qsizetype j = i; j < i + 3; ++j)
            items.append(flexItem(
                j < pictures.size()
                    ? box(box(image(pictures[j], {.fit = ImageFit::cover, .height = 120}), {.border = gridBorder()}),
                          {.padding = Edges::all(1)})
                    : gap(0)));
        rows.append(row(items, CrossAlign::start));
    }
    return column(rows);
}

WpLiftData liftOf(const QJsonObject& entry)
{
    // The loads stay text, as entered; `rows` starts empty and is filled below.
    WpLiftData lift{
        textOf(entry.value(QStringLiteral("ratedLoad"))), textOf(entry.value(QStringLiteral("targetLoad"))), {}};
    for (const QJsonValue& v : listOf(entry, QStringLiteral("rows"))) {
        const QJsonObject r = v.toObject();
        // The values are matched to the row's members by position, so this order must follow the
        // declaration of WpLiftRow.
        lift.rows.append({r.value(QStringLiteral("selected")).toBool(false), textOf(r.value(QStringLiteral("name"))),
                          textOf(r.value(QStringLiteral("spec"))), textOf(r.value(QStringLiteral("qty"))),
                          textOf(r.value(QStringLiteral("load")))});
    }
    return lift;
}

Node liftTable(const QJsonObject& entry)
{
    const WpLiftData lift = liftOf(entry);
    Table t = gridTable({Col::fixed(30), Col::flex(1.3), Col::flex(1.5), Col::fixed(40), Col::flex(1.3)}, 1);
    t.rows.append({{planHeader(QStringLiteral("선택")), planHeader(QStringLiteral("줄걸이 용품")),
                    planHeader(QStringLiteral("규격(직경/안전율/가닥)")), planHeader(QStringLiteral("수량")),
                    planHeader(QStringLiteral("절단/허용하중(자동)"))}});
    // The last column is worked out from the row while printing and not read from the JSON as a
    // result of its own.
    for (const WpLiftRow& r : lift.rows)
        t.rows.append({{centred(r.selected ? QStringLiteral("■") : QStringLiteral("□")), centred(r.name),
                        centred(r.spec), centred(r.qty), centred(LiftCapacity::lineText(r))}});
    // The verdict under the table comes from the same lift data as the rows above it, so the two
    // cannot differ in their input.
    const Node summary = box(pdf::text(LiftCapacity::summary(lift).text, {.size = 9, .color = kText}),
                             {.padding = Edges::all(6), .fill = kLiftFill});
    return column({table(t), gap(4), summary});
}

Node planCheckTable(const QJsonObject& entry)
{
    Table t = gridTable({Col::fixed(36), Col::flex(1), Col::fixed(96), Col::fixed(80)}, 1);
    t.rows.append({{planHeader(QStringLiteral("번호")), planHeader(QStringLiteral("점 검 항 목")),
                    planHeader(QStringLiteral("점검결과")), planHeader(QStringLiteral("비 고"))}});
    const QJsonArray items = listOf(entry, QStringLiteral("items"));
    // The number is the item's place in the stored list, so a skipped blank item leaves a gap: if
    // the second of three is blank, 1 and 3 are printed.
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QJsonObject item = items[i].toObject();
        const QString text = textOf(item.value(QStringLiteral("item")));
        if (blank(text))
            continue;
        // Only the exact text "bad" ticks 불량. Any other result, a missing one included, prints as
        // 양호.
        const bool bad = textOf(item.value(QStringLiteral("result"))) == QStringLiteral("bad");
        t.rows.append({{centred(QString::number(i + 1)), planCell(text),
                        centred(bad ? QStringLiteral("양호 □   불량 ■") : QStringLiteral("양호 ■   불량 □")),
                        centred(textOf(item.value(QStringLiteral("note"))))}});
    }
    return table(t);
}

Node itemTable(const WpSection& s, const QJsonObject& entry)
{
    Table t = gridTable({Col::fixed(32), Col::flex(1)});
    // Counts printed items only, so the numbers run on without gaps over blank ones, unlike in
    // planCheckTable.
    int printed = 0;
    for (const QJsonValue& v : listOf(entry, QStringLiteral("items"))) {
        const QString text = textOf(v);
        if (blank(text))
            continue;
        ++printed;
        // Circled numbers are used up to 12 where the section asks for them; the thirteenth item
        // prints as a plain 13.
        const QString number = s.circledNumbering && printed <= 12 ? circledNumber(printed) : QString::number(printed);
        t.rows.append({{centred(number), planCell(text, {.minHeight = 20})}});
    }
    return table(t);
}

QStringList stepsOf(const QJsonObject& entry, const QString& key)
{
    // Blank steps go before anything is counted, so the step numbers and the height worked out in
    // installDismantle match what is printed.
    QStringList steps;
    for (const QJsonValue& v : listOf(entry, key))
        if (!blank(textOf(v)))
            steps.append(textOf(v));
    return steps;
}

// Each cell draws its bottom and right edge; the block draws its top and left one. At least
// `height` high: a long text wraps and the cell grows.
Node edgeCell(const QString& text, double height, bool filled, Qt::Alignment align)
{
    // With two edges per cell, a boundary shared by two neighbours is drawn once.
    const BorderSide line{gridWidth, lineColor};
    const TextStyle style{
        .size = 9, .bold = filled, .color = filled ? inkColor : kText, .align = align | Qt::AlignVCenter};
    return box(blank(text) ? pdf::text(text, style) : fitText(text, style), {.padding = Edges::symmetric(5, 2),
                                                                             .border = {{}, {}, line, line},
                                                                             .fill = filled ? labelFill : QColor(),
                                                                             .minHeight = height});
}

Node installDismantle(const QJsonObject& entry)
{
    const QStringList install = stepsOf(entry, QStringLiteral("install"));
    const QStringList dismantle = stepsOf(entry, QStringLiteral("dismantle"));
    // The least height: 18 pt for the head and 20 for each step, so three install and two
    // dismantle steps give 118 pt. With 38 steps it is 778 pt and still fits a page; with 39 it is
    // 798 and the table below is used.
    const double height = 18 + 20.0 * (install.size() + dismantle.size());
    if (height > kPrintableHeight) {
        // Taller than a page: a table that breaks between its rows.
        Table t = gridTable({Col::fixed(52), Col::fixed(34), Col::flex(1)}, 1);
        t.rows.append({{planHeader(QStringLiteral("구 분")), planHeader(QStringLiteral("순서")),
                        planHeader(QStringLiteral("작 업 방 법"))}});
        // The group name is repeated on each row, since a cell spanning the group could not be
        // split over pages. Step numbers start again at 1 for each group.
        for (const auto& [group, steps] :
             {std::pair{QStringLiteral("설치"), install}, std::pair{QStringLiteral("해체"), dismantle}})
            for (qsizetype i = 0; i < steps.size(); ++i)
                t.rows.append(
                    {{planHeader(group), centred(QString::number(i + 1), 20), planCell(steps[i], {.minHeight = 20})}});
        return table(t);
    }
    // A group's cell spans its steps; a long step grows its line and the group's cell with it.
    QList<Node> lines{row({fixedItem(edgeCell(QStringLiteral("구 분"), 18, true, Qt::AlignHCenter), 52),
                           fixedItem(edgeCell(QStringLiteral("순서"), 18, true, Qt::AlignHCenter), 34),
                           flexItem(edgeCell(QStringLiteral("작 업 방 법"), 18, true, Qt::AlignHCenter))})};
    for (const auto& [group, steps] :
         {std::pair{QStringLiteral("설치"), install}, std::pair{QStringLiteral("해체"), dismantle}}) {
        // A group without steps would leave its label with nothing beside it.
        if (steps.isEmpty())
            continue;
        QList<Node> stepLines;
        for (qsizetype i = 0; i < steps.size(); ++i)
            stepLines.append(row({fixedItem(edgeCell(QString::number(i + 1), 20, false, Qt::AlignHCenter), 34),
                                  flexItem(edgeCell(steps[i], 20, false, Qt::AlignLeft))}));
        // The group's cell is at least as high as its steps together, 60 pt for three, so its
        // lower edge meets that of the last step.
        lines.append(row({fixedItem(edgeCell(group, 20.0 * steps.size(), true, Qt::AlignHCenter), 52),
                          flexItem(column(stepLines))}));
    }
    const BorderSide line{gridWidth, lineColor};
    // Supplies the top and left edges that the cells leave out. It is kept on one page, which is
    // why a block too tall for a page has to leave through the table above.
    return keepTogether(box(column(lines), {.border = {line, line, {}, {}}}));
}

QList<Node> sectionBlocks(const WorkPlanType& kind, const QJsonObject& sections, const Pictures& pics)
{
    QList<Node> blocks;
    // Starts at 1 because buildBytes prints "1. 작업개요" itself; the increment before use makes the
    // first numbered section 2.
    int number = 1;
    for (const WpSection& s : kind.sections) {
        const QJsonObject entry = sections.value(s.key).toObject();
        // The attachments row takes neither a number nor a gap, so the section after it continues
        // the count unbroken.
        if (s.block == WpBlock::attachList) {
            blocks.append(attachRow(entry));
            continue;
        }
        blocks.append(gap(8));
        const QString title = QString::number(++number) + QStringLiteral(". ") + s.title;
        // These two blocks carry the title inside their own kept-together box. The `continue` goes
        // on to the next section, so the shared title bar below is not printed a second time.
        switch (s.block) {
        case WpBlock::routeCapacity: blocks.append(routeCapacity(s, pics, title)); continue;
        case WpBlock::imageBox: blocks.append(imageBox(s, pics, title)); continue;
        default: break;
        }
        // Keeps a title from being left at the foot of a page while its content starts on the next
        // one.
        blocks.append(keepWithNext(sectionBar(title)));
        // A block type that neither switch handles prints its title bar alone.
        switch (s.block) {
        case WpBlock::personCharge: blocks.append(personTable(s, entry)); break;
        case WpBlock::inputTable: blocks.append(inputTable(s, entry)); break;
        case WpBlock::multiImage: blocks.append(pictureGrid(pics.grids.value(s.key))); break;
        case WpBlock::liftCapacity: blocks.append(liftTable(entry)); break;
        case WpBlock::checkList: blocks.append(planCheckTable(entry)); break;
        case WpBlock::itemList: blocks.append(itemTable(s, entry)); break;
        case WpBlock::installDismantle: blocks.append(installDismantle(entry)); break;
        default: break;
        }
    }
    return blocks;
}
} // namespace

QByteArray WorkPlanPdf::buildBytes(const WorkPlanLog& log, const WorkPlanType& kind)
{
    // Done before the layout, so the drawing functions work on bytes already at hand and do no
    // fetching themselves.
    const Pictures pics = prefetch(kind, log.sections);
    QList<Node> blocks{planTitleBlock(log, kind, log.sections), gap(8),
                       keepWithNext(sectionBar(QStringLiteral("1. 작업개요"))), planOverview(log, log.sections)};
    blocks.append(sectionBlocks(kind, log.sections, pics));
    PdfDocument doc;
    doc.setTitle(QStringLiteral("작업계획서"));
    doc.addFlow(blocks, PageFormat::a4Portrait(kPlanMargin));
    // Photo pages are looked up by the plan's id, so a plan without one gets none. They are added
    // after the flow and therefore come last.
    if (!log.id.isEmpty())
        PhotoSheetPdf::appendPhotoPages(doc, log.id);
    return doc.toPdf();
}

ArchiveEntry WorkPlanPdf::archiveEntry(const WorkPlanLog& log, const QString& siteName)
{
    const QString name = log.workName.value_or(QString()).trimmed();
    // A date can be set and still be invalid, so both are checked before it is used; otherwise
    // today's date stands in.
    const bool dated = log.writeDate && log.writeDate->isValid();
    // The title is the trimmed work name, then the type label, then the fixed document name. A
    // name made only of spaces counts as no name.
    return {.docType = QStringLiteral("작업계획서"),
            .siteId = log.siteId,
            .siteName = siteName,
            .sourceDocId = log.id,
            .title = !name.isEmpty() ? name : log.typeLabel.value_or(QStringLiteral("작업계획서")),
            .workDate = dated ? log.writeDate->date() : Clock::instance().today()};
}

QString WorkPlanPdf::fileName(const WorkPlanLog& log)
{
    // A plan written on the ninth of March gives "3월 9일 작업계획서.pdf", without padding. Without a
    // date the document name takes the label's place and appears twice.
    const QString label =
        log.writeDate ? QStringLiteral("%1월 %2일").arg(log.writeDate->date().month()).arg(log.writeDate->date().day())
                      : QStringLiteral("작업계획서");
    return label + QStringLiteral(" 작업계획서.pdf");
}

} // namespace veltaro
