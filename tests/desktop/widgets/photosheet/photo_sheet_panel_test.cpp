/*
 * Drives a photo sheet panel through its buttons, fields and drops against an embedded backend,
 * then compares what it shows with the rows, stored objects and requests it left behind. A test
 * seeds rows or uploads photos first, opens the panel, which waits for loading to end, and then
 * acts and polls, since writes finish after the click that started them. Failures are produced by
 * having the backend refuse chosen requests until the refusal is lifted with an empty predicate.
 * The date picker and the clock are replaced for the whole process, so they have to be put back
 * after use.
 */
#include <gtest/gtest.h>

#include "desktop/widgets/photosheet/photo_sheet_panel.h"
#include "models/photosheet/photo_sheet.h"
#include "models/photosheet/photo_sheet_item.h"
#include "platform/http/http_types.h"
#include "services/photosheet/photo_caption_write.h"
#include "services/photosheet/photo_sheet_pdf.h"
#include "services/photosheet/photo_sheet_service.h"
#include "support/embedded_backend.h"
#include "support/image_bytes.h"
#include "support/keys.h"
#include "support/pdf_tools.h"
#include "support/photo_test_files.h"
#include "support/pinned_clock.h"
#include "support/request_waves.h"
#include "support/sample_sites.h"
#include "support/shown_text.h"
#include "support/stored_rows.h"
#include "support/temp_dir.h"
#include "support/wait.h"
#include "widgets/date_picker.h"
#include "widgets/toast.h"

#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace veltaro {
namespace {

// `backend` refers into `sample`, so `sample` must stay declared before it. `panel` comes after
// both and is destroyed before the backend it talks to.
struct PanelFixture : ::testing::Test {
    test::SampleSites sample;
    test::EmbeddedBackend& backend = sample.backend;
    test::TempDir files;
    std::unique_ptr<PhotoSheetPanel> panel;
    QStringList stored; // ids of the rows addStoredPhotos wrote, in order

    // The pickers set by tests can capture locals by reference; removing them here keeps a later
    // test from calling into a finished one.
    ~PanelFixture() override { setDatePicker({}); }

    // Writes rows without a picture. The order number is the count of rows added so far, so calls
    // can be chained: 2 photos and then 1 get the orders 0, 1 and 2. The default caption "|" is
    // the stored form of no date and no text.
    void addStoredPhotos(int count, const QString& caption = "|")
    {
        for (int i = 0; i < count; ++i)
            stored << test::insertRow("photo_sheet_items", {{"owner_type", "independent"},
                                                            {"owner_id", "s1"},
                                                            {"sort_order", int(stored.size())},
                                                            {"caption", caption}});
    }

    void open()
    {
        panel = std::make_unique<PhotoSheetPanel>("independent", "s1", QStringLiteral("사진대지"));
        panel->resize(1000, 700);
        panel->show();
        // ASSERT leaves just this helper, not the test that called it, so after a timeout the test
        // body still goes on.
        ASSERT_TRUE(test::waitUntil([&] { return !panel->isLoading(); }));
    }

    // Reads the whole table without filtering by owner, so the counts in the tests hold because no
    // other owner has rows in it.
    static QJsonArray photoRows() { return test::tableRows("photo_sheet_items"); }
    QStringList photoObjects() const { return backend.objectKeys("photo-sheets"); }

    // A panel whose captions go with its owner's save, or one showing through `pictures`.
    void openWith(PhotoPanelOptions options)
    {
        // Takes the store explicitly, for the same owner as `open`, so that options can be passed
        // along with it.
        panel = std::make_unique<PhotoSheetPanel>(PhotoStore::photoSheets("independent", "s1"),
                                                  QStringLiteral("사진대지"), std::move(options));
        panel->resize(1000, 700);
        panel->show();
        ASSERT_TRUE(test::waitUntil([&] { return !panel->isLoading(); }));
    }

    // GETs of stored photos since the waves were reset, by key.
    QStringList photoGets() const
    {
        // "/photo-sheets/" is 14 characters long, so cutting there leaves the object's key:
        // ".../photo-sheets/s1/a.jpg" becomes "s1/a.jpg". Repeated downloads stay in the list,
        // which lets its size serve as a request count.
        QStringList keys;
        for (const test::WaveCountingTransport::Sent& s : backend.waves().sent())
            if (s.method == "GET" && s.path.contains(QStringLiteral("/photo-sheets/")))
                keys << s.path.mid(s.path.indexOf(QStringLiteral("/photo-sheets/")) + 14);
        return keys;
    }

    static QString storedCaption(const QString& id)
    {
        for (const QJsonValue& row : photoRows())
            if (row.toObject().value("id") == id)
                return row.toObject().value("caption").toString();
        // Tells a row that is gone from one whose caption is empty.
        return "<missing>";
    }
};

TEST_F(PanelFixture, WithoutPhotosOneEmptyPage)
{
    open();
    EXPECT_EQ(panel->headerText(), QStringLiteral("사진 0장"));
    EXPECT_TRUE(panel->emptyLabel()->isVisible());
    EXPECT_EQ(panel->pageText(), "1 / 1");
    EXPECT_FALSE(panel->previousButton()->isEnabled());
    EXPECT_FALSE(panel->nextButton()->isEnabled());
    EXPECT_FALSE(panel->preview()->upper().present);
    EXPECT_FALSE(panel->preview()->lower().present);
}

TEST_F(PanelFixture, PagesOfTwoAndDeletingMovesOffAVanishedPage)
{
    addStoredPhotos(3);
    open();
    EXPECT_EQ(panel->pageText(), "1 / 2");
    // Three photos at two to a page leave the third alone in the upper half of page 2.
    panel->nextButton()->click();
    EXPECT_EQ(panel->pageText(), "2 / 2");
    EXPECT_TRUE(panel->preview()->upper().present);
    EXPECT_FALSE(panel->preview()->lower().present);
    EXPECT_FALSE(panel->nextButton()->isEnabled());

    // Tiles are indexed over the whole list, not within the page. Removing index 2 leaves two
    // photos, hence one page, and the panel has to step back from the page it was showing.
    panel->tile(2)->deleteButton->click();
    ASSERT_TRUE(test::waitUntil([&] { return panel->items().size() == 2; }));
    EXPECT_EQ(panel->pageText(), "1 / 1");
    EXPECT_EQ(panel->headerText(), QStringLiteral("사진 2장"));
    EXPECT_EQ(photoRows().size(), 2);

    panel->tile(0)->deleteButton->click();
    ASSERT_TRUE(test::waitUntil([&] { return panel->items().size() == 1; }));
    // The remaining photo was the second one; its label is renumbered from its new position.
    EXPECT_EQ(panel->tile(0)->number->text(), QStringLiteral("사진 1"));
    EXPECT_EQ(panel->page(), 0);
}

TEST_F(PanelFixture, DropTakesOnlyImageNamesAndKeepsTheirCase)
{
    open();
    // The upper-case extension must both pass the image check and survive into the storage path.
    const QString png = test::writeImageFile(files.path(), "PHOTO.PNG", Qt::red);
    QFile pdf(files.file("doc.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
    pdf.write("%PDF");
    pdf.close();
    QFile bare(files.file("noext"));
    ASSERT_TRUE(bare.open(QIODevice::WriteOnly));
    bare.write("x");
    bare.close();
    QDir(files.path()).mkdir("folder");

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(png)});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // `sendEvent` delivers before it returns, so the overlay can be checked without waiting.
    QApplication::sendEvent(panel.get(), &enter);
    EXPECT_TRUE(panel->isDragging());
    EXPECT_TRUE(panel->dropOverlay()->isVisible());
    QDragLeaveEvent leave;
    QApplication::sendEvent(panel.get(), &leave);
    EXPECT_FALSE(panel->dropOverlay()->isVisible());

    // Of the four entries the folder, the PDF and the file without an extension are passed over by
    // name, and one photo results.
    test::dropFiles(panel.get(), {files.file("folder"), files.file("doc.pdf"), png, files.file("noext")});
    ASSERT_TRUE(test::waitUntil([&] { return !panel->isBusy(); }));
    ASSERT_EQ(panel->items().size(), 1);
    EXPECT_TRUE(panel->items().first().storagePath->endsWith(".PNG"));
    EXPECT_EQ(photoObjects().size(), 2) << "the picture and its print copy";
    EXPECT_TRUE(photoObjects().contains(photoPrintCopyKey(*panel->items().first().storagePath)));
    EXPECT_EQ(Toast::current(panel.get()), nullptr) << "skipped entries raise no message";

    // A folder whose name looks like an image fails to read and says so.
    QDir(files.path()).mkdir("album.jpg");
    // This name passes the filter that quietly dropped "folder", so the failure comes from reading
    // the entry and is reported.
    test::dropFiles(panel.get(), {files.file("album.jpg")});
    ASSERT_TRUE(test::waitUntil([&] { return Toast::current(panel.get()) != nullptr; }));
    EXPECT_TRUE(Toast::current(panel.get())->text().startsWith(QStringLiteral("드롭 처리 실패: ")));
}

TEST_F(PanelFixture, UploadFailureIsReportedAndChangesNothing)
{
    open();
    // Set after opening, so that the panel loads normally and the refusal meets the upload.
    backend.refuseWhen(test::isStorageRequest);
    test::dropFiles(panel.get(), {test::writeImageFile(files.path(), "a.jpg", Qt::blue, "JPG")});
    // Waits for the message and for the end of the work, since the list is compared right after.
    ASSERT_TRUE(test::waitUntil([&] { return Toast::current(panel.get()) != nullptr && !panel->isBusy(); }));
    EXPECT_TRUE(Toast::current(panel.get())->text().startsWith(QStringLiteral("업로드 실패: ")));
    EXPECT_TRUE(panel->items().isEmpty());
    backend.refuseWhen({});
    EXPECT_TRUE(photoRows().isEmpty());
    EXPECT_TRUE(photoObjects().isEmpty());
}

// A file that only carries an image's name is refused before anything is stored, so it is
// never counted, previewed and then missing from the PDF.
TEST_F(PanelFixture, AFileThatIsNoPictureIsRefusedAndNothingIsUploaded)
{
    open();
    QFile text(files.file("notes.png"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("this is a text file, not a picture\n");
    text.close();
    // The refused file comes first in the same drop, which shows that it does not keep the picture
    // after it from being uploaded.
    test::dropFiles(panel.get(), {files.file("notes.png"), test::writeImageFile(files.path(), "real.png", Qt::red)});
    ASSERT_TRUE(test::waitUntil([&] { return !panel->isBusy() && panel->items().size() == 1; }));
    ASSERT_NE(Toast::current(panel.get()), nullptr);
    EXPECT_EQ(Toast::current(panel.get())->text(), QStringLiteral("업로드 실패: 이미지 파일이 아닙니다: notes.png"));
    ASSERT_EQ(photoObjects().size(), 2) << "only the picture (and its print copy) reached the storage";
    EXPECT_TRUE(photoObjects().contains(photoPrintCopyKey(*panel->items().first().storagePath)));
}

TEST_F(PanelFixture, DatesAndCaptionsAreWrittenWithTheBar)
{
    addStoredPhotos(2, QStringLiteral("다른 앱 글"));
    open();
    // A stored caption without a bar is read as text alone, with no date.
    EXPECT_EQ(panel->tile(0)->captionField->text(), QStringLiteral("다른 앱 글"));
    EXPECT_EQ(panel->tile(0)->dateButton->text(), QStringLiteral("날짜 선택"));

    // Cancelling the picker changes and saves nothing.
    setDatePicker([](QWidget*, QDate, QDate, QDate) { return std::optional<QDate>(); });
    // The replaced picker answers at once instead of opening a dialog, so the result can be
    // checked straight after the click.
    panel->tile(0)->dateButton->click();
    EXPECT_FALSE(panel->dateOf(stored[0]));

    QDate offered;
    // The expectations inside the picker check the range the panel offers, while `offered` carries
    // the proposed day out to the test.
    setDatePicker([&](QWidget*, QDate initial, QDate first, QDate last) {
        offered = initial;
        EXPECT_EQ(first, QDate(2020, 1, 1));
        EXPECT_EQ(last, QDate(2100, 1, 1));
        return std::optional<QDate>(QDate(2024, 6, 3));
    });
    // The photo has no date yet, so the picker starts at today. The clock is pinned just around
    // the click, where that day is read.
    test::pinClock(QDateTime(QDate(2026, 3, 5), QTime(9, 0)));
    panel->tile(0)->dateButton->click();
    test::unpinClock();
    EXPECT_EQ(offered, QDate(2026, 3, 5)) << "the clock's day";
    EXPECT_EQ(panel->tile(0)->dateButton->text(), "2024-06-03");
    ASSERT_TRUE(test::waitUntil([&] { return storedCaption(stored[0]) == QStringLiteral("2024-06-03|다른 앱 글"); }));
    // The bar belongs to the stored form; the preview joins date and text with a space.
    EXPECT_EQ(panel->preview()->upper().caption, QStringLiteral("2024-06-03 다른 앱 글"));

    // `setText` does not emit `editingFinished`, so no edit has been committed when `saveAll` is
    // called, and it has to take the text from the field itself.
    panel->tile(1)->captionField->setText("");
    bool saved = false;
    panel->saveAll([&] { saved = true; });
    ASSERT_TRUE(test::waitUntil([&] { return saved; }));
    EXPECT_EQ(storedCaption(stored[1]), "|");
}

// A delete the database refuses says so and leaves the photo whole: its row and its files.
TEST_F(PanelFixture, ARefusedDeleteSaysSoAndKeepsThePhotoWhole)
{
    open();
    test::dropFiles(panel.get(), {test::writeImageFile(files.path(), "a.jpg", Qt::blue, "JPG")});
    ASSERT_TRUE(test::waitUntil([&] { return !panel->isBusy() && panel->items().size() == 1; }));
    const QStringList objects = photoObjects();
    ASSERT_EQ(objects.size(), 2);
    // Refuses the row's deletion and nothing else. Requests to the storage would still succeed, so
    // a panel that removed the files before the row would be caught by the comparison of objects
    // below.
    backend.refuseWhen([](const HttpRequest& r) { return test::isTableRequest(r, "photo_sheet_items", "DELETE"); });
    panel->tile(0)->deleteButton->click();
    ASSERT_TRUE(test::waitUntil([&] { return Toast::current(panel.get()) != nullptr; }));
    backend.refuseWhen({});
    EXPECT_TRUE(test::toastText(panel.get()).startsWith(QStringLiteral("삭제 실패: ")))
        << test::toastText(panel.get()).toStdString();
    EXPECT_EQ(panel->items().size(), 1);
    EXPECT_EQ(photoRows().size(), 1);
    EXPECT_EQ(photoObjects(), objects) << "the picture stays with its row";

    // The same tile can be deleted again once the refusal is lifted, and this time the row goes
    // together with the picture and its print copy.
    panel->tile(0)->deleteButton->click();
    ASSERT_TRUE(test::waitUntil([&] { return panel->items().isEmpty(); }));
    EXPECT_TRUE(photoRows().isEmpty());
    EXPECT_TRUE(photoObjects().isEmpty());
}

// The panel stores captions outside the editor's unsaved changes: a caption it could not
// store says so on a bar that stays and keeps the text, and saveAll never reports it stored.
TEST_F(PanelFixture, ACaptionThatCannotBeStoredIsSaidAndKept)
{
    addStoredPhotos(2, QStringLiteral("|처음"));
    open();
    // Loading and other requests still pass; updates of caption rows alone are refused.
    backend.refuseWhen([](const HttpRequest& r) { return test::isTableRequest(r, "photo_sheet_items", "PATCH"); });
    panel->tile(0)->captionField->setText(QStringLiteral("기둥 철근"));
    // Setting text from code does not emit this signal, so the test sends it the way leaving the
    // field or pressing Enter would.
    emit panel->tile(0)->captionField->editingFinished();
    ASSERT_TRUE(test::waitUntil([&] { return Toast::current(panel.get()) != nullptr; }));
    EXPECT_TRUE(test::toastText(panel.get()).startsWith(QStringLiteral("사진 설명 저장 실패: ")))
        << test::toastText(panel.get()).toStdString();
    EXPECT_EQ(panel->tile(0)->captionField->text(), QStringLiteral("기둥 철근"));
    EXPECT_EQ(storedCaption(stored[0]), QStringLiteral("|처음"));

    bool done = false;
    bool failed = false;
    // One of the two callbacks reports the outcome. With the refusal still in place it must be the
    // second, although the earlier attempt has already shown its message.
    panel->saveAll([&] { done = true; }, [&](std::exception_ptr) { failed = true; });
    ASSERT_TRUE(test::waitUntil([&] { return done || failed; }));
    EXPECT_TRUE(failed);
    EXPECT_FALSE(done);

    backend.refuseWhen({});
    failed = false;
    // Nothing is typed again: the text kept in the field is what this attempt stores.
    panel->saveAll([&] { done = true; }, [&](std::exception_ptr) { failed = true; });
    ASSERT_TRUE(test::waitUntil([&] { return done || failed; }));
    EXPECT_TRUE(done);
    EXPECT_EQ(storedCaption(stored[0]), QStringLiteral("|기둥 철근"));
}

// A caption stops at what prints whole and says so; typing and pasting past it are not
// taken, and a longer caption another app stored is kept as it is.
TEST_F(PanelFixture, ACaptionStopsAtWhatPrintsWholeAndSaysSo)
{
    // Twenty characters past the limit, to show that loading does not cut what is already stored.
    const QString longer = QStringLiteral("가").repeated(PhotoSheetPdf::captionMaxLength + 20);
    addStoredPhotos(1, QStringLiteral("|") + longer);
    addStoredPhotos(1);
    open();
    QLineEdit* stored = panel->tile(0)->captionField;
    EXPECT_EQ(stored->text(), longer) << "another app's caption is shown whole";

    QLineEdit* field = panel->tile(1)->captionField;
    test::showActive(panel.get());
    field->setFocus();
    // One character short of the limit, so of the two typed next "다" still fits and "라" is not
    // taken, which gives the ending "나다".
    field->setText(QStringLiteral("나").repeated(PhotoSheetPdf::captionMaxLength - 1));
    test::typeText(QStringLiteral("다라"));
    ASSERT_TRUE(test::waitUntil([&] {
        return test::toastText(panel.get()) == QStringLiteral("사진 설명은 인쇄되는 400자까지 입력할 수 있습니다");
    })) << test::toastText(panel.get()).toStdString();
    EXPECT_EQ(field->text().size(), PhotoSheetPdf::captionMaxLength);
    EXPECT_TRUE(field->text().endsWith(QStringLiteral("나다")));

    field->clear();
    // Fifty characters too many in a single insertion; what fits is kept rather than the whole
    // paste being dropped.
    field->insert(QStringLiteral("마").repeated(PhotoSheetPdf::captionMaxLength + 50)); // a paste
    ASSERT_TRUE(test::waitUntil([&] { return field->text().size() == PhotoSheetPdf::captionMaxLength; }));
}

// A photo is shown from its print copy and the copies of every photo come at once: the list,
// then the copies, whatever their number. Only a photo stored without a copy (before copies
// were made) is fetched whole. What the panel downloaded, a PDF built through the same
// pictures prints without downloading it again.
TEST_F(PanelFixture, PhotosShowFromTheirPrintCopiesAllAtOnce)
{
    QList<PhotoSheetItem> uploaded;
    for (int i = 0; i < 7; ++i)
        uploaded << PhotoSheetService::upload(
            "independent", "s1", QStringLiteral("p%1.jpg").arg(i),
            test::imageBytes(QSize(64, 48), Qt::darkCyan, QImage::Format_RGB32, "JPG"), i);
    const QString bare = *uploaded.last().storagePath;
    // Without its print copy the seventh photo stands for one stored before copies were made.
    test::removeObjects("photo-sheets", {photoPrintCopyKey(bare)});
    // Shared by the panel and the PDF build below, so that the second can use what the first
    // downloaded.
    auto pictures = std::make_shared<SpooledPictures>();
    // The uploads above sent requests as well; from here on just those of the panel are counted.
    backend.waves().reset();
    openWith({.pictures = pictures});
    ASSERT_TRUE(test::waitUntil([&] {
        for (int i = 0; i < 7; ++i)
            if (panel->tile(i)->thumbnail->pixmap().isNull())
                return false;
        return true;
    }));
    // Lets late requests arrive before the list is read, so that an unneeded download cannot slip
    // past the count.
    ASSERT_TRUE(test::settle());
    const QStringList gets = photoGets();
    for (const PhotoSheetItem& item : std::as_const(uploaded)) {
        EXPECT_TRUE(gets.contains(photoPrintCopyKey(*item.storagePath)));
        EXPECT_EQ(gets.contains(*item.storagePath), *item.storagePath == bare) << item.storagePath->toStdString();
    }
    // Seven requests for copies, including the one that is not there, and one for the original of
    // the photo without a copy.
    EXPECT_EQ(gets.size(), 8);
    EXPECT_EQ(backend.waves().waves(), 3) << "the list, the copies at once, the one original";

    backend.waves().reset();
    PhotoSheetPdf::LastBuild last(*pictures);
    const QByteArray pdf = last.buildBytes(PhotoSheet{.id = "s1", .title = QStringLiteral("점검")});
    // Seven photos at two to a page take four pages.
    EXPECT_EQ(test::pdfPageCount(test::writeTestPdf("panel_pictures.pdf", pdf)), 4);
    EXPECT_EQ(photoGets(), QStringList{photoPrintCopyKey(bare)}) << "only the copy that is not there is looked for";
}

// Captions that go with the owner's save are never written by the panel (not on Enter, not on
// leaving the field, not when a date is picked): a save that fails leaves none of them
// stored. The panel says which are typed and not yet saved until the owner stored them.
TEST_F(PanelFixture, CaptionsThatGoWithTheOwnersSaveAreLeftToIt)
{
    addStoredPhotos(2, QStringLiteral("|처음"));
    addStoredPhotos(1, QStringLiteral("다른 앱 글")); // written back with a bar, but not a change
    openWith({.captionsGoWithSave = true});
    EXPECT_TRUE(panel->unsavedCaptions().isEmpty()) << panel->unsavedCaptions().join(", ").toStdString();

    // Loading has already sent its requests; the zero expected below covers just the edits.
    backend.waves().reset();
    panel->tile(0)->captionField->setText(QStringLiteral("기초 타설"));
    emit panel->tile(0)->captionField->editingFinished();
    setDatePicker([](QWidget*, QDate, QDate, QDate) { return std::optional<QDate>(QDate(2024, 6, 3)); });
    panel->tile(1)->dateButton->click();
    // A write started by mistake would be sent by now, so the zero that follows means something.
    ASSERT_TRUE(test::settle());
    EXPECT_EQ(backend.waves().requests(), 0);
    EXPECT_EQ(storedCaption(stored[0]), QStringLiteral("|처음"));
    EXPECT_EQ(panel->preview()->upper().caption, QStringLiteral("기초 타설"));
    // Each entry is the row's id, a colon and the caption in its stored form, so a picked date
    // shows up as a change just as typed text does.
    const QStringList typed{stored[0] + QStringLiteral(":|기초 타설"), stored[1] + QStringLiteral(":2024-06-03|처음")};
    EXPECT_EQ(panel->unsavedCaptions(), typed);

    // The writes cover all three photos, while two are listed as unsaved: the untouched third gets
    // its bar here, yet that alone does not make it a change.
    const QList<PhotoCaptionWrite> writes = panel->captionWrites();
    ASSERT_EQ(writes.size(), 3);
    EXPECT_EQ(writes[2].caption, QStringLiteral("|다른 앱 글"));
    // The owner hands back what it stored, and these captions become the state that later edits
    // are compared with.
    panel->captionsStored(writes);
    EXPECT_TRUE(panel->unsavedCaptions().isEmpty());

    // A photo deleted with its caption typed takes the caption with it.
    panel->tile(2)->captionField->setText(QStringLiteral("지울 것"));
    EXPECT_EQ(panel->unsavedCaptions().size(), 1);
    // The deleted photo's entry must go too, or the owner would go on seeing an unsaved caption
    // for a row that no longer exists.
    panel->tile(2)->deleteButton->click();
    ASSERT_TRUE(test::waitUntil([&] { return panel->items().size() == 2; }));
    EXPECT_TRUE(panel->unsavedCaptions().isEmpty());
}

} // namespace
} // namespace veltaro
