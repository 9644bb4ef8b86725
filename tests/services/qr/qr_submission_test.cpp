/*
 * Follows QR form submissions from the stored row to the printed PDF: how a month is cut, who may
 * set the arrival time, how loosely a row is read, and where size limits hold. Storage tests
 * insert rows with submit, then read them back through QrSubmissionService or straight from the
 * table; the PDF tests build a QrSubmission from a map and inspect the text, pages and pixels that
 * come out. The fixture sets the Seoul time zone and a start time of 09:00 on 5 March 2025, on
 * which the expected dates and file names depend.
 */
#include "models/qr/qr_submission.h"
#include "platform/backend/backend_errors.h"
#include "platform/clock/clock.h"
#include "platform/http/http_types.h"
#include "services/kit/row_writes.h"
#include "services/qr/qr_grid_service.h"
#include "services/qr/qr_submission_pdf.h"
#include "services/qr/qr_submission_service.h"
#include "support/pdf_tools.h"
#include "support/sample_sites.h"
#include "support/seoul_time.h"
#include "support/stored_rows.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>

#include <functional>

namespace veltaro {
namespace {

// One entry of a payload's answers array. The group is fixed and the note empty, so a test varies
// just the number, the result and the item text.
QJsonObject answer(int no, const QString& result, const QString& text = QStringLiteral("안전난간 설치"))
{
    return {{"no", no}, {"group", "작업발판"}, {"text", text}, {"result", result}, {"note", ""}};
}

// Member order matters. The zone is set first, so the 09:00 given to sample is read as Seoul time,
// and the site is added last, through a static call that needs the backend sample holds.
class QrSubmissionTest : public ::testing::Test {
protected:
    test::SeoulTime zone;
    test::SampleSites sample{QDateTime(QDate(2025, 3, 5), QTime(9, 0))};
    test::SiteRef site = test::SampleSites::addSite(QStringLiteral("한빛 현장"));

    // Inserts a scaffold checklist for the fixture's site and returns its id. The insert runs as
    // whoever is signed in at that moment, which the stamping test uses to compare roles.
    QString submit(const QJsonObject& values)
    {
        QJsonObject row{{"site_id", site.id},
                        {"qr_type", "common"},
                        {"form_key", "scaffold"},
                        {"form_title", "비계 및 작업발판 점검표"},
                        {"writer_name", "김근로"}};
        // Inserting an existing key replaces its value, so {"qr_type", "attach"} overrides
        // "common", while a new key such as created_at is added to the defaults.
        for (auto it = values.begin(); it != values.end(); ++it)
            row.insert(it.key(), it.value());
        return test::insertRow("qr_submissions", row);
    }
    // Keeps the order the service returned, so a comparison checks the sorting as well as which
    // rows are present.
    QStringList listed(const QDate& month, const QString& board = "common")
    {
        QStringList ids;
        for (const QrSubmission& s : QrSubmissionService::list(month, board, site.id))
            ids << s.id;
        return ids;
    }
};

TEST_F(QrSubmissionTest, AMonthRunsFromLocalMidnight)
{
    const QString early = submit({{"created_at", "2025-02-28T15:30:00Z"}}); // 00:30 on 1 March in Seoul
    // 14:59 UTC is 23:59 on 31 March in Seoul, the last minute of the month. One minute later,
    // 15:00 UTC, is already 1 April there.
    const QString later = submit({{"created_at", "2025-03-31T14:59:00Z"}});
    const QString april = submit({{"created_at", "2025-03-31T15:00:00Z"}});
    // This row, the deleted one and the other site's row all fall inside March, so each can be
    // missing from the list for one reason alone: its board, its deletion or its site.
    const QString attach = submit({{"created_at", "2025-03-10T00:00:00Z"}, {"qr_type", "attach"}});
    const QString gone = submit({{"created_at", "2025-03-11T00:00:00Z"}});
    QrSubmissionService::softDelete(gone);
    const test::SiteRef other = test::SampleSites::addSite(QStringLiteral("다른 현장"));
    test::insertRow("qr_submissions",
                    {{"site_id", other.id}, {"qr_type", "common"}, {"created_at", "2025-03-12T00:00:00Z"}});

    // The newest comes first, and a day in mid-month selects the whole month.
    EXPECT_EQ(listed(QDate(2025, 3, 17)), (QStringList{later, early}));
    // The early row is dated 28 February in UTC, so a month cut at UTC midnight would list it
    // here.
    EXPECT_EQ(listed(QDate(2025, 2, 1)), QStringList{});
    EXPECT_EQ(listed(QDate(2025, 4, 1)), QStringList{april});
    EXPECT_EQ(listed(QDate(2025, 3, 1), "attach"), QStringList{attach});
    // An id that matches no row must raise an error instead of passing as a deletion that did
    // nothing.
    EXPECT_THROW(QrSubmissionService::softDelete(QStringLiteral("00000000-0000-4000-8000-000000000000")),
                 std::runtime_error);
}

// When a submission arrived is the server's to say: a worker's or a manager's own
// created_at is replaced at the insert and kept on an update. The administrator may set it.
TEST_F(QrSubmissionTest, TheServerStampsWhenASubmissionArrived)
{
    // Taken before the first insert, so it is a lower bound for both server stamps below.
    const QDateTime start = Clock::instance().now();
    const QString planted = QStringLiteral("2020-01-01T00:00:00Z");
    sample.backend.signInAsNewUser(QStringLiteral("worker@site.test"), QStringLiteral("김근로"),
                                   QStringLiteral("worker"), site.id);
    const QString byWorker = submit({{"created_at", planted}});
    sample.addManager(QStringLiteral("mgr@site.test"), QStringLiteral("김현장"), site.id);
    sample.backend.signIn(QStringLiteral("mgr@site.test"));
    const QString byManager = submit({{"created_at", planted}});
    // The manager tries once more through an update; the stamp from the insert has to survive it.
    test::updateRows("qr_submissions", "id", byManager, {{"created_at", planted}});
    for (const QString& id : {byWorker, byManager}) {
        const QJsonObject row = test::rowWhere("qr_submissions", "id", id, "created_at");
        const QDateTime stored = QDateTime::fromString(row.value("created_at").toString(), Qt::ISODateWithMs);
        // The stamp is taken while the test runs, so it is checked against a 60-second window. The
        // planted 2020 value would fail the lower bound.
        EXPECT_GE(stored, start) << row.value("created_at").toString().toStdString();
        EXPECT_LT(stored, start.addSecs(60)) << row.value("created_at").toString().toStdString();
    }
    sample.signInAdmin();
    const QString byAdmin = submit({{"created_at", planted}});
    EXPECT_EQ(QDateTime::fromString(
                  test::rowWhere("qr_submissions", "id", byAdmin, "created_at").value("created_at").toString(),
                  Qt::ISODateWithMs),
              QDateTime::fromString(planted, Qt::ISODate));
}

// A deletion is stamped with the moment in UTC, whatever the machine's zone (here Seoul).
TEST_F(QrSubmissionTest, DeletionsAreStampedInUtc)
{
    QrGridItem card;
    card.siteId = site.id;
    card.title = QStringLiteral("동절기 안전수칙 안내");
    // Both rows are created while this table is initialised, before either deletion, so the loop
    // times nothing but the deletion itself.
    const struct {
        const char* table;
        QString id;
        std::function<void(const QString&)> softDelete;
    } cases[] = {{"qr_submissions", submit({}), &QrSubmissionService::softDelete},
                 {"qr_grid_items", QrGridService::add(card), &QrGridService::softDelete}};
    for (const auto& c : cases) {
        const QDateTime before = Clock::instance().now();
        c.softDelete(c.id);
        const QString text = test::rowWhere(c.table, "id", c.id, "deleted_at").value("deleted_at").toString();
        const QDateTime stored = QDateTime::fromString(text, Qt::ISODateWithMs);
        EXPECT_GE(stored, before) << c.table << " " << text.toStdString();
        // Seoul is nine hours ahead of UTC, so local wall time stored as if it were UTC would lie
        // nine hours in the future and break this upper bound.
        EXPECT_LT(stored, before.addSecs(60)) << c.table << " " << text.toStdString();
    }
}

TEST_F(QrSubmissionTest, RowsReadLeniently)
{
    // A null payload and an absent created_at both read as having no value, without an exception.
    const QrSubmission plain = QrSubmission::fromMap({{"id", "1"}, {"payload", QJsonValue::Null}});
    EXPECT_TRUE(plain.payload.isEmpty());
    EXPECT_TRUE(plain.answers().isEmpty());
    EXPECT_EQ(plain.payloadText("content"), std::nullopt);
    EXPECT_EQ(plain.createdAt, std::nullopt);

    // The bare string among the answers is dropped and the objects around it keep their order, so
    // the second answer is the "불량" one. A created_at that is no date reads as absent.
    const QrSubmission mixed = QrSubmission::fromMap(
        {{"id", "2"},
         {"payload", QJsonObject{{"answers", QJsonArray{answer(1, "양호"), "글", answer(2, "불량")}}}},
         {"created_at", "어제"}});
    ASSERT_EQ(mixed.answers().size(), 2);
    EXPECT_EQ(mixed.answers().at(1).value("result").toString(), "불량");
    EXPECT_EQ(mixed.createdAt, std::nullopt);
    // Leniency ends at a column of the wrong type: a number where the site id should be text is an
    // error.
    EXPECT_THROW(QrSubmission::fromMap({{"id", "3"}, {"site_id", 5}}), std::exception);

    // Three form keys have a label of their own and are not checklists. A machine name such as
    // "excavator", or no key at all, reads as a checklist.
    const struct {
        QJsonValue key;
        const char* label;
        bool checklist;
    } kinds[] = {{"hazard_register", "위험요인", false},
                 {"improvement_register", "개선대책", false},
                 {"suggestion", "건의", false},
                 {"excavator", "점검표", true},
                 {QJsonValue::Null, "점검표", true}};
    for (const auto& k : kinds) {
        const QrSubmission s = QrSubmission::fromMap({{"id", "k"}, {"form_key", k.key}});
        EXPECT_EQ(s.kindLabel(), QString::fromUtf8(k.label));
        EXPECT_EQ(s.isChecklist(), k.checklist);
    }
}

TEST_F(QrSubmissionTest, PdfOfAChecklist)
{
    // Forty answers are enough to run onto a second page. The first is exactly "불량", and the
    // second differs from it by one trailing blank.
    QJsonArray many;
    for (int i = 1; i <= 40; ++i)
        many.append(answer(i, i == 1 ? "불량" : i == 2 ? "불량 " : "양호", QStringLiteral("항목 %1").arg(i)));
    const QrSubmission s = QrSubmission::fromMap({{"id", "1"},
                                                  {"form_title", "비계/작업발판 점검표"},
                                                  {"writer_name", "  김근로 "},
                                                  {"created_at", "2025-03-06T23:30:00Z"},
                                                  {"payload", QJsonObject{{"answers", many}}}});
    // 23:30 UTC on 6 March is 08:30 on 7 March in Seoul. The slash in the title is dropped, as it
    // would split a path, and the blanks around the writer's name are trimmed.
    EXPECT_EQ(QrSubmissionPdf::fileName(s), "3월 7일 비계작업발판 점검표(김근로).pdf");
    EXPECT_EQ(QrSubmissionPdf::timeText(s), "2025-03-07 08:30");
    const QString path = test::writeTestPdf("qr_submission.pdf", QrSubmissionPdf::buildBytes(s, "한빛 현장"));
    ASSERT_EQ(test::pdfPageCount(path), 2);
    const QString first = test::pdfText(path, 1);
    EXPECT_TRUE(first.contains("2025-03-07 08:30"));
    EXPECT_TRUE(first.contains("한빛 현장"));
    EXPECT_TRUE(first.contains("점검표"));
    // The column headings are repeated at the top of the second page.
    EXPECT_TRUE(test::pdfText(path, 2).trimmed().startsWith("번호")) << test::pdfText(path, 2).left(80).toStdString();
    EXPECT_TRUE(test::pdfText(path, 2).contains("( 서명 )"));

    // "불량" exactly is red; "불량 " and "양호" are not.
    const QImage page = test::pdfPageImage(path, 1, 96);
    // Counts clearly red pixels. White paper fails on green and blue, and black text fails on red,
    // so neither adds to the sum.
    int red = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            red += c.red() > 180 && c.green() < 120 && c.blue() < 120;
        }
    EXPECT_GT(red, 10);
    // The counterpart page has no answer that is exactly "불량". A count of zero shows that nothing
    // else on the form is red, so the red on the first page came from the result.
    QJsonArray fine{answer(1, "불량 "), answer(2, "양호")};
    const QString calm =
        test::writeTestPdf("qr_submission_calm.pdf",
                           QrSubmissionPdf::buildBytes(
                               QrSubmission::fromMap({{"id", "2"}, {"payload", QJsonObject{{"answers", fine}}}}), ""));
    const QImage calmPage = test::pdfPageImage(calm, 1, 96);
    int calmRed = 0;
    for (int y = 0; y < calmPage.height(); ++y)
        for (int x = 0; x < calmPage.width(); ++x) {
            const QColor c = calmPage.pixelColor(x, y);
            calmRed += c.red() > 180 && c.green() < 120 && c.blue() < 120;
        }
    EXPECT_EQ(calmRed, 0);
}

TEST_F(QrSubmissionTest, PdfWithoutAnswersNamesAndSaving)
{
    // No signature URL, or one that answers HTML, prints the mark alone.
    const QrSubmission empty =
        QrSubmission::fromMap({{"id", "1"}, {"writer_name", "   "}, {"signature_url", "http://127.0.0.1:9/sign.png"}});
    // Without answers the form keeps its column headings and signature mark, with a sentence in
    // place of the items.
    const QString path = test::writeTestPdf("qr_submission_empty.pdf", QrSubmissionPdf::buildBytes(empty, "현장"));
    const QString text = test::pdfText(path);
    EXPECT_TRUE(text.contains("점검 항목이 없습니다."));
    EXPECT_TRUE(text.contains("번호"));
    EXPECT_TRUE(text.contains("( 서명 )"));
    // The date comes from the test clock, the title falls back to "점검표", and a writer name of
    // blanks leaves out the parentheses.
    EXPECT_EQ(QrSubmissionPdf::fileName(empty), "3월 5일 점검표.pdf"); // today, without a time

    test::TempDir dir;
    // The site is not part of the file name, so the second save meets the same path. It replaces
    // the first file instead of adding a numbered copy, and the text read back is that of the
    // second site.
    const QString saved = QrSubmissionPdf::saveToFile(empty, "현장", dir.path());
    const QString again = QrSubmissionPdf::saveToFile(empty, "다른 현장", dir.path());
    EXPECT_EQ(saved, again);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
    EXPECT_TRUE(test::pdfText(again).contains("다른 현장"));
}

} // namespace
} // namespace veltaro

namespace veltaro {
namespace {

TEST_F(QrSubmissionTest, ASubmissionHasASizeAndTheListReadsNoPayloads)
{
    // Builds a payload of count answers whose item texts have textLength characters, so the number
    // of answers and the amount of text can be pushed past their bounds separately.
    auto answers = [](int count, int textLength = 8) {
        QJsonArray list;
        for (int i = 1; i <= count; ++i)
            list.append(answer(i, "양호", QString(textLength, QChar(u'가'))));
        return QJsonObject{{"answers", list}};
    };
    // Exactly the bound is still accepted.
    const QString kept = submit({{"payload", answers(QrSubmissionPdf::maxPrintedAnswers)}});
    // The first payload has one answer too many. The second has 400, fewer than the bound, but
    // 400,000 characters of item text, so it must be refused for its size.
    for (const QJsonObject& payload : {answers(QrSubmissionPdf::maxPrintedAnswers + 1), answers(400, 1000)}) {
        try {
            submit({{"payload", payload}});
            ADD_FAILURE() << "a submission past the bound was stored";
        } catch (const PostgrestError& error) {
            // 23514 is PostgreSQL's code for a violated check constraint, so the refusal comes
            // from the database and not from client code.
            EXPECT_EQ(error.code(), "23514") << error.message().toStdString();
        }
    }
    // Nor does a change make a stored one larger.
    EXPECT_THROW(
        RowWrites::update("qr_submissions", kept, {{"payload", answers(QrSubmissionPdf::maxPrintedAnswers + 1)}}),
        PostgrestError);

    const QList<QrSubmission> listed = QrSubmissionService::list(QDate(2025, 3, 1), "common", site.id);
    // One row also proves that the refused inserts left nothing behind.
    ASSERT_EQ(listed.size(), 1);
    EXPECT_TRUE(listed.first().payload.isEmpty()) << "the inbox list carries no answers";
    // Reading a single submission does bring the payload, so a caller that needs answers has to
    // fetch by id and not use a list entry.
    EXPECT_EQ(QrSubmissionService::get(kept).answers().size(), QrSubmissionPdf::maxPrintedAnswers);
}

TEST_F(QrSubmissionTest, APdfPrintsAtMostTheBoundAndSaysSo)
{
    QJsonArray many;
    // Each item text carries its number, so the last printed answer can be told from the first one
    // left out: 500 is present, 501 is not.
    for (int i = 1; i <= QrSubmissionPdf::maxPrintedAnswers + 20; ++i)
        many.append(answer(i, "양호", QStringLiteral("항목 %1").arg(i)));
    const QrSubmission s =
        QrSubmission::fromMap({{"id", "1"},
                               {"payload", QJsonObject{{"answers", many}}},
                               {"signature_url", "http://embedded.veltaro.invalid/rest/v1/sites?x=sign.png"}});
    // The signature URL points at the embedded backend's REST path, so a fetch would show up as
    // one more recorded request.
    const qsizetype before = sample.backend.requests().size();
    const QString path = test::writeTestPdf("qr_submission_bounded.pdf", QrSubmissionPdf::buildBytes(s, "한빛 현장"));
    const QString text = test::pdfText(path);
    EXPECT_TRUE(text.contains(QStringLiteral("항목 %1").arg(QrSubmissionPdf::maxPrintedAnswers)));
    EXPECT_FALSE(text.contains(QStringLiteral("항목 %1").arg(QrSubmissionPdf::maxPrintedAnswers + 1)));
    EXPECT_TRUE(text.contains(QStringLiteral("점검 항목 520개 중 앞의 500개만 인쇄했습니다.")));
    EXPECT_EQ(sample.backend.requests().size(), before) << "a signature outside the project's storage is never fetched";
}

} // namespace
} // namespace veltaro

namespace veltaro {
namespace {

// Every text a worker sends at its bound (10,000 characters, no space to break at) prints on
// a bounded number of pages: what was answered (an item, a note) flows on over pages to its
// end; a title, a name or a group is cut after a few lines with "…".
TEST_F(QrSubmissionTest, APdfPrintsEveryTextAtItsBoundOnBoundedPages)
{
    // Pads to 10,000 characters with the marker at the very end: "제목끝" is preceded by 9,997
    // others. Finding the marker shows that the text was printed whole, and missing it shows that
    // the text was cut.
    const auto longest = [](const QString& end) { return QString(10000 - end.size(), QChar(u'가')) + end; };
    QJsonArray answers;
    for (int i = 1; i <= 3; ++i)
        answers.append(QJsonObject{{"no", i},
                                   {"group", longest(QStringLiteral("구분끝%1").arg(i))},
                                   {"text", longest(QStringLiteral("항목끝%1").arg(i))},
                                   {"result", "불량"},
                                   {"note", longest(QStringLiteral("비고끝%1").arg(i))}});
    const QrSubmission s = QrSubmission::fromMap({{"id", "1"},
                                                  {"form_key", "scaffold"},
                                                  {"form_title", longest("제목끝")},
                                                  {"writer_name", longest("이름끝")},
                                                  {"payload", QJsonObject{{"answers", answers}}}});
    const QByteArray bytes = QrSubmissionPdf::buildBytes(s, longest("현장끝"));
    const QString path = test::writeTestPdf("qr_submission_longest.pdf", bytes);
    const int pages = test::pdfPageCount(path);
    EXPECT_GE(pages, 2);
    // Three notes of about ten pages each make 30, and the limit leaves three more for the rest.
    EXPECT_LE(pages, 33) << "a note at the bound fills about ten pages of its column";
    EXPECT_LT(bytes.size(), 4 * 1024 * 1024);
    // A marker may be broken across two lines, so the search runs on compacted text.
    const QString all = test::compact(test::pdfText(path));
    for (const char* end : {"항목끝1", "비고끝1", "항목끝3", "비고끝3"})
        EXPECT_TRUE(all.contains(QString::fromUtf8(end))) << end;
    for (const char* end : {"제목끝", "이름끝", "현장끝", "구분끝1"})
        EXPECT_FALSE(all.contains(QString::fromUtf8(end))) << end;
    EXPECT_GE(all.count(QChar(u'…')), 7) << "title, site, name twice, three groups";
}

} // namespace
} // namespace veltaro
