/*
 * Builds education log PDFs and checks their pages, text and pictures with the poppler tools, then
 * the file names, the saved file and the archive. Without a log id the pages are main, MSDS, an
 * empty pledge and a sign sheet. For a stored log with attendees they are main, MSDS, the sign
 * sheets, one pledge per attendee, then the evidence pages. The page numbers in the tests rest on
 * this order, so a change to it touches many of them.
 */
#include "platform/http/http_types.h"
#include "services/archive/doc_source_delete.h"
#include "services/archive/document_archive_service.h"
#include "services/edu/edu_log_pdf.h"
#include "services/edu/education_log_photo_service.h"
#include "services/edu/education_log_service.h"
#include "services/sites/worker_profile_service.h"
#include "support/fake_system_services.h"
#include "support/image_bytes.h"
#include "support/pdf_tools.h"
#include "support/sample_sites.h"
#include "support/stored_rows.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QRegularExpression>

using namespace veltaro;

namespace {

// Extraction may break up cells and spaced headings, so texts are compared without white space.
QString squeezed(QString text)
{
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    return text;
}

// Images drawn on one page, as pdfimages lists them.
int imagesOnPage(const QString& path, int page)
{
    const QString listing =
        test::popplerOutput("pdfimages", {"-list", "-f", QString::number(page), "-l", QString::number(page), path});
    // The listing opens with two header lines, so 8 lines mean 6 pictures. The lower bound turns
    // an empty output into 0 instead of -2.
    return std::max<int>(0, int(listing.split('\n', Qt::SkipEmptyParts).size()) - 2);
}

// The helpers return logs and attendees unsaved. A test that needs stored rows creates the log
// first and passes its id to attendee and pdfOf.
class EduLogPdfTest : public ::testing::Test {
protected:
    EducationLog logOf(const char* kind, std::optional<int> specialNo = std::nullopt) const
    {
        EducationLog log;
        log.siteId = site.id;
        // Differs from the clock's day, 2025-03-07, so a test can tell which of the two was
        // printed.
        log.logDate = QDate(2025, 3, 4);
        if (kind)
            log.eduCategory = QString::fromLatin1(kind);
        log.specialWorkNo = specialNo;
        log.docNo = 2;
        log.instructor = "김강사";
        log.companyName = "한빛건설";
        log.workType = "철근";
        return log;
    }

    // Without an id the PDF is built from the log alone, with no stored attendees or photos. An
    // empty set of sections gives one page saying there is nothing to print.
    QString pdfOf(const EducationLog& log, const std::optional<QString>& id = std::nullopt,
                  const QSet<int>& sections = {0, 1})
    {
        // Numbers the PDFs within a process, so a test that builds several can still read the
        // earlier ones.
        static int count = 0;
        // Tests run in parallel processes: each writes under its own name.
        const QString test = QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name());
        return test::writeTestPdf(QStringLiteral("edu-%1-%2.pdf").arg(test).arg(++count),
                                  EduLogPdf::buildBytes(log, id, sections));
    }

    // Stores the picture in the bucket and returns its public address. The counter gives each
    // picture its own key, so none overwrites another.
    QString publicImage(const QColor& color, const QSize& size = QSize(40, 30))
    {
        static int count = 0;
        const QString key = QStringLiteral("photo/test_%1.png").arg(++count);
        test::putObject("worker-docs", key, test::imageBytes(size, color));
        return test::publicUrl("worker-docs", key);
    }

    // The caller adds pictures or answers before storing it. educationLogId is what makes the
    // worker an attendee of the log.
    WorkerProfile attendee(const QString& logId, const QString& name) const
    {
        WorkerProfile p;
        p.siteId = site.id;
        p.workerName = name;
        p.trade = "형틀";
        p.educationLogId = logId;
        return p;
    }

    // Declared before site, because members are initialised in that order and addSite needs the
    // project.
    test::SampleSites sample{QDateTime(QDate(2025, 3, 7), QTime(9, 0))};
    test::SiteRef site = sample.addSite("한빛 현장");
};

TEST_F(EduLogPdfTest, PagesFollowTheAttendeesAndTheSections)
{
    EXPECT_EQ(test::pdfPageCount(pdfOf(logOf("hire"))), 4) << "main, MSDS, pledge without attendee, one sign sheet";

    const EducationLog log = logOf("hire");
    const QString id = EducationLogService::create(log);
    // Marks where the build's own requests begin. With no section chosen it must fetch neither
    // photos nor attendees.
    const int before = int(sample.backend.requests().size());
    const QString nothing = pdfOf(log, id, {});
    EXPECT_EQ(test::pdfPageCount(nothing), 1);
    EXPECT_EQ(squeezed(test::pdfText(nothing)), "출력할내용이없습니다");
    for (const HttpRequest& r : sample.backend.requests().mid(before))
        EXPECT_FALSE(r.url.path().contains("education_log_photos") || r.url.path().contains("worker_profiles"))
            << r.url.toString().toStdString();
    // The log has no attendees or photos yet, and adding section 1 changes none of the text.
    EXPECT_EQ(test::pdfText(pdfOf(log, id, {0})), test::pdfText(pdfOf(log, id, {0, 1})));

    // A sign sheet has 40 numbered rows, so 41 attendees just need a second one.
    for (int i = 1; i <= 41; ++i)
        WorkerProfileService::create(attendee(id, QStringLiteral("근로자%1").arg(i)));
    const QString many = pdfOf(log, id);
    // Main and MSDS, two sign sheets and 41 pledges, which puts the second sheet on page 4 and the
    // first pledge on page 5.
    EXPECT_EQ(test::pdfPageCount(many), 2 + 2 + 41);
    const QString secondSheet = squeezed(test::pdfText(many, 4));
    EXPECT_TRUE(secondSheet.startsWith("현장안전보건교육서명부")) << secondSheet.toStdString();
    EXPECT_TRUE(secondSheet.contains("41형틀근로자1")) << "newest first: the first created is the 41st";
    EXPECT_TRUE(secondSheet.contains("80")) << "every number is printed";
    EXPECT_TRUE(squeezed(test::pdfText(many, 5)).startsWith("안전수칙준수서약서"));
}

TEST_F(EduLogPdfTest, EvidenceFillsSixCellsAPageAndPhotosTwoBoxes)
{
    const EducationLog log = logOf("hire");
    const QString id = EducationLogService::create(log);
    const QByteArray picture = test::imageBytes(QSize(40, 30));
    for (int i = 0; i < 3; ++i)
        EducationLogPhotoService::upload(id, QStringLiteral("p%1.png").arg(i), picture, i);
    WorkerProfile worker = attendee(id, "홍길동");
    worker.idCardUrl = publicImage(Qt::red);
    worker.eduCertUrl = publicImage(Qt::green);
    // The empty address between the two contracts takes up no cell.
    worker.contractUrls = {publicImage(Qt::blue), "", publicImage(Qt::yellow)};
    // The third photo repeats the id card's address and still gets a cell. That makes 1 + 1 + 2 +
    // 3 = 7 pictures: six on the first evidence page, one on the second.
    worker.photoUrls = {publicImage(Qt::cyan), publicImage(Qt::magenta), worker.idCardUrl.value()};
    worker.signatureUrl = publicImage(Qt::black);
    WorkerProfileService::create(worker);

    const QString path = pdfOf(log, id);
    // Main and MSDS, one sign sheet, one pledge and two evidence pages, so the evidence starts on
    // page 5.
    ASSERT_EQ(test::pdfPageCount(path), 2 + 1 + 1 + 2);
    EXPECT_EQ(imagesOnPage(path, 2), 2) << "only the first two photos";
    const QString first = squeezed(test::pdfText(path, 5));
    EXPECT_TRUE(first.startsWith("근로자정보홍길동")) << first.toStdString();
    EXPECT_EQ(first.count("근로계약서"), 2);
    EXPECT_EQ(first.count("기타"), 2);
    EXPECT_EQ(imagesOnPage(path, 5), 6);
    EXPECT_EQ(squeezed(test::pdfText(path, 6)), "근로자정보홍길동기타");
    EXPECT_EQ(imagesOnPage(path, 6), 1);
    EXPECT_GE(imagesOnPage(path, 3), 1) << "the signature on the sign sheet";
}

// An id card, a certificate, two portrait contract scans and three photos make two evidence
// pages of three rows each, whatever the pictures' shapes: 62 attendees, three of them with
// that evidence, print main and MSDS pages, two sign sheets, 62 pledges and 6 evidence pages.
TEST_F(EduLogPdfTest, EvidenceOfAnyShapeKeepsThreeRowsAPage)
{
    const EducationLog log = logOf("hire");
    const QString id = EducationLogService::create(log);
    const QSize scan(800, 1100);
    QStringList withEvidence;
    for (int i = 1; i <= 62; ++i) {
        WorkerProfile worker = attendee(id, QStringLiteral("근로자%1").arg(i));
        // True for 1, 26 and 51, so the attendees with evidence lie far apart in the list.
        if (i % 25 == 1) {
            worker.idCardUrl = publicImage(Qt::red, QSize(860, 540));
            worker.eduCertUrl = publicImage(Qt::green, QSize(1100, 800));
            worker.contractUrls = {publicImage(Qt::blue, scan), publicImage(Qt::yellow, scan)};
            // One very tall and one very wide picture: if cells grew with their pictures, fewer
            // rows would fit and the page count would rise.
            worker.photoUrls = {publicImage(Qt::cyan, QSize(300, 2000)), publicImage(Qt::magenta, QSize(2000, 300)),
                                publicImage(Qt::gray, scan)};
            withEvidence << *worker.workerName;
        }
        WorkerProfileService::create(worker);
    }

    const QString path = pdfOf(log, id);
    ASSERT_EQ(test::pdfPageCount(path), 2 + 2 + 62 + 3 * 2);
    int evidencePages = 0;
    for (int page = 1; page <= test::pdfPageCount(path); ++page) {
        const QString text = squeezed(test::pdfText(path, page));
        if (!text.startsWith("근로자정보"))
            continue;
        ++evidencePages;
        // The id card comes first, so its label marks the first page of a pair; the second holds
        // the seventh picture alone.
        const bool first = text.contains("신분증");
        EXPECT_EQ(imagesOnPage(path, page), first ? 6 : 1) << page;
        EXPECT_EQ(text.count("근로계약서"), first ? 2 : 0) << page;
        // Cuts the name out of the page text. "근로자정보근로자26신분증..." loses its title and what follows
        // from 신분증 on, leaving 근로자26. A second page, "근로자정보근로자26기타", has no 신분증, so the trailing
        // 기타 is removed instead.
        EXPECT_TRUE(
            withEvidence.contains(text.mid(QStringLiteral("근로자정보").size()).section("신분증", 0, 0).remove("기타")))
            << "titled with the attendee's name: " << text.toStdString();
    }
    EXPECT_EQ(evidencePages, 6);
}

TEST_F(EduLogPdfTest, OnlyHttpPicturesAreRead)
{
    test::TempDir dir;
    const QString local = dir.file("card.png");
    QFile file(local);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A real picture, so its absence from the PDF is due to the address and not to bad data.
    file.write(test::imageBytes(QSize(40, 30)));
    file.close();
    const EducationLog log = logOf("hire");
    const QString id = EducationLogService::create(log);
    WorkerProfile worker = attendee(id, "홍길동");
    worker.idCardUrl = QUrl::fromLocalFile(local).toString();
    worker.signatureUrl = QUrl::fromLocalFile(local).toString();
    WorkerProfileService::create(worker);
    const QString path = pdfOf(log, id);
    // The evidence page and its label are still printed, just without the picture.
    ASSERT_EQ(test::pdfPageCount(path), 5);
    EXPECT_EQ(squeezed(test::pdfText(path, 5)), "근로자정보홍길동신분증");
    EXPECT_EQ(imagesOnPage(path, 5), 0) << "a file: address is never opened";
    EXPECT_EQ(imagesOnPage(path, 3), 0);
}

TEST_F(EduLogPdfTest, MainAndSignSheetFollowTheKind)
{
    // The present texts may stand on the main page or the sign sheet; the absent ones are checked
    // on the main page alone. For special work the number decides hours and topics: 39 gives
    // 8시간이상, 12 gives 2시간이상 with its own topics, and no number leaves the topics out.
    const struct {
        const char* kind;
        std::optional<int> no;
        QStringList present;
        QStringList absent;
    } cases[] = {
        {"special", 39, {"【특별안전보건교육(제39호)】", "8시간이상", "대상작업(제39호)", "■특별"}, {}},
        {"special", 12, {"2시간이상)", "개별교육내용", "○목재가공용기계의특성과위험성에관한사항"}, {"8시간이상"}},
        {"special", std::nullopt, {"【특별안전보건교육】", "법정교육내용"}, {"○", "대상작업"}},
        {nullptr, std::nullopt, {"【】", "법정교육내용", "■기타(", "□채용시"}, {"○", "산업안전보건법제"}},
        {"cb_general", std::nullopt, {"【채용시교육】", "○사고발생시긴급조치에관한사항", "■채용시"}, {}},
        {"regular_manager", std::nullopt, {"■정기", "□기타("}, {}},
        {"stw", std::nullopt, {"■기타(", "□MSDS"}, {}},
    };
    for (const auto& c : cases) {
        const QString path = pdfOf(logOf(c.kind, c.no));
        const QString main = squeezed(test::pdfText(path, 1));
        // Without attendees the empty pledge is page 3, which puts the sign sheet on page 4.
        const QString sheet = squeezed(test::pdfText(path, 4));
        for (const QString& text : c.present)
            EXPECT_TRUE(main.contains(text) || sheet.contains(text)) << c.kind << " lacks " << text.toStdString();
        for (const QString& text : c.absent)
            EXPECT_FALSE(main.contains(text)) << c.kind << " has " << text.toStdString();
    }

    EducationLog log = logOf("hire");
    // A seal that cannot be decoded must not stop the build.
    log.sealSafety = "not base64!";
    log.reviewerSafety = "박검토";
    const QString main = squeezed(test::pdfText(pdfOf(log), 1));
    EXPECT_TRUE(main.contains("명※서명은「교육서명부」에작성")) << "no count";
    EXPECT_TRUE(main.contains("박검토"));
    EXPECT_TRUE(main.contains("2025년3월4일"));
    log.logDate.reset();
    EXPECT_TRUE(squeezed(test::pdfText(pdfOf(log), 1)).contains("20년월일")) << "no date";
    EXPECT_TRUE(squeezed(test::pdfText(pdfOf(logOf("hire")), 2)).contains("【물질안전보건자료(MSDS)교육】"));
}

TEST_F(EduLogPdfTest, PledgeShowsWhatTheAttendeeAnswered)
{
    const EducationLog log = logOf("hire");
    const QString id = EducationLogService::create(log);
    // Leaves the log with exactly one attendee and returns that worker's pledge. The earlier
    // attendee is taken off the log first; otherwise there would be two pledges and page 4 could
    // show the wrong one.
    const auto pledgeOf = [&](WorkerProfile worker) {
        for (const WorkerProfile& old : WorkerProfileService::attendeesForLog(id))
            WorkerProfileService::assign(old.id);
        WorkerProfileService::create(worker);
        return squeezed(test::pdfText(pdfOf(log, id), 4));
    };

    WorkerProfile worker = attendee(id, "홍길동");
    worker.ppeItems = {"안전모", "기타"};
    worker.ppeEtc = "귀마개";
    // No medicine is named, so 유 is ticked but the label 약품명 is left out.
    worker.medication = true;
    worker.drinkingYesterday = false;
    worker.privacyAgreed = true;
    QString page = pledgeOf(worker);
    EXPECT_TRUE(page.contains("■안전모□안전화□안전조끼□안전대■기타(귀마개)")) << page.toStdString();
    EXPECT_TRUE(page.contains("■유□무")) << "medication";
    EXPECT_FALSE(page.contains("약품명"));
    EXPECT_TRUE(page.contains("전날음주여부□유")) << "drinking";
    EXPECT_TRUE(page.contains("■동의함□동의하지않음"));
    EXPECT_TRUE(page.contains("소속(업체명)한빛건설")) << "the log's company stands in";

    // With 기타 no longer chosen its box is cleared, yet the text from ppeEtc stays in the brackets.
    worker.ppeItems = {"안전모"};
    worker.medication.reset();
    // An empty text counts as given and blocks the fallback to the log's company, which applied
    // above while the field was unset.
    worker.companyName = "";
    page = pledgeOf(worker);
    EXPECT_TRUE(page.contains("□기타(귀마개)"));
    EXPECT_TRUE(page.contains("처방약□유□무"));
    EXPECT_TRUE(page.contains("소속(업체명)공종/직종")) << "an empty company stays empty";

    const QString blank = squeezed(test::pdfText(pdfOf(logOf("hire")), 3));
    EXPECT_TRUE(blank.startsWith("안전수칙준수서약서"));
    EXPECT_TRUE(blank.contains("지급일:20...")) << blank.toStdString();
    EXPECT_TRUE(blank.contains("위보호구를지급받았음을확인합니다.수령자:"));
    EXPECT_TRUE(blank.contains("(/mmHg)"));
    EXPECT_TRUE(blank.contains("□동의함□동의하지않음"));
}

TEST_F(EduLogPdfTest, FileNamesAndTheSavedFile)
{
    // The special work number appears for special alone: change has a 4 and prints none. A missing
    // document number becomes 1, and an unset kind is named 교육일지.
    const struct {
        const char* kind;
        std::optional<int> no;
        std::optional<int> docNo;
        const char* name;
    } cases[] = {
        {"special", 3, 2, "2025-03-04 특별교육(제3호) 문서2.pdf"},
        {"regular_worker", std::nullopt, 2, "2025-03-04 정기교육(근로자) 문서2.pdf"},
        {"hire", std::nullopt, std::nullopt, "2025-03-04 채용시교육 문서1.pdf"},
        {nullptr, std::nullopt, 5, "2025-03-04 교육일지 문서5.pdf"},
        {"change", 4, 1, "2025-03-04 작업내용변경시교육 문서1.pdf"},
    };
    for (const auto& c : cases) {
        EducationLog log = logOf(c.kind, c.no);
        log.docNo = c.docNo;
        EXPECT_EQ(EduLogPdf::fileName(log), QString::fromUtf8(c.name));
    }
    EducationLog undated = logOf("hire");
    undated.logDate.reset();
    EXPECT_EQ(EduLogPdf::fileName(undated), "2025-03-07 채용시교육 문서2.pdf") << "today";

    // Must be in place before saveToFile, so that the files land in the test's own empty folder.
    test::ScopedFakeSystemServices system;
    test::TempDir downloads;
    system->downloads = downloads.path();
    EducationLog log = logOf("hire");
    const QString first = EduLogPdf::saveToFile(log, std::nullopt);
    // The instructor is not part of the file name, so the second save meets the first file. One
    // file with the new instructor inside shows that it was overwritten.
    log.instructor = "이강사";
    const QString second = EduLogPdf::saveToFile(log, std::nullopt);
    EXPECT_EQ(first, second);
    EXPECT_EQ(QDir(downloads.path()).entryList(QDir::Files), QStringList{"2025-03-04 채용시교육 문서2.pdf"});
    EXPECT_TRUE(squeezed(test::pdfText(second, 1)).contains("이강사"));
}

TEST_F(EduLogPdfTest, RebuildArchivesLogsButNotDraftsAndSourceDeleteNeedsTheLog)
{
    const QString id = EducationLogService::create(logOf("hire"));
    // Has a site and nothing else; the rebuild counts it as the one failure and still archives the
    // complete log.
    EducationLog draft;
    draft.siteId = site.id;
    const QString draftId = EducationLogService::create(draft);

    EXPECT_EQ(DocumentArchiveService::backfillAll({}), (BackfillResult{.fail = 1, .ok = 1}));
    const QJsonArray rows = test::tableRows("document_archive");
    ASSERT_EQ(rows.size(), 1);
    const QJsonObject row = rows[0].toObject();
    EXPECT_EQ(row["source_doc_id"], id);
    EXPECT_EQ(row["pdf_path"], site.id + "/2/" + id + ".pdf");
    EXPECT_EQ(row["title"], "교육일지");
    EXPECT_EQ(row["work_date"], "2025-03-04");
    EXPECT_TRUE(sample.backend.objectKeys("documents").contains(site.id + "/2/" + id + ".pdf"));
    // The failed draft must leave no stored file behind either.
    EXPECT_FALSE(sample.backend.objectKeys("documents").join(' ').contains(draftId));

    DocSourceDelete::softDelete("교육일지", id);
    EXPECT_TRUE(EducationLogService::list().size() == 1) << "only the draft is left";
    EXPECT_ANY_THROW(DocSourceDelete::softDelete("교육일지", "00000000-0000-4000-8000-000000000000"));
}

} // namespace
