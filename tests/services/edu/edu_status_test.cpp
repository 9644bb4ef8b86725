/*
 * Checks how education logs and their attendees become monthly status rows, and how such rows
 * become a PDF. The first tests build logs with small helpers, run them through the aggregation
 * with one fixed site map, and compare the texts a reader would see. The PDF tests skip that step:
 * they fill rows by hand, render them, and read the text back from the written file. Their fixture
 * pins the clock and redirects downloads to a temporary folder before each test, because the
 * printed date and the saved path depend on both.
 */
#include "constants/edu/edu_legal_content.h"
#include "services/edu/edu_status.h"
#include "services/edu/edu_status_pdf.h"

#include "support/fake_system_services.h"
#include "support/pdf_tools.h"
#include "support/pinned_clock.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace veltaro {
namespace {

// A null argument leaves its field as EducationLog constructs it, while an empty string is stored,
// so a log with no kind and one with an empty kind can both be built. The id doubles as the key
// under which a case lists the log's attendees.
EducationLog log(const char* id, const char* kind, std::optional<QDate> date, const char* hours,
                 const char* content = nullptr, const char* company = nullptr)
{
    EducationLog l;
    l.id = QString::fromLatin1(id);
    l.siteId = QStringLiteral("s1");
    if (kind)
        l.eduCategory = QString::fromLatin1(kind);
    l.logDate = date;
    if (hours)
        l.eduHours = QString::fromUtf8(hours);
    if (content)
        l.sessionContent = QString::fromUtf8(content);
    if (company)
        l.companyName = QString::fromUtf8(company);
    return l;
}

// A null name leaves workerName untouched, which is how the (이름없음) row is provoked.
WorkerProfile attendee(const char* name, const char* company = nullptr)
{
    WorkerProfile p;
    if (name)
        p.workerName = QString::fromUtf8(name);
    if (company)
        p.companyName = QString::fromUtf8(company);
    return p;
}

// A registered worker: the profile says who the person is.
WorkerProfile person(const char* name, const char* company, const char* residentNo,
                     std::optional<QDate> birthDate = std::nullopt)
{
    WorkerProfile p = attendee(name, company);
    if (residentNo)
        p.residentNo = QString::fromLatin1(residentNo);
    // With neither a registration number nor a birth date, two profiles of the same name and
    // company cannot be told apart, and their attendance is summed into one row.
    p.birthDate = birthDate;
    return p;
}

const QDate kDay(2025, 3, 10);
// The key must equal the siteId that log() sets, or the site check on the aggregated rows fails.
const QHash<QString, QString> kSites{{QStringLiteral("s1"), QStringLiteral("한빛 현장")}};

// Takes the logs first so that people can be left out. The map goes from log id to attendees, and
// leaving it out means that no log has any.
QList<EduStatusRow> aggregate(const QList<EducationLog>& logs, const QHash<QString, QList<WorkerProfile>>& people = {})
{
    return EduStatus::aggregate(people, logs, kSites);
}

} // namespace

TEST(EduStatusRowText, MinutesAndWhatRemains)
{
    // Zero and negative minutes both read "0", and a part that is zero is dropped: 45 shows no
    // hours and 60 no minutes, while 210 is 3 × 60 + 30 and shows both.
    const QList<std::pair<int, QString>> times{{0, "0"},      {-5, "0"},      {45, "45분"},
                                               {60, "1시간"}, {480, "8시간"}, {210, "3시간 30분"}};
    for (const auto& [minutes, text] : times)
        EXPECT_EQ(EduStatusRow::fmt(minutes), text) << minutes;
    EduStatusRow row;
    // A row without legal minutes has nothing to measure against, so it shows a dash rather than
    // the fulfilled text.
    EXPECT_EQ(row.remainingText(), QStringLiteral("-"));
    // 720 − 480 leaves 240 minutes, shown as 4 hours and still owed. Reaching exactly 720 already
    // counts as met.
    row.legalMinutes = 720;
    row.completedMinutes = 480;
    EXPECT_EQ(row.remainingText(), QStringLiteral("4시간"));
    EXPECT_EQ(row.standing(), EduStatusRow::Standing::owed);
    row.completedMinutes = 720;
    EXPECT_EQ(row.remainingText(), QStringLiteral("충족"));
    EXPECT_EQ(row.standing(), EduStatusRow::Standing::met);
}

TEST(EduStatus, OnlyDescribedAndDatedLogsOfTheMonthCount)
{
    // log() has no parameter for the contents list, so it is set afterwards. The list alone,
    // without a kind, is enough for a log to count.
    EducationLog contentsOnly = log("c", nullptr, kDay, nullptr);
    contentsOnly.contents = {QStringLiteral("법령")};
    // Each rejected log misses in one respect: no description, an empty kind, no date, the first
    // day after the month, or the right month and day in another year.
    const QList<EducationLog> all{
        log("kind", "hire", kDay, nullptr),
        contentsOnly,
        log("draft", nullptr, kDay, nullptr),
        log("empty kind", "", kDay, nullptr),
        log("undated", "hire", std::nullopt, nullptr),
        log("april", "hire", QDate(2025, 4, 1), nullptr),
        log("last year", "hire", QDate(2024, 3, 10), nullptr),
    };
    QStringList kept;
    for (const EducationLog& l : EduStatus::ofMonth(all, QDate(2025, 3, 1)))
        kept << l.id;
    // The kept logs stay in the order of the input.
    EXPECT_EQ(kept, (QStringList{QStringLiteral("kind"), QStringLiteral("c")}));
}

TEST(EduStatus, AggregatesByWorkerCompanyAndKind)
{
    struct Case {
        const char* what;
        QList<EducationLog> logs;
        // Attendees by log id. A log without an entry here has none and yields the unassigned row.
        QHash<QString, QList<WorkerProfile>> people;
        // kind label, name, company, dates, contents, completed, legal label, remaining, unknown
        QList<QStringList> rows;
    };
    // Rows are compared in order, and that order is not the order of the logs: in the hours case
    // "stw" is the first log but the last row. In the two-log hire case 09:00 to 12:00 gives 3
    // hours and 13:00 to 18:00 gives 5, so the sum of 8 meets the 8 owed, and the dates ascend
    // although the later log comes first. In the supervisor row 45 minutes against 16 hours leave
    // 15 hours 15 minutes. A time that yields no duration counts as 0 and sets the unknown flag.
    const QList<Case> cases{
        {"no attendees: one unassigned row with the log's company",
         {log("a", "change", kDay, "09:00 ~ 11:00", nullptr, "한빛건설")},
         {},
         {{"작업내용 변경 시 교육", "(미배정)", "한빛건설", "2025-03-10", "", "2시간", "2시간", "충족", "0"}}},
        {"no name, no company: (이름없음) with the log's company",
         {log("a", "hire", kDay, "09:00 ~ 10:00", nullptr, "로그업체")},
         {{"a", {attendee(nullptr), attendee("김", "자기업체")}}},
         {{"채용 시 교육", "(이름없음)", "로그업체", "2025-03-10", "", "1시간", "8시간", "7시간", "0"},
          {"채용 시 교육", "김", "자기업체", "2025-03-10", "", "1시간", "8시간", "7시간", "0"}}},
        {"two hire logs of one worker: one row, both dates, summed",
         {log("b", "hire", QDate(2025, 3, 20), "13:00 ~ 18:00", "보호구"),
          log("a", "cb_general", kDay, "09:00 ~ 12:00", "보호구")},
         {{"a", {attendee("김", "갑")}}, {"b", {attendee("김", "갑")}}},
         {{"채용 시 교육", "김", "갑", "2025-03-10\n2025-03-20", "보호구", "8시간", "8시간", "충족", "0"}}},
        {"the same name under two companies: two rows",
         {log("a", "hire", kDay, "09:00 ~ 10:00")},
         {{"a", {attendee("김", "갑"), attendee("김", "을")}}},
         {{"채용 시 교육", "김", "갑", "2025-03-10", "", "1시간", "8시간", "7시간", "0"},
          {"채용 시 교육", "김", "을", "2025-03-10", "", "1시간", "8시간", "7시간", "0"}}},
        {"regular worker: half-year label, 4 hours owed",
         {log("a", "regular_worker", kDay, "09:00 ~ 17:00")},
         {{"a", {attendee("박")}}},
         {{"정기교육 (근로자)", "박", "", "2025-03-10", "", "8시간", "12시간/반기", "4시간", "0"}}},
        {"hours: 3.5 hours, 45 minutes, none, end equal to start, free text",
         {log("a", "stw", kDay, "09:00 ~ 12:30"), log("b", "supervisor", kDay, "10:00 ~ 10:45"),
          log("c", "change", kDay, "10:00 ~ 10:00"), log("d", "regular_manager", kDay, "오전 중")},
         {{"a", {attendee("가")}}, {"b", {attendee("나")}}, {"c", {attendee("다")}}, {"d", {attendee("라")}}},
         {{"관리감독자 교육", "나", "", "2025-03-10", "", "45분", "16시간/연", "15시간 15분", "0"},
          {"작업내용 변경 시 교육", "다", "", "2025-03-10", "", "0", "2시간", "2시간", "1"},
          {"정기교육 (관리자)", "라", "", "2025-03-10", "", "0", "16시간/연", "16시간", "1"},
          {"특수형태근로종사자 교육", "가", "", "2025-03-10", "", "3시간 30분", "2시간", "충족", "0"}}},
        {"special works 1 and 2 (a known and an unknown number): two rows",
         {log("a", "special", kDay, "09:00 ~ 17:00"), log("b", "special", kDay, "09:00 ~ 17:00")},
         {{"a", {attendee("김")}}, {"b", {attendee("김")}}},
         {}},
        {"an unknown kind: undecided label and no legal time",
         {log("a", "mystery", kDay, "09:00 ~ 10:00")},
         {{"a", {attendee("김")}}},
         {{"(교육종류 미정)", "김", "", "2025-03-10", "", "1시간", "-", "-", "0"}}},
        {"namesakes of one company in one course: two people, two rows",
         {log("a", "change", kDay, "09:00 ~ 12:00")},
         {{"a", {person("김민수", "갑", "850101-1234567"), person("김민수", "갑", "920505-1111111")}}},
         {{"작업내용 변경 시 교육", "김민수", "갑", "2025-03-10", "", "3시간", "2시간", "충족", "0"},
          {"작업내용 변경 시 교육", "김민수", "갑", "2025-03-10", "", "3시간", "2시간", "충족", "0"}}},
        {"one worker's copies in two logs (the same registration): one row, summed",
         {log("a", "hire", kDay, "09:00 ~ 12:00"), log("b", "hire", QDate(2025, 3, 11), "09:00 ~ 11:00")},
         {{"a", {person("김민수", "갑", "850101-1234567")}}, {"b", {person("김민수", "갑", "8501011234567")}}},
         {{"채용 시 교육", "김민수", "갑", "2025-03-10\n2025-03-11", "", "5시간", "8시간", "3시간", "0"}}},
        {"namesakes told apart by birth date and phone",
         {log("a", "hire", kDay, "09:00 ~ 10:00")},
         {{"a", {person("이", "갑", nullptr, QDate(1980, 1, 1)), person("이", "갑", nullptr, QDate(1990, 1, 1))}}},
         {{"채용 시 교육", "이", "갑", "2025-03-10", "", "1시간", "8시간", "7시간", "0"},
          {"채용 시 교육", "이", "갑", "2025-03-10", "", "1시간", "8시간", "7시간", "0"}}},
        {"the same contents in two logs listed once, in the order met",
         {log("a", "hire", kDay, "09:00 ~ 10:00", " 안전수칙 "), log("b", "hire", kDay, "11:00 ~ 12:00", "장비"),
          log("c", "hire", QDate(2025, 3, 2), "13:00 ~ 14:00", "안전수칙")},
         {{"a", {attendee("김")}}, {"b", {attendee("김")}}, {"c", {attendee("김")}}},
         {{"채용 시 교육", "김", "", "2025-03-02\n2025-03-10", "안전수칙\n장비", "3시간", "8시간", "5시간", "0"}}},
    };
    for (const Case& c : cases) {
        // The table is const and log() takes no work number, so the special case needs a copy to
        // edit.
        QList<EducationLog> logs = c.logs;
        // The wording of the case selects this branch. If its text no longer began with "special",
        // the numbers would stay unset and the rows would be compared with the empty list in the
        // table.
        if (QByteArray(c.what).startsWith("special")) {
            logs[0].specialWorkNo = 1;
            logs[1].specialWorkNo = 99;
        }
        const QList<EduStatusRow> rows = aggregate(logs, c.people);
        if (QByteArray(c.what).startsWith("special")) {
            // The at() calls below need both rows. A failure here leaves the whole test, so later
            // cases do not run.
            ASSERT_EQ(rows.size(), 2) << c.what;
            EXPECT_EQ(rows.at(0).kindLabel, QStringLiteral("특별교육(제1호 %1)").arg(EduContentStd1::specialName(1)));
            // The expected label above is built from the same function, so an empty name would
            // match itself. This check rules that out.
            EXPECT_FALSE(EduContentStd1::specialName(1).isEmpty());
            // Number 99 has no name to show, so the label ends after the number.
            EXPECT_EQ(rows.at(1).kindLabel, QStringLiteral("특별교육(제99호)"));
            EXPECT_EQ(rows.at(0).legalLabel, QStringLiteral("16시간"));
            // The expected rows of this case are empty, and the general comparison below would
            // fail on them.
            continue;
        }
        QList<QStringList> got;
        // Each row is flattened to nine texts in the column order given at Case::rows. Comparing
        // whole lists also catches missing, extra and reordered rows.
        for (const EduStatusRow& r : rows)
            got.append({r.kindLabel, r.name, r.company, r.dates, r.contents, r.completedText(), r.legalLabel,
                        r.remainingText(), r.timeUnknown ? "1" : "0"});
        EXPECT_EQ(got, c.rows) << c.what;
        for (const EduStatusRow& r : rows)
            EXPECT_EQ(r.site, QStringLiteral("한빛 현장")) << c.what;
    }
}

TEST(EduStatus, TheSiteNameIsTheOneVisibleOrTheOneCarried)
{
    const QHash<QString, QString> names{{"s1", "가 현장"}, {"s2", "나 현장"}};
    EducationLog a = log("a", "hire", kDay, nullptr);
    EducationLog b = log("b", "hire", kDay, nullptr);
    EducationLog none = log("n", "hire", kDay, nullptr);
    // A log without a site must neither supply a name nor count as a second site.
    none.siteId.reset();
    b.siteId = QStringLiteral("s2");
    // The id passed in wins over the site the log carries: the log belongs to s1, yet the name of
    // s2 comes back.
    EXPECT_EQ(EduStatus::siteNameOf({"s2"}, {a}, names), QStringLiteral("나 현장"));
    // An id without a known name gives an empty text. There is no fall back to the logs once an id
    // was passed.
    EXPECT_EQ(EduStatus::siteNameOf({"gone"}, {a}, names), QString());
    // With no ids the logs decide, but only while they agree on one site. Two sites, whether
    // carried by logs or passed as ids, give no name, because one heading could not stand for
    // both.
    EXPECT_EQ(EduStatus::siteNameOf({}, {a, none}, names), QStringLiteral("가 현장"));
    EXPECT_EQ(EduStatus::siteNameOf({}, {a, b}, names), QString());
    EXPECT_EQ(EduStatus::siteNameOf({"s1", "s2"}, {}, names), QString());
}

class EduStatusPdfTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The printed date comes from this clock; the first PDF test expects 2025-04-02.
        test::pinClock(QDateTime(QDate(2025, 4, 2), QTime(10, 0)));
        fake->downloads = dir.path();
    }
    // The pinned clock is not owned by the fixture, so it has to be released here or it would
    // carry over into later tests of the same process.
    void TearDown() override { test::unpinClock(); }

    static EduStatusRow row(int i, bool unknown = false)
    {
        // Designated initializers must follow the declaration order of the fields. The index is
        // padded to two digits, so row 7 is 근로자07, and 180 of 480 minutes leaves every such row
        // owing time.
        EduStatusRow r{.kindLabel = QStringLiteral("채용 시 교육"),
                       .name = QStringLiteral("근로자%1").arg(i, 2, 10, QLatin1Char('0')),
                       .company = QStringLiteral("갑건설"),
                       .dates = QStringLiteral("2025-03-10"),
                       .site = QStringLiteral("한빛 현장"),
                       .contents = QStringLiteral("보호구 착용"),
                       .completedMinutes = 180,
                       .legalMinutes = 480,
                       .legalLabel = QStringLiteral("8시간"),
                       .timeUnknown = unknown};
        return r;
    }

    // Declared before the fakes, so it is destroyed after them and the download folder exists as
    // long as they point to it.
    test::TempDir dir;
    test::ScopedFakeSystemServices fake;
};

TEST_F(EduStatusPdfTest, ManyRowsRepeatTheHeaderAndKeepTheTitleOnTheFirstPage)
{
    QList<EduStatusRow> rows;
    // Sixty rows are meant to overflow one page; with a single page the loop below would prove
    // nothing about repeated headers.
    for (int i = 0; i < 60; ++i)
        rows.append(row(i));
    const QString path = test::writeTestPdf(
        QStringLiteral("status60.pdf"), EduStatusPdf::buildBytes(QDate(2025, 3, 1), rows, QStringLiteral("한빛 현장")));
    const int pages = test::pdfPageCount(path);
    ASSERT_GE(pages, 2);
    for (int p = 1; p <= pages; ++p) {
        const QString text = test::pdfText(path, p);
        EXPECT_TRUE(text.contains(QStringLiteral("교육종류"))) << p;
        EXPECT_TRUE(text.contains(QStringLiteral("(근로자·업체)"))) << p;
        // Comparing with p == 1 demands the title on the first page and its absence on the others
        // in one check.
        EXPECT_EQ(text.contains(QStringLiteral("2025년 3월 교육현황")), p == 1) << p;
    }
    const QString first = test::pdfText(path, 1);
    EXPECT_TRUE(first.contains(QStringLiteral("현장: 한빛 현장")));
    EXPECT_TRUE(first.contains(QStringLiteral("출력일: 2025-04-02")));
    // The last row has index 59, so finding it shows that the page breaks did not cut off the end.
    EXPECT_TRUE(test::pdfText(path).contains(QStringLiteral("근로자59")));
    // Width and height are the tokens at 0 and 2, with a separator between them. In points, 297 mm
    // is 297 / 25.4 × 72 = 841.89, and 210 mm is 595.28.
    const QStringList size = test::pdfInfoField(path, QStringLiteral("Page size")).split(QLatin1Char(' '));
    ASSERT_GE(size.size(), 3);
    EXPECT_NEAR(size.at(0).toDouble(), 841.89, 0.5) << "A4 landscape";
    EXPECT_NEAR(size.at(2).toDouble(), 595.28, 0.5);
}

TEST_F(EduStatusPdfTest, UnknownTimesEmptySitesAndLongContents)
{
    EduStatusRow unknown = row(1, true);
    // Mirrors what the aggregation yields for an unreadable time: zero minutes together with the
    // flag.
    unknown.completedMinutes = 0;
    // The closing word occurs nowhere else, so finding it in the output proves that the long cell
    // was printed to its end.
    unknown.contents = QStringList(30, QStringLiteral("끝까지 인쇄되는 교육내용")).join(QLatin1Char(' '))
                       + QStringLiteral(" 마지막말");
    const QString path = test::writeTestPdf(QStringLiteral("status_unknown.pdf"),
                                            EduStatusPdf::buildBytes(QDate(2025, 3, 1), {unknown}, QString()));
    const QString text = test::pdfText(path);
    EXPECT_FALSE(text.contains(QStringLiteral("현장:")));
    EXPECT_TRUE(text.contains(QStringLiteral("0 (시간 미상)")));
    EXPECT_TRUE(text.contains(QStringLiteral("마지막말")));
    EXPECT_TRUE(text.contains(QStringLiteral("※ 정기교육 법정시간은 반기/연 기준입니다.")));
    EXPECT_TRUE(text.contains(QStringLiteral("형식이 아니어서 이수시간에 0으로 집계된 건입니다.")));

    // An empty month still gives a readable PDF, with a notice in place of rows and without the
    // note on unknown times.
    const QString empty = test::pdfText(test::writeTestPdf(QStringLiteral("status_empty.pdf"),
                                                           EduStatusPdf::buildBytes(QDate(2025, 3, 1), {}, QString())));
    EXPECT_TRUE(empty.contains(QStringLiteral("해당 월 교육 실시 내역이 없습니다.")));
    EXPECT_FALSE(empty.contains(QStringLiteral("시간 미상")));
}

TEST_F(EduStatusPdfTest, TheDownloadReplacesTheMonthsFile)
{
    EXPECT_EQ(EduStatusPdf::fileName(QDate(2025, 3, 1)), QStringLiteral("2025-03 교육현황.pdf"));
    const QString first = EduStatusPdf::saveToFile(QDate(2025, 3, 1), {row(1)}, QString());
    EXPECT_EQ(first, QDir(dir.path()).filePath(QStringLiteral("2025-03 교육현황.pdf")));
    // Measured now, because the second save writes to the same path.
    const qint64 oneRow = QFileInfo(first).size();
    QList<EduStatusRow> many;
    for (int i = 0; i < 40; ++i)
        many.append(row(i));
    EXPECT_EQ(EduStatusPdf::saveToFile(QDate(2025, 3, 1), many, QString()), first);
    // One file in the folder means the second download took the place of the first instead of
    // getting a numbered name beside it. The size and the last worker's name then show that the
    // new content is really there.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
    EXPECT_GT(QFileInfo(first).size(), oneRow);
    EXPECT_TRUE(test::pdfText(first).contains(QStringLiteral("근로자39")));
}

} // namespace veltaro
