/*
 * Builds the heat-index log's PDF from a log and its measurement rounds, and names and saves the
 * file. buildBytes first reads the site name and the photo rows side by side, then lays out the
 * record section, fetching signatures for it, and finally downloads the photos and adds their
 * pages. Rounds are identified throughout by their position in the list, which links a signature
 * to its row and gives the printed round number. Failed lookups of the site name, self-checks or
 * photo rows are logged and leave a gap in the print instead of stopping it.
 */
#include "services/heat/heat_index_pdf.h"

#include "models/photosheet/photo_owner_type.h"
#include "models/photosheet/photo_sheet_item.h"
#include "platform/async/async.h"
#include "platform/async/together.h"
#include "platform/backend/backend_client.h"
#include "platform/clock/clock.h"
#include "platform/files/file_names.h"
#include "platform/files/file_writes.h"
#include "platform/files/user_folders.h"
#include "platform/http/image_fetch.h"
#include "platform/pdf/pdf_clipped_text.h"
#include "platform/pdf/pdf_document.h"
#include "services/heat/checklist_service.h"
#include "services/kit/unreadable_rows.h"
#include "services/photosheet/photo_sheet_pdf.h"
#include "services/photosheet/photo_sheet_service.h"

#include <QDebug>
#include <QDir>
#include <QHash>

#include <cmath>

namespace veltaro {

namespace {
using namespace pdf;

const QColor headerFill{0xEE, 0xEE, 0xEE};
const QColor legalColor{0x61, 0x61, 0x61};
const QColor etcHeadingFill{0xE0, 0xE0, 0xE0};
constexpr double kGrid = 0.5;

// The defaults are what a round without a highlighted level gets: black text on white.
struct LevelStyle {
    QColor fill = Qt::white;
    QColor ink = Qt::black;
};

// Levels are matched by exact name. A missing level, or one other than these three, falls through
// to the plain style, though measureTable still prints its name.
LevelStyle levelStyle(const std::optional<QString>& level)
{
    const QString name = level.value_or(QString());
    if (name == HeatLevel::caution)
        return {QColor(0xFF, 0xEB, 0x3B), Qt::black};
    if (name == HeatLevel::warning)
        return {QColor(0xFF, 0x98, 0x00), Qt::white};
    if (name == HeatLevel::danger)
        return {QColor(0xF4, 0x43, 0x36), Qt::white};
    return {};
}

// Blank text becomes an empty string, so the cell stays in the grid with nothing in it. Other text
// is passed on untrimmed and uncut, which is why long actions use this and not cutCellText.
Node cellText(const QString& text, bool bold = false, const QColor& color = Qt::black,
              Qt::Alignment align = Qt::AlignCenter)
{
    return pdf::text(text.trimmed().isEmpty() ? QString() : text,
                     {.size = 8.5, .bold = bold, .color = color, .align = align});
}

// A name, a place or a time a worker typed: at most `lines` lines, then cut with "…". What
// was done (the round's action, the other actions) flows on over pages instead.
Node cutCellText(const QString& text, int lines, const QColor& color = Qt::black, Qt::Alignment align = Qt::AlignCenter)
{
    return clippedText(text.trimmed().isEmpty() ? QString() : text, {.size = 8.5, .color = color, .align = align},
                       lines);
}

// The minimum height keeps a row's size even when its cells are empty; longer content can make it
// taller.
Node cell(Node child, double minHeight, const QColor& fill = QColor())
{
    return box(std::move(child), {.padding = {4, 5, 4, 5}, .fill = fill, .minHeight = minHeight});
}

// A missing site id skips the request. Any failure is logged and answered with an empty name, so
// the information table prints a blank there and the PDF is still made.
QString siteNameOf(const std::optional<QString>& siteId)
{
    if (!siteId || siteId->isEmpty())
        return {};
    try {
        return Backend::client()
            .from(QStringLiteral("sites"))
            .select(QStringLiteral("name"))
            .eq(QStringLiteral("id"), *siteId)
            .single()
            .value(QStringLiteral("name"))
            .toString();
    } catch (...) {
        qDebug().noquote() << QStringLiteral("HeatIndexPdf 현장명 조회 실패: ") + errorText(std::current_exception());
        return {};
    }
}

// Each row holds two label and value pairs: the labels have a fixed width and the two value
// columns share the rest equally.
Node infoTable(const HeatIndexLog& log, const QString& siteName)
{
    Table t;
    t.columns = {Col::fixed(70), Col::flex(1), Col::fixed(70), Col::flex(1)};
    t.grid = Border::all(kGrid);
    const auto label = [](const QString& s) { return cell(cellText(s, true), 24, headerFill); };
    const auto value = [](const QString& s) { return cell(cutCellText(s, 3), 24); };
    t.rows.append({{label(QStringLiteral("현장명")), value(siteName), label(QStringLiteral("작성일")),
                    value(log.logDate ? log.logDate->toString(QStringLiteral("yyyy-MM-dd")) : QString())},
                   24});
    t.rows.append({{label(QStringLiteral("측정인")), value(log.measurer.value_or(QString())),
                    label(QStringLiteral("날씨")), value(log.weather.value_or(QString()))},
                   24});
    return table(t);
}

// `signatures` is keyed by position in `rounds`, from 0, so both must come from the same list in
// the same order. The header titles, the column widths and the cells of a row are three parallel
// lists of nine; adding a column means changing all of them.
Node measureTable(const QList<HeatIndexMeasurement>& rounds, const QHash<int, QByteArray>& signatures)
{
    Table t;
    // The fixed columns take 282 units in total. What is left of the page width is split 2 to 2.2
    // between the place and the action, the two columns with the longest text.
    t.columns = {Col::fixed(26), Col::fixed(50), Col::flex(2),   Col::fixed(34), Col::fixed(34),
                 Col::fixed(44), Col::fixed(38), Col::flex(2.2), Col::fixed(56)};
    t.grid = Border::all(kGrid);
    t.headerRows = 1;
    TableRow header;
    // The titles are narrow literals holding Korean text, so they are decoded explicitly as UTF-8.
    for (const char* title : {"회차", "측정시각", "측정장소", "온도", "습도", "체감온도", "단계", "조치·비고", "확인"})
        header.cells.append(cell(cellText(QString::fromUtf8(title), true), 22, headerFill));
    header.minHeight = 22;
    t.rows.append(header);
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    for (int i = 0; i < rounds.size(); ++i) {
        const HeatIndexMeasurement& m = rounds.at(i);
        const LevelStyle level = levelStyle(m.level);
        // The round's own action wins. One that is missing or only spaces is replaced by the
        // standard text for the level, so a "warning" round left blank still prints what that
        // level calls for.
        const QString action =
            m.action && !m.action->trimmed().isEmpty() ? *m.action : HeatIndexPdf::actionForLevel(m.level);
        // A round without a fetched signature gets an empty box, since leaving the cell out would
        // make the row one column short.
        const Node signature = signatures.contains(i) ? image(signatures.value(i), {.height = 26}) : emptyBox({});
        t.rows.append({{cell(cellText(QString::number(i + 1)), 26),
                        cell(cutCellText(HeatIndexPdf::timeText(i, m.measuredAt), 2), 26),
                        cell(cutCellText(m.location.value_or(QString()), 3, Qt::black, left), 26),
                        cell(cellText(HeatIndexPdf::fixed(m.temperature, 1)), 26),
                        cell(cellText(HeatIndexPdf::fixed(m.humidity, 0)), 26),
                        cell(cellText(HeatIndexPdf::fixed(m.feelsLike, 1)), 26),
                        cell(cutCellText(m.level.value_or(QString()), 2, level.ink), 26, level.fill),
                        cell(cellText(action, false, Qt::black, left), 26), cell(signature, 26)},
                       26});
    }
    return table(t);
}

// This text is fixed and drives nothing: a round's printed level and colour come from its stored
// level, not from these temperature bands. Changing the bands here does not change how rounds are
// classed.
Node criteriaBox()
{
    QList<Node> lines{pdf::text(QStringLiteral("체감온도 단계 기준 및 폭염 조치"), {.size = 9.5, .bold = true}),
                      gap(5)};
    for (const QString& line :
         {QStringLiteral("· 관심(31℃ 미만) / 주의(31~33℃) / 경고(33~35℃) / 위험(35℃ 이상)"),
          QStringLiteral("· 31℃ 이상: 매시간 10~15분 규칙적 휴식, 충분한 수분 섭취"),
          QStringLiteral("· 33℃ 이상: 2시간마다 20분 이상 휴식, 무더위 시간대(14~17시) 옥외작업 단축·중지 검토"),
          QStringLiteral("· 35℃ 이상: 무더위 시간대 옥외작업 중지, 응급조치 체계 점검")}) {
        lines.append(pdf::text(line, {.size = 8.5}));
        lines.append(gap(3));
    }
    return box(column(lines), {.padding = Edges::all(8), .border = Border::all(kGrid)});
}

// The text is trimmed before the test, so a field holding only spaces also prints the "none"
// sentence.
Node etcActionsBox(const std::optional<QString>& etcActions)
{
    const QString body = etcActions.value_or(QString()).trimmed();
    return box(column({box(pdf::text(QStringLiteral("그 외 조치사항"), {.size = 11, .bold = true}),
                           {.padding = Edges::symmetric(8, 5), .fill = etcHeadingFill}),
                       emptyBox({.fill = Qt::black, .height = 1}),
                       box(pdf::text(body.isEmpty() ? QStringLiteral("그 외 조치사항 없음") : body, {.size = 10}),
                           {.padding = Edges::symmetric(8, 6), .minHeight = 60})}),
               {.border = Border::all(1.4)});
}

// The order of this list is the order on paper. With no rounds the measurement table consists of
// its header row alone, while the criteria and the other measures still print.
QList<Node> bodySection(const HeatIndexLog& log, const QString& siteName, const QList<HeatIndexMeasurement>& rounds,
                        const QHash<int, QByteArray>& signatures)
{
    return {fitText(PhotoSheetPdf::spacedTitle(QStringLiteral("체감온도측정일지")),
                    {.size = 20, .bold = true, .letterSpacing = 2, .align = Qt::AlignHCenter | Qt::AlignTop}),
            gap(6),
            pdf::text(HeatIndexPdf::legalBasis,
                      {.size = 8.5, .color = legalColor, .align = Qt::AlignHCenter | Qt::AlignTop}),
            gap(12),
            infoTable(log, siteName),
            gap(12),
            measureTable(rounds, signatures),
            gap(14),
            criteriaBox(),
            gap(14),
            etcActionsBox(log.etcActions)};
}

// Fetches signatures in turn and keys them by round position. An unsigned round, or an image that
// cannot be fetched, simply has no key: with three rounds and the second unsigned, the keys are 0
// and 2, and measureTable leaves the second row's cell empty.
QHash<int, QByteArray> signaturesOf(const QList<HeatIndexMeasurement>& rounds)
{
    QHash<int, QByteArray> signatures;
    for (int i = 0; i < rounds.size(); ++i) {
        const QString url = rounds.at(i).signatureUrl.value_or(QString());
        if (url.isEmpty())
            continue;
        if (const std::optional<QByteArray> bytes = fetchImage(url))
            signatures.insert(i, *bytes);
    }
    return signatures;
}

// A caption printed as it is: what stands after a leading "|" is printed whole.
PhotoSheetItem captured(const QString& url, const QString& caption)
{
    return {.fileUrl = url, .caption = QLatin1Char('|') + caption};
}

// The fallback keeps a self-check without a label from printing with an empty caption.
QString selfCheckCaption(const ChecklistRecord& record)
{
    const QString label = record.label();
    return label.isEmpty() ? QStringLiteral("자가점검표") : label;
}

// Round captures, the day's self-check captures, then the log's own photos, in that order.
QList<PhotoSheetItem> photoItems(const HeatIndexLog& log, const QList<HeatIndexMeasurement>& rounds)
{
    QList<PhotoSheetItem> items;
    for (int i = 0; i < rounds.size(); ++i) {
        const HeatIndexMeasurement& m = rounds.at(i);
        // Rounds without a capture are skipped but keep their number. If only the first and third
        // have one, the captions read "회차 1" and "회차 3", matching the rows of the measurement
        // table; the place follows after " · " when it is not blank.
        if (m.captureUrl.value_or(QString()).isEmpty())
            continue;
        QString caption = QStringLiteral("회차 %1").arg(i + 1);
        if (const QString place = m.location.value_or(QString()).trimmed(); !place.isEmpty())
            caption += QStringLiteral(" · ") + place;
        items.append(captured(*m.captureUrl, caption));
    }
    // The self-checks and the log's photos are read together.
    QList<PhotoSheetItem> selfChecks;
    QList<PhotoSheetItem> own;
    // Each task fills a list of its own and catches its own errors, so they share no data being
    // written and one failed read does not cost the other's photos. The lists are joined only
    // after both are done.
    runTogether({[&] {
                     // Self-checks are found by site and day, so a log lacking either has none to
                     // look up.
                     if (!log.siteId || !log.logDate)
                         return;
                     try {
                         UnreadableRows leftOut; // one self-check that cannot be read keeps the others printed
                         // The query only rules out null addresses; empty ones are dropped here so
                         // that no slot is made without an image.
                         for (const ChecklistRecord& record :
                              ChecklistService::listSelfCapturesForDate(*log.siteId, *log.logDate))
                             if (!record.captureUrl.value_or(QString()).isEmpty())
                                 selfChecks.append(captured(*record.captureUrl, selfCheckCaption(record)));
                     } catch (...) {
                         qDebug().noquote() << QStringLiteral("HeatIndexPdf 자가점검표 조회 실패: ")
                                                   + errorText(std::current_exception());
                     }
                 },
                 [&] {
                     // Photos are stored under the log's id, so a log without one has nothing to
                     // look up.
                     if (log.id.isEmpty())
                         return;
                     try {
                         own = PhotoSheetService::list(PhotoOwnerType::heatIndex, log.id);
                     } catch (...) {
                         qDebug().noquote()
                             << QStringLiteral("HeatIndexPdf 사진 조회 실패: ") + errorText(std::current_exception());
                     }
                 }});
    // Joining the lists here, not in the tasks, keeps the order fixed whichever read finishes
    // first.
    return items + selfChecks + own;
}

// Two columns by three rows put six photos on a page. The title is printed without the spacing the
// record section's title gets, and captions are limited to two lines so that a long place name
// cannot take over the photo's space.
PhotoSheetPdf::PageStyle photoPageStyle()
{
    PhotoSheetPdf::PageStyle style;
    style.spaceOutTitle = false;
    style.titleSize = 16;
    style.titleLetterSpacing = 0;
    style.gapBelowTitle = 10;
    style.captionSize = 9;
    style.captionMinHeight = 26;
    style.captionPadding = Edges::symmetric(6, 5);
    style.captionMaxLines = 2;
    style.photoPadding = 6;
    style.columns = 2;
    style.rows = 3;
    style.slotGap = 8;
    return style;
}
} // namespace

QByteArray HeatIndexPdf::buildBytes(const HeatIndexLog& log, const QList<HeatIndexMeasurement>& rounds)
{
    return buildBytes(log, rounds, {recordSection, photoSection});
}

QByteArray HeatIndexPdf::buildBytes(const HeatIndexLog& log, const QList<HeatIndexMeasurement>& rounds,
                                    const QSet<int>& sections)
{
    PdfDocument doc;
    doc.setTitle(QStringLiteral("체감온도 측정일지"));
    // The site's name and the photo rows are read together.
    QString siteName;
    QList<PhotoSheetItem> items;
    // The photo rows are read only when that section is wanted. Each task writes one variable, and
    // neither is used until runTogether returns.
    runTogether({[&] { siteName = siteNameOf(log.siteId); },
                 [&] {
                     if (sections.contains(photoSection))
                         items = photoItems(log, rounds);
                 }});
    // Signatures are downloaded only when the record is printed. This section is added first, so
    // the photo pages follow it whatever the order of the set.
    if (sections.contains(recordSection))
        doc.addFlow(bodySection(log, siteName, rounds, signaturesOf(rounds)), PageFormat::a4Portrait(28));
    if (sections.contains(photoSection))
        PhotoSheetPdf::addPhotoPages(doc, photoTitle, PhotoSheetPdf::downloadPhotos(items), true, photoPageStyle());
    // An empty set of sections reaches this point with no pages, and the notice page gives toPdf
    // something to print.
    if (doc.isEmpty())
        doc.addPage(pdf::text(QStringLiteral("출력할 내용이 없습니다"), {.size = 14, .align = Qt::AlignCenter}),
                    PageFormat::a4Portrait(28));
    return doc.toPdf();
}

// The name has no year: logs of 1 July in two different years get the same one, and saveToFile
// then replaces the earlier file in that folder.
QString HeatIndexPdf::fileName(const std::optional<QDate>& logDate)
{
    const QDate date = logDate.value_or(Clock::instance().today());
    return QStringLiteral("%1월 %2일 체감온도 측정일지.pdf").arg(date.month()).arg(date.day());
}

// The path is built with Qt's forward slashes and turned into the platform's form only for the
// answer, after the write has succeeded.
QString HeatIndexPdf::saveToFile(const QByteArray& pdf, const std::optional<QDate>& logDate)
{
    const QString path = pathInsideFolder(UserFolders::currentDownloads(), fileName(logDate));
    writeFileReplacing(path, pdf);
    return QDir::toNativeSeparators(path);
}

// A stored time is returned exactly as typed, spaces included; only a blank one is replaced. A
// blank time at index 1 gives "약 11시", while index 4 or a negative index gives an empty string
// instead of reading outside the list.
QString HeatIndexPdf::timeText(int index, const std::optional<QString>& measuredAt)
{
    if (measuredAt && !measuredAt->trimmed().isEmpty())
        return *measuredAt;
    static const QStringList usual{QStringLiteral("약 08시"), QStringLiteral("약 11시"), QStringLiteral("약 14시"),
                                   QStringLiteral("약 16시")};
    return index >= 0 && index < usual.size() ? usual.at(index) : QString();
}

// The names are the same ones levelStyle colours. Any other level, or none, has no standard
// action, so the cell stays blank unless the round has its own.
QString HeatIndexPdf::actionForLevel(const std::optional<QString>& level)
{
    const QString name = level.value_or(QString());
    if (name == HeatLevel::caution)
        return QStringLiteral("근로자 주의/온도전파");
    if (name == HeatLevel::warning)
        return QStringLiteral("근로자 그늘막 및 휴식시간 점검: 1시간 10분 이상 휴식");
    if (name == HeatLevel::danger)
        return QStringLiteral("옥외활동 금지 판단/조치, 근로자 상태 점검, 휴식시간 강제부여 등");
    return {};
}

QString HeatIndexPdf::fixed(const std::optional<double>& value, int decimals)
{
    if (!value)
        return {};
    // Rounding is done before formatting so that halves go away from zero. 31.25 with one decimal
    // becomes 312.5, then 313, then "31.3"; a humidity of 62.5 with none becomes "63". Formatting
    // then only writes out the digits.
    const double scale = std::pow(10.0, decimals);
    return QString::number(std::round(*value * scale) / scale, 'f', decimals);
}

} // namespace veltaro
