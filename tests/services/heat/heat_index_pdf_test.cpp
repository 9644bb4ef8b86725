/*
 * Renders heat-index logs to real PDF bytes, writes them to disk and checks the extracted text,
 * page counts and pixels. A test builds rounds with the shared fixture, adjusts them or the log,
 * then calls printed, which keeps the output path in a member that later page and image checks
 * read; a second call therefore moves those checks to the newer document. Section 0 is the log's
 * body and section 1 its photo pages, which also draw on stored self-checks and uploaded photos.
 */
#include "models/photosheet/photo_owner_type.h"
#include "models/photosheet/photo_sheet_item.h"
#include "services/heat/heat_index_pdf.h"

#include "heat_fixture.h"
#include "services/photosheet/photo_sheet_service.h"
#include "support/fake_system_services.h"
#include "support/image_bytes.h"
#include "support/pdf_tools.h"
#include "support/stored_rows.h"
#include "support/temp_dir.h"

#include <QDir>
#include <QFile>

using namespace veltaro;

namespace {

struct HeatIndexPdfTest : test::HeatFixture {
    HeatIndexLog log = addLog(QDate(2025, 7, 1), QStringLiteral("김측정"));

    // A picture stored in the heat-index bucket, at its public address.
    QString storedImage(const QString& key, const QColor& color = Qt::darkGreen)
    {
        test::putObject("heat-index", key, test::imageBytes({80, 60}, color));
        return test::publicUrl("heat-index", key);
    }

    // Text extracted from a PDF can break wherever a line wrapped, so phrases are compared without
    // whitespace. The argument is taken by value, leaving the caller's text as it was.
    static QString compact(QString text) { return text.remove(QRegularExpression("\\s")); }

    // Prints the fixture's own log, so a test changes log before calling this.
    QString printed(const char* name, const QList<HeatIndexMeasurement>& rounds, const QSet<int>& sections = {0})
    {
        path = test::writeTestPdf(name, HeatIndexPdf::buildBytes(log, rounds, sections));
        return test::pdfText(path);
    }

    static void keepShot(const QString& path, int page, const QString& name)
    {
        const QString dir = qEnvironmentVariable("VELTARO_SHOTS");
        if (!dir.isEmpty())
            test::pdfPageImage(path, page, 70).save(QDir(dir).filePath(name));
    }

    QString path;
};

} // namespace

TEST_F(HeatIndexPdfTest, PrintsUsualTimesDefaultActionsAndRoundedFigures)
{
    // The first three rounds bring out the default actions, the fourth carries its own, and the
    // fifth has neither readings nor a usual time.
    QList<HeatIndexMeasurement> rounds{round("1동 옥상", 31.25, 64.5), round("2동", 31, 70), round("3동", 33, 60),
                                       round("4동", 35, 80), round("5동")};
    // A blank time counts as no time, so the first round prints the usual 약 08시. The second has
    // its own 10:20, which is why 약 11시 must be absent further down.
    rounds[0].measuredAt = "  ";
    rounds[1].measuredAt = "10:20";
    rounds[3].action = "작업 중지";
    const QString text = printed("heat-body.pdf", rounds);
    const QString flat = compact(text);

    EXPECT_TRUE(flat.contains("체감온도측정일지"));
    EXPECT_TRUE(flat.contains(compact(HeatIndexPdf::legalBasis)));
    EXPECT_TRUE(flat.contains("한빛신축공사"));
    EXPECT_TRUE(flat.contains("2025-07-01"));
    EXPECT_TRUE(text.contains("약 08시"));
    EXPECT_TRUE(text.contains("10:20"));
    EXPECT_TRUE(text.contains("약 14시"));
    EXPECT_TRUE(text.contains("약 16시"));
    EXPECT_FALSE(text.contains("약 11시"));
    // 31.25 and 64.5 are exact ties in binary, so they tell the rounding rule apart: half away
    // from zero gives 31.3 and 65, half to even would give 31.2 and 64.
    EXPECT_TRUE(text.contains("31.3"));
    EXPECT_TRUE(text.contains("65"));
    EXPECT_FALSE(text.contains("64"));
    EXPECT_TRUE(flat.contains(compact(HeatIndexPdf::actionForLevel(QStringLiteral("주의")))));
    EXPECT_TRUE(flat.contains(compact(HeatIndexPdf::actionForLevel(QStringLiteral("경고")))));
    EXPECT_TRUE(flat.contains("작업중지"));
    // The fourth round's own action replaces the default for its level instead of being printed
    // beside it.
    EXPECT_FALSE(flat.contains(compact(HeatIndexPdf::actionForLevel(QStringLiteral("위험")))));
    EXPECT_TRUE(flat.contains("그외조치사항없음"));
    EXPECT_TRUE(flat.contains("체감온도단계기준및폭염조치"));
    EXPECT_EQ(test::pdfPageCount(path), 1);
    keepShot(path, 1, "heat-pdf-body.png");

    const QImage page = test::pdfPageImage(path, 1, 40);
    // The match is exact, so even at this low resolution some pixel must lie wholly inside a
    // filled area; blended edge pixels do not count.
    const auto hasColour = [&](QRgb wanted) {
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                if (page.pixel(x, y) == wanted)
                    return true;
        return false;
    };
    EXPECT_TRUE(hasColour(qRgb(0xFF, 0xEB, 0x3B)));
    EXPECT_TRUE(hasColour(qRgb(0xFF, 0x98, 0x00)));
    EXPECT_TRUE(hasColour(qRgb(0xF4, 0x43, 0x36)));
}

TEST_F(HeatIndexPdfTest, FormulasAtTheEdges)
{
    EXPECT_EQ(HeatIndexPdf::fixed(31.25, 1), "31.3");
    EXPECT_EQ(HeatIndexPdf::fixed(64.5, 0), "65");
    EXPECT_EQ(HeatIndexPdf::fixed(-0.25, 1), "-0.3");
    EXPECT_EQ(HeatIndexPdf::fixed(std::nullopt, 1), "");
    // Positions count from 0 and four of them have a usual time, so index 4, the fifth round,
    // yields an empty text. An empty string is treated like no time at all.
    EXPECT_EQ(HeatIndexPdf::timeText(4, std::nullopt), "");
    EXPECT_EQ(HeatIndexPdf::timeText(1, QString()), "약 11시");
    EXPECT_EQ(HeatIndexPdf::actionForLevel(QStringLiteral("관심")), "");
    EXPECT_EQ(HeatIndexPdf::fileName(QDate(2025, 7, 1)), "7월 1일 체감온도 측정일지.pdf");
    EXPECT_EQ(HeatIndexPdf::fileName(std::nullopt), "7월 1일 체감온도 측정일지.pdf"); // today, from the clock
}

TEST_F(HeatIndexPdfTest, UnreadableSignaturesLeaveTheirCellEmpty)
{
    QList<HeatIndexMeasurement> rounds{round("A", 30, 50), round("B", 30, 50)};
    rounds[0].signatureUrl = storedImage("sig/ok.png");
    rounds[1].signatureUrl = test::publicUrl("heat-index", "sig/missing.png");
    const QString withSignatures = printed("heat-signatures.pdf", rounds);
    rounds[0].signatureUrl.reset();
    rounds[1].signatureUrl.reset();
    // Equal text means that neither the drawn picture nor the one that fails to load adds words to
    // the page, such as an error in the cell.
    EXPECT_EQ(withSignatures, printed("heat-no-signatures.pdf", rounds));
}

TEST_F(HeatIndexPdfTest, PhotoPagesHoldCapturesSelfChecksAndTheLogsPhotosSixAPage)
{
    QList<HeatIndexMeasurement> rounds{round(" 옥상 "), round("지하"), round("창고")};
    rounds[0].captureUrl = storedImage("cap/1.png");
    // An empty address counts as no capture. That leaves two captures, two self-checks and three
    // uploads, seven in all, so six go on the first page and one on the second.
    rounds[1].captureUrl = "";
    rounds[2].captureUrl = storedImage("cap/3.png");
    addSelfCheck("2025-07-01", {{"capture_url", storedImage("self/a.png")}});
    addSelfCheck("2025-07-01",
                 {{"capture_url", storedImage("self/b.png")}, {"author_name", " 박 "}, {"heat_level", "주의"}});
    for (int i = 0; i < 3; ++i)
        PhotoSheetService::upload(PhotoOwnerType::heatIndex, log.id, QStringLiteral("p%1.png").arg(i),
                                  test::imageBytes({64, 48}, QColor(40 * i, 90, 90)), i);
    const QList<PhotoSheetItem> items = PhotoSheetService::list(PhotoOwnerType::heatIndex, log.id);
    // A caption holds a date and a text parted by a bar; here the text is left empty.
    PhotoSheetService::updateCaption(items[0].id, QStringLiteral("2025-07-01|"));

    const QString text = printed("heat-photos.pdf", rounds, {1});
    ASSERT_EQ(test::pdfPageCount(path), 2); // seven photos
    const QString first = compact(test::pdfText(path, 1));
    EXPECT_TRUE(first.contains("체감온도측정일지사진대지"));
    EXPECT_TRUE(first.contains("회차1·옥상"));
    EXPECT_TRUE(first.contains("회차3·창고"));
    // The page count alone would miss a stray frame for round 2, since eight photos also fill two
    // pages.
    EXPECT_FALSE(first.contains("회차2"));
    EXPECT_TRUE(first.contains("자가점검표"));
    EXPECT_TRUE(first.contains("박·주의"));
    EXPECT_TRUE(first.contains("2025-07-01"));
    EXPECT_FALSE(compact(text).contains("측정장소")); // no body
    keepShot(path, 1, "heat-pdf-photos.png");
}

TEST_F(HeatIndexPdfTest, WithoutPhotosOnePageOfEmptyFramesAndWithoutSectionsANotice)
{
    printed("heat-no-photos.pdf", {round("A")}, {1});
    EXPECT_EQ(test::pdfPageCount(path), 1);
    EXPECT_TRUE(compact(test::pdfText(path)).contains("체감온도측정일지사진대지"));

    EXPECT_TRUE(compact(printed("heat-nothing.pdf", {round("A")}, {})).contains("출력할내용이없습니다"));
    EXPECT_EQ(test::pdfPageCount(path), 1);

    printed("heat-both.pdf", {round("A")}, {0, 1});
    EXPECT_EQ(test::pdfPageCount(path), 2);
}

TEST_F(HeatIndexPdfTest, ALocalFileAddressIsNeverRead)
{
    test::TempDir dir;
    const QString local = dir.file("capture.png");
    QFile file(local);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(test::imageBytes({40, 30}));
    file.close();
    QList<HeatIndexMeasurement> rounds{round("A")};
    // The picture exists and was written in full, so a missing caption means the address was
    // turned down, not that the file was absent.
    rounds[0].captureUrl = QUrl::fromLocalFile(local).toString();
    rounds[0].signatureUrl = QUrl::fromLocalFile(local).toString();
    EXPECT_FALSE(compact(printed("heat-file-url.pdf", rounds, {0, 1})).contains("회차1·A"));
}

TEST_F(HeatIndexPdfTest, SavesIntoDownloadsReplacingTheDaysFile)
{
    test::TempDir dir;
    test::ScopedFakeSystemServices system;
    system->downloads = dir.path();
    // This local path hides the fixture's member and keeps the first save's answer; reading it
    // after the second save shows that both used the same name.
    const QString path = HeatIndexPdf::saveToFile("%PDF-1 first", QDate(2025, 7, 1));
    EXPECT_EQ(QDir::fromNativeSeparators(path), QDir(dir.path()).filePath("7월 1일 체감온도 측정일지.pdf"));
    HeatIndexPdf::saveToFile("%PDF-1 second", QDate(2025, 7, 1));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "%PDF-1 second");
}

// Every text workers write at its bound (10,000 characters, no space to break at) prints on
// a bounded number of pages: what was done (the other actions, a round's action) flows on to
// its end; a name, the weather, a place or a time is cut after a few lines with "…".
TEST_F(HeatIndexPdfTest, EveryTextAtItsBoundPrintsOnBoundedPages)
{
    // Filler and end mark together make exactly 10,000 characters, 9,997 and 3 for 측정끝, so looking
    // for the mark shows whether the text was printed to its end.
    const auto longest = [](const QString& end) { return QString(10000 - end.size(), QChar(u'가')) + end; };
    log.measurer = longest("측정끝");
    log.weather = longest("날씨끝");
    log.etcActions = longest("조치끝");
    HeatIndexMeasurement m = round(longest("장소끝"), 33, 70);
    m.action = longest("회차조치끝");
    m.measuredAt = longest("시각끝");
    m.captureUrl = storedImage("cap/long.png");
    addSelfCheck("2025-07-01", {{"author_name", longest("작성끝")},
                                {"title", longest("제목끝")},
                                {"capture_url", storedImage("self/long.png")}});
    const QString text = compact(printed("heat_longest.pdf", {m}, {0, 1}));
    const int pages = test::pdfPageCount(path);
    EXPECT_LE(pages, 16) << "the round's action fills about eight pages of its column";
    EXPECT_LT(QFileInfo(path).size(), 4 * 1024 * 1024);
    for (const char* end : {"조치끝", "회차조치끝"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(end))) << end;
    for (const char* end : {"측정끝", "날씨끝", "장소끝", "시각끝"})
        EXPECT_FALSE(text.contains(QString::fromUtf8(end))) << end;
    keepShot(path, 1, "heat-longest.png");
}
