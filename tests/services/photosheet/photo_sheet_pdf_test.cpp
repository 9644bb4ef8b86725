#include <gtest/gtest.h>

#include "models/photosheet/photo_sheet_item.h"
#include "platform/http/http_types.h"
#include "platform/pdf/pdf_document.h"
#include "platform/pdf/pdf_rasterizer.h"
#include "services/photosheet/photo_sheet_pdf.h"
#include "support/pdf_tools.h"
#include "support/sample_sites.h"
#include "support/stored_rows.h"

#include <QBuffer>

#include <QRegularExpression>
#include <condition_variable>
#include <mutex>

namespace veltaro {
namespace {

QByteArray solidPng(const QColor& color)
{
    QImage image(60, 40, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

struct PhotoPdfFixture : ::testing::Test {
    test::SampleSites sample;
    test::EmbeddedBackend& backend = sample.backend;

    // Photos of one owner, each a solid colour; a null colour stores no picture under the
    // row's key. Answers the rows' ids.
    static QStringList addPhotos(const QString& ownerType, const QString& ownerId, const QList<QColor>& colors)
    {
        QStringList ids;
        for (int i = 0; i < colors.size(); ++i) {
            const QString key = QStringLiteral("%1/%2/%3.png").arg(ownerType, ownerId).arg(i);
            if (colors[i].isValid())
                test::putObject("photo-sheets", key, solidPng(colors[i]));
            ids << test::insertRow("photo_sheet_items", {{"owner_type", ownerType},
                                                         {"owner_id", ownerId},
                                                         {"sort_order", i},
                                                         {"storage_path", key},
                                                         {"file_url", test::publicUrl("photo-sheets", key)},
                                                         {"caption", QStringLiteral("2024-06-03|사진 %1").arg(i + 1)}});
        }
        return ids;
    }

    static void setCaption(const QString& id, const QString& caption)
    {
        test::updateRows("photo_sheet_items", "id", id, {{"caption", caption}});
    }

    static QList<QImage> pages(const QByteArray& pdf)
    {
        QList<QImage> images;
        pdf::PdfRasterizer::rasterize(pdf, 24, [&](int, int, const QImage& page) {
            images.append(page);
            return true;
        });
        return images;
    }

    // Photos may be stored lossily in the PDF.
    static bool near(const QColor& a, const QColor& b)
    {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) < 60;
    }

    // Whether the page's upper or lower half shows a pixel of the colour.
    static bool halfShows(const QImage& page, bool upper, const QColor& color)
    {
        const int from = upper ? 0 : page.height() / 2;
        const int to = upper ? page.height() / 2 : page.height();
        for (int y = from; y < to; ++y)
            for (int x = 0; x < page.width(); ++x)
                if (near(QColor(page.pixel(x, y)), color))
                    return true;
        return false;
    }
};

TEST_F(PhotoPdfFixture, FivePhotosMakeThreePagesWithTheFifthAboveAnEmptySlot)
{
    const QList<QColor> colors{Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::magenta};
    addPhotos("independent", "sheet-1", colors);
    const QByteArray pdf = PhotoSheetPdf::buildBytes({.id = "sheet-1", .title = QStringLiteral("6월 점검")});
    const QList<QImage> images = pages(pdf);
    ASSERT_EQ(images.size(), 3);
    EXPECT_TRUE(halfShows(images[0], true, Qt::red));
    EXPECT_TRUE(halfShows(images[0], false, Qt::green));
    EXPECT_TRUE(halfShows(images[2], true, Qt::magenta));
    EXPECT_FALSE(halfShows(images[2], false, Qt::magenta));

    const QString path = test::writeTestPdf("photo_sheet_five.pdf", pdf);
    const QString lastPage = test::pdfText(path, 3);
    const QString squeezed = QString(lastPage).remove(QRegularExpression("\\s"));
    EXPECT_TRUE(squeezed.contains(QStringLiteral("6월")) && squeezed.contains(QStringLiteral("점검")))
        << lastPage.toStdString();
    EXPECT_TRUE(lastPage.contains(QStringLiteral("2024-06-03 사진 5")));
}

// Save, print and "PDF 저장" share an editor's last build: found by what identifies the
// photos, without downloading one, and never served once anything it shows has changed.
TEST_F(PhotoPdfFixture, TheLastBuildIsServedWithoutDownloadsOnlyWhileNothingItShowsChanged)
{
    const QStringList ids = addPhotos("independent", "sheet-1", {Qt::red, Qt::green});
    const PhotoSheet sheet{.id = "sheet-1", .title = QStringLiteral("점검")};
    const auto downloads = [this] {
        const QList<HttpRequest> requests = backend.requests();
        return std::count_if(requests.begin(), requests.end(),
                             [](const HttpRequest& r) { return test::isStorageRequest(r) && r.method == "GET"; });
    };
    PhotoSheetPdf::LastBuild last;
    const QByteArray first = last.buildBytes(sheet);
    EXPECT_EQ(downloads(), 4) << "photos stored without a print copy: the copy is looked for, then the original";
    const QByteArray again = last.buildBytes(sheet);
    EXPECT_EQ(again.constData(), first.constData()) << "the same bytes, not a new build";
    EXPECT_EQ(downloads(), 4);
    // Stored keys, URLs and captions make the key; a photo's bytes are never read for it.
    const QByteArray key = PhotoSheetPdf::contentsOf(sheet).key();
    EXPECT_EQ(downloads(), 4);
    EXPECT_EQ(PhotoSheetPdf::contentsOf(sheet).key(), key);

    setCaption(ids[1], QStringLiteral("2024-06-04|바뀐 설명"));
    const QString captioned = test::writeTestPdf("photo_sheet_recaptioned.pdf", last.buildBytes(sheet));
    EXPECT_TRUE(test::pdfText(captioned).contains(QStringLiteral("바뀐 설명")));

    addPhotos("independent", "sheet-1", {Qt::blue, Qt::blue, Qt::blue});
    EXPECT_EQ(test::pdfPageCount(test::writeTestPdf("photo_sheet_more.pdf", last.buildBytes(sheet))), 3);

    const QString retitled = test::writeTestPdf("photo_sheet_retitled.pdf",
                                                last.buildBytes({.id = "sheet-1", .title = QStringLiteral("새제목")}));
    EXPECT_TRUE(test::pdfText(retitled).remove(QRegularExpression("\\s")).contains(QStringLiteral("새제목")));
}

// A sheet of many photos holds none of them in memory while the others are painted: each
// is read back from its temporary file for its own page.
TEST_F(PhotoPdfFixture, PhotosAreReadForTheirOwnPageOnly)
{
    addPhotos("independent", "sheet-1", {Qt::red, Qt::green, Qt::blue});
    const QList<PhotoSheetPdf::PhotoImg> photos = PhotoSheetPdf::loadPhotos("independent", "sheet-1");
    ASSERT_EQ(photos.size(), 3);
    backend.refuseWhen([](const HttpRequest&) { return true; }); // nothing is downloaded again
    pdf::PdfDocument doc;
    PhotoSheetPdf::addPhotoPages(doc, QStringLiteral("사진대지"), photos, false);
    const QList<QImage> images = pages(doc.toPdf());
    ASSERT_EQ(images.size(), 2);
    EXPECT_TRUE(halfShows(images[0], true, Qt::red));
    EXPECT_TRUE(halfShows(images[1], true, Qt::blue));
}

// A photo prints from its print copy and its camera original is not downloaded; one stored
// without a copy (before copies were made) prints from the original.
TEST_F(PhotoPdfFixture, PhotosPrintFromTheirCopyAndFromTheOriginalWhereThereIsNone)
{
    addPhotos("independent", "sheet-1", {Qt::red, Qt::green});
    // The copy is told apart by its colour here; a real copy is the same picture, smaller.
    test::putObject("photo-sheets", photoPrintCopyKey("independent/sheet-1/0.png"), solidPng(Qt::blue));
    const QList<QImage> images = pages(PhotoSheetPdf::buildBytes({.id = "sheet-1", .title = QStringLiteral("점검")}));
    ASSERT_EQ(images.size(), 1);
    EXPECT_TRUE(halfShows(images[0], true, Qt::blue));
    EXPECT_FALSE(halfShows(images[0], true, Qt::red));
    EXPECT_TRUE(halfShows(images[0], false, Qt::green));
    for (const HttpRequest& r : backend.requests())
        EXPECT_FALSE(r.method == "GET" && r.url.path().endsWith("independent/sheet-1/0.png"))
            << "the original of a photo with a copy is not downloaded";
}

TEST_F(PhotoPdfFixture, UnreadablePhotosAreSkippedAndTheRestMoveUp)
{
    addPhotos("independent", "sheet-1", {QColor(), Qt::blue, QColor(), QColor()});
    const QList<QImage> images = pages(PhotoSheetPdf::buildBytes({.id = "sheet-1"}));
    ASSERT_EQ(images.size(), 1);
    EXPECT_TRUE(halfShows(images[0], true, Qt::blue));
}

TEST_F(PhotoPdfFixture, PhotosDownloadAFewAtOnceAndPrintInTheirOrder)
{
    addPhotos("independent", "sheet-1",
              {Qt::red, Qt::green, Qt::blue, Qt::magenta, Qt::red, Qt::green, Qt::blue, Qt::yellow});
    // Each photo download waits until four are asked for at once (or, one after another, until
    // a guard lets it go), so the test sees how many travel together.
    std::mutex mutex;
    std::condition_variable changed;
    int waiting = 0, most = 0;
    bool released = false;
    backend.intercept([&](const HttpRequest& r) -> std::optional<HttpResponse> {
        if (!test::isStorageRequest(r) || r.method != "GET")
            return std::nullopt;
        std::unique_lock lock(mutex);
        most = std::max(most, ++waiting);
        released = released || waiting >= 4;
        changed.notify_all();
        changed.wait_for(lock, std::chrono::seconds(5), [&] { return released; });
        --waiting;
        return std::nullopt;
    });
    const QList<QImage> images = pages(PhotoSheetPdf::buildBytes({.id = "sheet-1"}));
    backend.intercept({});
    EXPECT_EQ(most, 4);
    ASSERT_EQ(images.size(), 4);
    EXPECT_TRUE(halfShows(images[0], true, Qt::red));
    EXPECT_TRUE(halfShows(images[1], false, Qt::magenta));
    EXPECT_TRUE(halfShows(images[3], false, Qt::yellow));
}

TEST_F(PhotoPdfFixture, WithoutPhotosOneEmptyPageTitledWithTheSpacedDefault)
{
    const QByteArray pdf = PhotoSheetPdf::buildBytes({.id = "empty", .title = QStringLiteral("   ")});
    const QString path = test::writeTestPdf("photo_sheet_empty.pdf", pdf);
    EXPECT_EQ(test::pdfPageCount(path), 1);
    EXPECT_TRUE(test::pdfText(path).contains(QStringLiteral("사 진 대 지")));
    EXPECT_EQ(PhotoSheetPdf::spacedTitle(QStringLiteral("사진대지")), QStringLiteral("사 진 대 지"));

    backend.refuseWhen([](const HttpRequest&) { return true; });
    EXPECT_EQ(pages(PhotoSheetPdf::buildBytes({.id = "sheet-1"})).size(), 1) << "a failed list prints no photos";
}

TEST_F(PhotoPdfFixture, AppendedWorkPlanPagesFollowTheDocument)
{
    addPhotos("work_plan", "plan-1", {Qt::red, Qt::green, Qt::blue});
    pdf::PdfDocument doc;
    doc.addPage(pdf::text(QStringLiteral("작업계획서")));
    PhotoSheetPdf::appendPhotoPages(doc, "plan-1");
    EXPECT_EQ(doc.pageCount(), 3);
    PhotoSheetPdf::appendPhotoPages(doc, "plan-without-photos");
    EXPECT_EQ(doc.pageCount(), 3);
    const QString path = test::writeTestPdf("photo_sheet_appended.pdf", doc.toPdf());
    EXPECT_TRUE(test::pdfText(path, 2).contains(QStringLiteral("사 진 대 지")));
}

// The longest caption the inputs take prints whole on every photo page's style: its box grows
// into the photo's room, and both photos keep their page.
TEST_F(PhotoPdfFixture, ACaptionAsLongAsTheInputsTakePrintsWholeOnEveryStyle)
{
    const QString words = QStringLiteral("거푸집 동바리 설치 상태와 작업발판 고정 확인 ");
    const QString caption =
        words.repeated(20).left(PhotoSheetPdf::captionMaxLength - 6) + QStringLiteral("끝까지인쇄됨");
    ASSERT_EQ(caption.size(), PhotoSheetPdf::captionMaxLength);
    const struct {
        const char* name;
        PhotoSheetPdf::PageStyle style;
        QString stored; // as the rows keep it
    } styles[] = {
        {"photo sheet", PhotoSheetPdf::PageStyle::photoSheet(), QStringLiteral("2024-06-03|") + caption},
        {"meeting forms", PhotoSheetPdf::PageStyle::formTitleBlock(18, 4, Qt::black),
         QStringLiteral("2024-06-03|") + caption},
        {"cost statements", PhotoSheetPdf::PageStyle::costStatement(), caption},
    };
    for (const auto& s : styles) {
        SCOPED_TRACE(s.name);
        const QString owner = QStringLiteral("sheet-") + QString::fromLatin1(s.name).replace(' ', '-');
        const QStringList ids = addPhotos("independent", owner, {Qt::red, Qt::blue});
        setCaption(ids[0], s.stored);
        pdf::PdfDocument doc;
        PhotoSheetPdf::addPhotoPages(doc, QStringLiteral("사진대지"), PhotoSheetPdf::loadPhotos("independent", owner),
                                     false, s.style);
        const QByteArray pdf = doc.toPdf();
        const QList<QImage> images = pages(pdf);
        ASSERT_EQ(images.size(), 1);
        EXPECT_TRUE(halfShows(images[0], true, Qt::red));
        EXPECT_TRUE(halfShows(images[0], false, Qt::blue)) << "the second photo keeps its slot";
        const QString path = test::writeTestPdf(QStringLiteral("photo_caption_%1.pdf").arg(owner), pdf);
        QString printed = test::pdfText(path);
        printed.remove(QRegularExpression(QStringLiteral("\\s")));
        EXPECT_TRUE(printed.contains(QString(caption).remove(QRegularExpression(QStringLiteral("\\s")))))
            << printed.toStdString();
        EXPECT_FALSE(printed.contains(QChar(0x2026)));
    }
}

// A stored caption far longer than any input takes (2,000 characters, another client's)
// stays in its box: both photos keep their page, the text is cut with "…" and nothing runs
// off the page.
TEST_F(PhotoPdfFixture, AVeryLongCaptionIsCutAndLeavesBothPhotosOnTheirPage)
{
    const QStringList ids = addPhotos("independent", "sheet-long", {Qt::red, Qt::blue});
    setCaption(ids[0], QStringLiteral("2024-06-03|") + QStringLiteral("거푸집 동바리 설치 상태 확인 ").repeated(100));

    const QByteArray pdf = PhotoSheetPdf::buildBytes({.id = "sheet-long", .title = QStringLiteral("긴 설명")});
    const QList<QImage> images = pages(pdf);
    ASSERT_EQ(images.size(), 1);
    EXPECT_TRUE(halfShows(images[0], true, Qt::red));
    EXPECT_TRUE(halfShows(images[0], false, Qt::blue)) << "the second photo keeps its slot";
    const QString path = test::writeTestPdf("photo_sheet_long_caption.pdf", pdf);
    const QString text = test::pdfText(path);
    EXPECT_TRUE(text.contains(QChar(0x2026))) << text.toStdString();
    EXPECT_LT(text.count(QStringLiteral("동바리")), 50) << "only the lines that fit are printed";
    EXPECT_TRUE(text.contains(QStringLiteral("2024-06-03 사진 2")));
}

// Characters outside the basic plane (emoji) are whole characters when spacing the title,
// and nothing the font cannot print shows as "�", in the title or a caption.
TEST_F(PhotoPdfFixture, CharactersTheFontLacksAreLeftOutNeverPrintedAsReplacement)
{
    EXPECT_EQ(PhotoSheetPdf::spacedTitle(QStringLiteral("점검\U0001F477현장")),
              QStringLiteral("점 검 \U0001F477 현 장"));
    const QStringList ids = addPhotos("independent", "sheet-emoji", {Qt::red});
    setCaption(ids[0], QStringLiteral("2024-06-03|안전모 \U0001F477 착용") + QChar(0xD83D) + QStringLiteral(" 확인"));

    const QByteArray pdf =
        PhotoSheetPdf::buildBytes({.id = "sheet-emoji", .title = QStringLiteral("점검\U0001F477현장")});
    const QString text = test::pdfText(test::writeTestPdf("photo_sheet_emoji.pdf", pdf));
    EXPECT_FALSE(text.contains(QChar::ReplacementCharacter)) << text.toStdString();
    EXPECT_TRUE(QString(text).remove(QRegularExpression("\\s")).contains(QStringLiteral("점검"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("확인")));
}

TEST(PhotoSheetFileName, DateLabelTitleAndNoUnsafeCharacters)
{
    struct Case {
        PhotoSheet sheet;
        QString name;
    } cases[] = {
        {{.title = QStringLiteral(" "), .sheetDate = QDate(2025, 6, 3)}, QStringLiteral("6월 3일 사진대지.pdf")},
        {{.title = QStringLiteral("구조물 점검")}, QStringLiteral("사진대지 구조물 점검.pdf")},
        {{.title = QStringLiteral("12월 ../../etc"), .sheetDate = QDate(2025, 12, 25)},
         QStringLiteral("12월 25일 12월 .._.._etc.pdf")},
        {{.title = QStringLiteral("a\\b:c*d?e\"f<g>h|i")}, QStringLiteral("사진대지 a_b_c_d_e_f_g_h_i.pdf")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PhotoSheetPdf::fileName(c.sheet), c.name);
}

} // namespace
} // namespace veltaro
