/*
 * Exercises the work plan editor from the first keystroke to the archived document. A test opens
 * WorkPlanWrite on a new or stored plan, changes it through fields, seats or a copied plan, and
 * reads the resulting rows back from the test backend. Saves run in the background, so tests wait
 * on isSaving(), docId() or the close callback before they read. The backend can refuse or hold
 * back chosen requests, which produces the failed and overlapping writes. The plan's id ties its
 * row, its photos and its archive entry together.
 */
#include "desktop/screens/workplan/work_plan_write.h"
#include "desktop/widgets/kit/sign_pad.h"
#include "desktop/widgets/kit/sign_slot.h"
#include "desktop/widgets/photosheet/photo_sheet_panel.h"
#include "desktop/widgets/workplan/seal_choice_dialog.h"
#include "desktop/widgets/workplan/work_plan_type_picker.h"
#include "models/photosheet/photo_sheet_item.h"
#include "platform/http/http_types.h"
#include "services/archive/document_archive_service.h"
#include "services/photosheet/photo_sheet_service.h"
#include "services/workplan/work_plan_service.h"
#include "support/archive_runs.h"
#include "support/dialogs.h"
#include "support/fake_system_services.h"
#include "support/image_bytes.h"
#include "support/mouse_events.h"
#include "support/photo_test_files.h"
#include "support/sample_sites.h"
#include "support/shown_text.h"
#include "support/stored_rows.h"
#include "support/temp_dir.h"
#include "support/wait.h"
#include "widgets/pdf_preview_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSemaphore>
#include <QToolButton>

#include <algorithm>
#include <atomic>

using namespace veltaro;

namespace {
// New plans are expected to carry this date, and a plan without a write date is archived under it.
const QDate kPlanWriteToday(2026, 3, 5);

struct WorkPlanWriteTest : ::testing::Test {
    test::SampleSites sample{QDateTime(kPlanWriteToday, QTime(9, 0))};
    // Must stay below sample: members are initialised in order of declaration, and the site is
    // created through it.
    test::SiteRef site = sample.addSite(QStringLiteral("한빛 현장"));
    // Set by the editor's close callback. A test that waits for a second close has to set it back
    // to false first, or the wait ends at once.
    bool closed = false;

    // A stored log brings its own kind, so kind is used only when log is empty. Returns after
    // preparation has ended, when the form can be filled in.
    std::unique_ptr<WorkPlanWrite> open(std::optional<WorkPlanLog> log, const char* kind = "excavator")
    {
        auto editor = std::make_unique<WorkPlanWrite>(site, log, log ? nullptr : WorkPlanType::byKey(kind),
                                                      [this] { closed = true; });
        editor->resize(1100, 900);
        editor->show();
        EXPECT_TRUE(test::waitUntil([&] { return !editor->isPreparing(); }));
        return editor;
    }

    QJsonArray rows() { return test::tableRows("work_plan_logs"); }

    // Gives the plan's archive row only when there is exactly one. None or a duplicate gives an
    // empty object, so a check on the title also fails if a plan was filed twice.
    QJsonObject archived(const QString& id)
    {
        EXPECT_TRUE(test::archivesFiled());
        const QJsonArray found = test::rowsWhere("document_archive", "source_doc_id", id);
        return found.size() == 1 ? found.first().toObject() : QJsonObject();
    }
};
} // namespace

TEST_F(WorkPlanWriteTest, NothingIsStoredBeforeTheFirstSaveAndLaterSavesUpdateTheSameRow)
{
    {
        // The inner scope destroys this editor before the table is read, so a write caused by
        // closing or by destruction would be noticed too.
        const auto editor = open(std::nullopt);
        editor->field("work_name")->setText("터파기");
        editor->findChild<QToolButton*>("backButton")->click();
        EXPECT_TRUE(closed);
    }
    // Leaves time for a late write to arrive; otherwise the empty table might only mean that it
    // was read too early.
    test::settle();
    EXPECT_TRUE(rows().isEmpty());

    const auto editor = open(std::nullopt);
    EXPECT_EQ(editor->bandTitles().first(), "1. 작업개요");
    editor->field("work_name")->setText("터파기");
    editor->tempSave();
    ASSERT_TRUE(test::waitUntil([&] { return test::toastText(editor.get()) == "임시저장되었습니다"; }));
    // The second save must find the row made by the first, so one row is expected. The spaces
    // around 7 are dropped, and the value is kept inside sections under "_headcount".
    editor->field("headcount")->setText(" 7 ");
    editor->tempSave();
    ASSERT_TRUE(test::waitUntil([&] { return !editor->isSaving(); }));
    const QJsonArray stored = rows();
    ASSERT_EQ(stored.size(), 1);
    const WorkPlanLog log = WorkPlanLog::fromMap(stored.first().toObject());
    EXPECT_EQ(log.planType, "excavator");
    EXPECT_EQ(log.typeLabel, "굴착기");
    EXPECT_EQ(log.siteName, site.name);
    EXPECT_EQ(log.sections.value("_headcount"), "7");
    EXPECT_EQ(log.writeDate->date(), kPlanWriteToday);

    const auto scaffold = open(std::nullopt, "scaffold");
    // The numbers follow the position without a gap: index 2 is "3.", index 3 is "4." and the last
    // of six is "6.".
    const QStringList bands = scaffold->bandTitles();
    ASSERT_EQ(bands.size(), 6) << bands.join(" | ").toStdString();
    EXPECT_EQ(bands[2], "3. 조립도 / 상세도");
    EXPECT_TRUE(bands[3].startsWith("4. ")) << "the attachment row between them takes no number";
    EXPECT_EQ(bands.last(), "6. 사진대지");
}

// Previewing saves the plan first. Here that insert is refused, and the document must still open
// with what the form holds.
TEST_F(WorkPlanWriteTest, APreviewAfterARefusedInsertStillShowsThePlan)
{
    const auto editor = open(std::nullopt);
    sample.backend.refuseWhen([](const HttpRequest& r) { return test::isTableRequest(r, "work_plan_logs", "POST"); });
    bool previewed = false;
    QString toastWhilePreviewing;
    test::onNextDialog<PdfPreviewDialog>([&](PdfPreviewDialog* dialog) {
        previewed = true;
        // Read while the dialog is open, which shows that the failure is already reported then and
        // not only after the document is closed.
        toastWhilePreviewing = test::toastText(editor.get());
        dialog->reject();
    });
    editor->preview();
    ASSERT_TRUE(test::waitUntil([&] { return previewed; }));
    EXPECT_TRUE(toastWhilePreviewing.startsWith("저장 실패: ")) << toastWhilePreviewing.toStdString();
    EXPECT_TRUE(rows().isEmpty());
    // The id made for the document is kept though nothing was stored: a retry writes that row.
    EXPECT_TRUE(editor->docId());
}

TEST_F(WorkPlanWriteTest, SaveArchivesUnderTheKindsLabelAndClosesEvenWhenTheUploadFails)
{
    {
        // No work name is typed, so the archive title has to fall back to the label of the kind.
        const auto editor = open(std::nullopt, "scaffold");
        editor->saveAndClose();
        ASSERT_TRUE(test::waitUntil([&] { return closed; }));
    }
    const QString id = rows().first().toObject().value("id").toString();
    ASSERT_TRUE(test::settle()); // archived after the save ended
    EXPECT_EQ(archived(id).value("title").toString(), "비계");
    EXPECT_EQ(archived(id).value("source").toString(), "desktop");

    WorkPlanLog undated;
    undated.siteId = site.id;
    undated.planType = "excavator";
    undated.workName = "  배관 굴착 ";
    undated.writeDate = QDateTime(QDate(2025, 1, 2), QTime(8, 0));
    undated = WorkPlanService::create(undated);
    // Only the copy handed to the editor loses its date. The row was stored with 2 January 2025,
    // so a work_date of 5 March 2026 can come only from the fallback to today.
    undated.writeDate.reset();
    closed = false;
    {
        const auto editor = open(undated);
        editor->saveAndClose();
        ASSERT_TRUE(test::waitUntil([&] { return closed; }));
    }
    ASSERT_TRUE(test::settle()); // archived after the save ended
    // The title is the work name without its outer spaces.
    EXPECT_EQ(archived(undated.id).value("title").toString(), "배관 굴착");
    EXPECT_EQ(archived(undated.id).value("work_date").toString(), kPlanWriteToday.toString(Qt::ISODate))
        << "no write date: today";

    closed = false;
    // Only storage requests are refused; table requests still pass. The plan's row is therefore
    // written, the upload of its document fails, and the editor has to close all the same. The
    // three rows are the scaffold plan, the undated one and this one.
    sample.backend.refuseWhen([](const HttpRequest& r) { return test::isStorageRequest(r); });
    const auto editor = open(std::nullopt);
    editor->field("work_name")->setText("  굴착  ");
    editor->saveAndClose();
    ASSERT_TRUE(test::waitUntil([&] { return closed; }));
    EXPECT_EQ(rows().size(), 3) << "stored although its archive upload was refused";
}

// Seals belong to the kind they were given for, so changing it clears each seat. A stored key that
// is not known opens as the first kind.
TEST_F(WorkPlanWriteTest, AKindChangeEmptiesTheSeatsAndAnUnknownKindOpensAsTheFirst)
{
    const auto editor = open(std::nullopt);
    editor->setSeat(WpSeat::writer, SignRecord::fromImage(test::imageBytes(QSize(20, 10))), false);
    editor->changeKind(*WorkPlanType::byKey("mobile_crane"));
    for (WpSeat seat : wpSeats)
        EXPECT_FALSE(editor->model().seat(seat));
    EXPECT_EQ(editor->kind().key, "mobile_crane");

    WorkPlanLog odd;
    odd.siteId = site.id;
    odd.planType = "spaceship";
    odd = WorkPlanService::create(odd);
    const auto stored = open(odd);
    EXPECT_EQ(stored->kind().label, "굴착기");
    // The replacement is not limited to the screen: the next save writes the first kind's key and
    // category into the row.
    stored->tempSave();
    ASSERT_TRUE(test::waitUntil([&] { return !stored->isSaving(); }));
    const WorkPlanLog after = WorkPlanService::list(site.id).first();
    EXPECT_EQ(after.planType, "excavator");
    EXPECT_EQ(after.typeCategory, "차량계 건설기계");
}

TEST_F(WorkPlanWriteTest, ASealPickedFromAFileIsStoredUnconvertedWithItsOffset)
{
    test::ScopedFakeSystemServices system;
    test::TempDir dir;
    // A JPEG is used so that re-encoding would show: the model, the slot and the stored value are
    // each compared with these exact bytes.
    const QByteArray jpeg = test::imageBytes(QSize(30, 20), Qt::red, QImage::Format_RGB32, "JPG");
    QFile file(dir.file("seal.jpg"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(jpeg);
    file.close();
    system->filesToOpen = {file.fileName()};

    const auto editor = open(std::nullopt);
    // Saved first so that there is a row for the seal to be written into; before the first save
    // nothing is stored.
    editor->tempSave();
    ASSERT_TRUE(test::waitUntil([&] { return editor->docId().has_value() && !editor->isSaving(); }));
    // The choice dialog opens inside fillSeat(), so its answer has to be ready beforehand. The
    // upload button then takes the file named in filesToOpen.
    test::onNextDialog<SealChoiceDialog>([](SealChoiceDialog* d) { d->uploadButton()->click(); });
    editor->fillSeat(WpSeat::manager);
    ASSERT_TRUE(editor->model().seat(WpSeat::manager));
    EXPECT_EQ(editor->model().seat(WpSeat::manager)->img, jpeg);
    ASSERT_TRUE(test::waitUntil([&] {
        return WorkPlanService::list(site.id).first().sections.value("_approval").toObject().contains("manager");
    })) << "a new seal is written at once";
    SignSlot* slot = editor->seatSlot(WpSeat::manager);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->values().image, jpeg);

    // The record holds the image, the scale and then the offsets. With false as the last argument
    // the test leaves storing to the tempSave() that follows.
    editor->setSeat(WpSeat::manager, SignRecord{jpeg, 1.5, 120, -30}, false);
    editor->tempSave();
    ASSERT_TRUE(test::waitUntil([&] { return !editor->isSaving(); }));
    const QJsonObject seat =
        WorkPlanService::list(site.id).first().sections.value("_approval").toObject().value("manager").toObject();
    // The image is kept in the row as base64 text, while scale and offset are plain numbers.
    EXPECT_EQ(QByteArray::fromBase64(seat.value("img").toString().toLatin1()), jpeg);
    EXPECT_EQ(seat.value("dx").toDouble(), 120);
    EXPECT_EQ(seat.value("scale").toDouble(), 1.5);
}

TEST_F(WorkPlanWriteTest, SeatsKeepTheirBoxWithinTheScaleLimits)
{
    const auto editor = open(std::nullopt);
    const QByteArray png = test::imageBytes(QSize(40, 40));
    // The box is 46 by 40 at scale 1 and grows with it: 2.4 gives 110.4 by 96. At 0.4 the height
    // is 16, but the width would be 18.4 and is held at 24.
    const struct {
        double scale;
        QSizeF box;
    } cases[] = {{0.4, {24, 16}}, {1, {46, 40}}, {2.4, {110.4, 96}}};
    for (const auto& c : cases) {
        editor->setSeat(WpSeat::writer, SignRecord{png, c.scale, 0, 0}, false);
        EXPECT_EQ(editor->seatSlot(WpSeat::writer)->boxRect().size(), c.box) << c.scale;
    }

    editor->setSeat(WpSeat::writer, SignRecord::fromImage(png), false);
    SignSlot* slot = editor->seatSlot(WpSeat::writer);
    // The slot has to be selected before its handle is dragged.
    test::click(slot, slot->boxRect().center());
    ASSERT_TRUE(slot->isSelected());
    const QPointF handle = slot->resizeHandleRect().center();
    // Starting at scale 1, the move by 400 hits the limit of 2.4. The pointer then returns by 23,
    // which is half of the base width of 46, so 0.5 comes off and 1.9 is left. Measured from the
    // start of the drag, 377 would still be far over the limit and the scale would not move. The
    // 30 downwards has no effect.
    test::dragOnScreen(slot, {handle, handle + QPointF(400, 0), handle + QPointF(377, 30)});
    EXPECT_DOUBLE_EQ(editor->model().seat(WpSeat::writer)->scale, 1.9) << "stops at 2.4, then changes back at once";
}

TEST_F(WorkPlanWriteTest, ABlankPadLeavesTheSeatEmptyWithoutAMessage)
{
    const auto editor = open(std::nullopt);
    test::onNextDialog<SealChoiceDialog>([](SealChoiceDialog* d) { d->drawButton()->click(); });
    editor->fillSeat(WpSeat::supervisor);
    // fillSeat() has returned while the pad is still open, so the pad is found as a child of the
    // editor and operated from here.
    auto* pad = editor->findChild<SignPadDialog*>();
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(pad->findChild<QLabel*>("signPadTitle")->text(), "직인 / 서명");
    for (QPushButton* button : pad->findChildren<QPushButton*>())
        if (button->text() == "입력")
            button->click();
    test::settle();
    EXPECT_FALSE(editor->model().seat(WpSeat::supervisor));
    EXPECT_TRUE(editor->seatSlot(WpSeat::supervisor)->isEmpty());
    EXPECT_EQ(test::toastText(editor.get()), QString());
}

TEST_F(WorkPlanWriteTest, ASealMovedOutsideItsCellStaysThere)
{
    const auto editor = open(std::nullopt);
    editor->field("work_name")->setText("하수관 터파기");
    test::saveShot(editor.get(), "work_plan_write_new.png");
    const QByteArray seal = test::imageBytes(QSize(46, 40), Qt::red);
    for (WpSeat seat : wpSeats)
        editor->setSeat(seat, SignRecord::fromImage(seal), false);
    // At scale 1.3 the box is 52 high instead of 40, and the offset moves it as well, so it has to
    // reach beyond its cell.
    editor->setSeat(WpSeat::manager, SignRecord{seal, 1.3, 90, 40}, false);
    test::settle();
    SignSlot* moved = editor->seatSlot(WpSeat::manager);
    EXPECT_GT(moved->boxInAnchor().bottom(), 48) << "the cell does not clip the seal";
    // current() builds the plan from the form without saving. The offset must come out as 90, not
    // cut back to fit the cell.
    EXPECT_EQ(
        editor->current().sections.value("_approval").toObject().value("manager").toObject().value("dx").toDouble(),
        90);
    test::saveShot(editor.get(), "work_plan_write_seats.png");
}

// Two writes to the same row overlap here: a smaller one for the seal, started first and held up,
// and a full save with the new headcount. Whichever way they are ordered, the row must end with
// the 9.
TEST_F(WorkPlanWriteTest, ASectionsWriteHeldBackNeverOverwritesALaterSave)
{
    const auto editor = open(std::nullopt);
    editor->tempSave();
    ASSERT_TRUE(test::waitUntil([&] { return editor->docId().has_value() && !editor->isSaving(); }));
    QSemaphore release;
    std::atomic<bool> held{false};
    sample.backend.intercept([&](const HttpRequest& r) -> std::optional<HttpResponse> {
        // A PATCH without work_name in its body is the seal's own write, not a full save. The
        // exchange on held makes only the first such request wait, and the limit of ten seconds
        // keeps a failing test from hanging.
        if (test::isTableRequest(r, "work_plan_logs", "PATCH") && !r.body.contains("work_name") && !held.exchange(true))
            release.tryAcquire(1, 10000);
        return std::nullopt;
    });
    editor->setSeat(WpSeat::writer, SignRecord::fromImage(test::imageBytes(QSize(20, 10))), true);
    editor->field("headcount")->setText("9");
    editor->tempSave();
    // Releasing before the request has arrived would let it pass without waiting, and the two
    // writes would not overlap.
    ASSERT_TRUE(test::waitUntil([&] { return held.load(); }));
    release.release();
    ASSERT_TRUE(test::waitUntil([&] { return !editor->isSaving(); }));
    test::settle();
    EXPECT_EQ(WorkPlanService::list(site.id).first().sections.value("_headcount"), "9");
}

// Copying adds the source's photos to those already there. The source has one, so the first copy
// leaves one and the second leaves two.
TEST_F(WorkPlanWriteTest, ACopyIntoASavedPlanAddsTheSourcesPhotosAtOnce)
{
    WorkPlanLog source;
    source.siteId = site.id;
    source.planType = "excavator";
    source.workName = "원본";
    source.sections = QJsonObject{{"_headcount", "4"}};
    source = WorkPlanService::create(source);
    test::insertRow("photo_sheet_items", {{"owner_type", "work_plan"},
                                          {"owner_id", source.id},
                                          {"sort_order", 0},
                                          {"file_url", "https://example.invalid/a.png"},
                                          {"storage_path", "a.png"}});

    const auto editor = open(std::nullopt);
    editor->tempSave();
    ASSERT_TRUE(test::waitUntil([&] { return editor->docId().has_value() && !editor->isSaving(); }));
    const QString own = *editor->docId();
    editor->applyCopy(source);
    EXPECT_EQ(editor->field("work_name")->text(), "원본");
    EXPECT_EQ(editor->field("headcount")->text(), "4");
    ASSERT_TRUE(test::waitUntil([&] { return PhotoSheetService::list("work_plan", own).size() == 1; }));
    editor->applyCopy(source);
    ASSERT_TRUE(test::waitUntil([&] { return PhotoSheetService::list("work_plan", own).size() == 2; }));
    // The second photo can be in the table before the copy has ended, so the toast is read only
    // after saving is over.
    ASSERT_TRUE(test::waitUntil([&] { return !editor->isSaving(); }));
    EXPECT_EQ(test::toastText(editor.get()), "이전 내용을 전체 복사했습니다 (날짜·서명·직인·이미지·사진대지 포함)");
    test::settle();
    bool stored = false;
    // Searched by id, so the check does not depend on the order in which the service lists the
    // plans.
    for (const WorkPlanLog& plan : WorkPlanService::list(site.id))
        stored |= plan.id == own && plan.workName == "원본";
    EXPECT_TRUE(stored) << "the copy is stored with its photos";
    EXPECT_EQ(archived(own).value("title").toString(), "원본");
    EXPECT_EQ(rows().size(), 2);
}

// The copy stores the plan, adds the earlier plan's photos and archives it in one call; a
// failure on the way leaves neither a plan without its photos nor photos without the plan's
// contents, and the same copy succeeds once the backend answers again.
TEST_F(WorkPlanWriteTest, ACopyFailingPartWayLeavesNoHalfCopyAndSucceedsOnRetry)
{
    // savedFirst decides whether the editor already owns a row when the copy starts; the table and
    // method pick the step that is refused.
    struct Case {
        const char* what;
        bool savedFirst;
        const char* refusedTable;
        const char* refusedMethod;
    };
    for (const Case& c : {Case{"a new plan whose photos are refused", false, "photo_sheet_items", "POST"},
                          Case{"a saved plan whose row update is refused", true, "work_plan_logs", "PATCH"}}) {
        SCOPED_TRACE(c.what);
        // Both cases share one fixture and site, so plans from the previous round are removed
        // before the live ones are compared.
        for (const QJsonValue& row : rows())
            WorkPlanService::softDelete(row.toObject().value("id").toString());
        WorkPlanLog source;
        source.siteId = site.id;
        source.planType = "excavator";
        source.workName = "원본";
        source = WorkPlanService::create(source);
        test::insertRow("photo_sheet_items", {{"owner_type", "work_plan"},
                                              {"owner_id", source.id},
                                              {"sort_order", 0},
                                              {"file_url", "https://example.invalid/a.png"},
                                              {"storage_path", "a.png"}});

        const auto editor = open(std::nullopt);
        std::optional<QString> own;
        if (c.savedFirst) {
            editor->field("work_name")->setText("내 계획");
            editor->tempSave();
            ASSERT_TRUE(test::waitUntil([&] { return editor->docId().has_value() && !editor->isSaving(); }));
            own = editor->docId();
        }
        sample.backend.refuseWhen([&c](const HttpRequest& r) {
            return test::isTableRequest(r, QString::fromUtf8(c.refusedTable), c.refusedMethod);
        });
        editor->applyCopy(source);
        ASSERT_TRUE(test::waitUntil([&] { return !editor->isSaving(); }));
        const QString failed = test::toastText(editor.get());
        EXPECT_TRUE(failed.startsWith("복사 실패: ")) << failed.toStdString();
        EXPECT_EQ(editor->field("work_name")->text(), "원본") << "the form keeps the copy";
        QStringList live;
        for (const WorkPlanLog& plan : WorkPlanService::list(site.id))
            live << plan.id + "=" + plan.workName.value_or("");
        // The source must be untouched. A plan saved earlier keeps its old name in the table
        // although the form already shows the copied one; a plan that was new must not be listed
        // at all.
        QStringList expected{source.id + "=원본"};
        if (own)
            expected << *own + "=내 계획";
        std::sort(live.begin(), live.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(live, expected);
        EXPECT_EQ(editor->docId(), own) << "no plan made for the failed copy is kept";
        if (own) {
            EXPECT_TRUE(PhotoSheetService::list("work_plan", *own).isEmpty());
        }
        ASSERT_TRUE(test::archivesFiled());
        // Expects an empty table, which in the second round depends on the clean-up at the end of
        // the first.
        EXPECT_EQ(test::tableRows("document_archive").size(), 0);

        sample.backend.refuseWhen({});
        // The same editor tries again. Exactly one photo afterwards shows that the failed attempt
        // left none behind.
        editor->applyCopy(source);
        ASSERT_TRUE(test::waitUntil([&] { return editor->docId().has_value() && !editor->isSaving(); }));
        const QString id = *editor->docId();
        EXPECT_EQ(PhotoSheetService::list("work_plan", id).size(), 1);
        EXPECT_EQ(archived(id).value("title").toString(), "원본");
        EXPECT_EQ(WorkPlanService::list(site.id).size(), 2);
        ASSERT_TRUE(test::archivesFiled());
        for (const QJsonValue& entry : test::tableRows("document_archive"))
            DocumentArchiveService::remove("작업계획서", entry.toObject().value("source_doc_id").toString());
    }
}

// A redraw builds the form anew but has to carry the photo panel over, with its loaded thumbnails
// and the caption still being typed.
TEST_F(WorkPlanWriteTest, RedrawsKeepThePhotoPanelSoPhotosAreNotFetchedAgainAndATypedCaptionIsWrittenOnce)
{
    WorkPlanLog plan;
    plan.siteId = site.id;
    plan.planType = "excavator";
    plan = WorkPlanService::create(plan);
    PhotoSheetService::upload("work_plan", plan.id, "a.png", test::imageBytes({40, 30}), 0);
    const auto editor = open(plan);
    // A QPointer turns null when its widget is deleted, so a panel destroyed by a redraw gives a
    // failed comparison and not a dangling pointer.
    const QPointer<PhotoSheetPanel> panel = editor->photoPanel();
    ASSERT_NE(panel, nullptr);
    // The first fetch must be complete before requests are counted, or its remaining reads would
    // be blamed on the redraws.
    ASSERT_TRUE(test::waitUntil([&] { return !panel->isLoading() && !panel->tile(0)->thumbnail->pixmap().isNull(); }));
    // Counts reads of the photo rows as well as storage requests, since fetching a photo again
    // could show up as either.
    const auto photoReads = [&] {
        int reads = 0;
        for (const HttpRequest& r : sample.backend.requests())
            reads += test::isTableRequest(r, "photo_sheet_items", "GET") || test::isStorageRequest(r);
        return reads;
    };
    const int readsBefore = photoReads();

    QLineEdit* caption = panel->tile(0)->captionField;
    // Qt gives a field the focus only in the active window. With the focus there, the redraws hit
    // a caption in the middle of editing.
    QApplication::setActiveWindow(editor.get());
    caption->setFocus();
    caption->setText("터파기 전경");
    editor->redraw(); // what a tick, a date or a seal does
    editor->redraw();
    test::settle();
    ASSERT_EQ(editor->photoPanel(), panel.data()) << "the same panel, moved into the new form";
    EXPECT_TRUE(panel->isVisibleTo(editor.get()));
    EXPECT_EQ(panel->tile(0)->captionField->text(), "터파기 전경");
    EXPECT_FALSE(panel->tile(0)->thumbnail->pixmap().isNull());
    EXPECT_EQ(photoReads(), readsBefore) << "no photo fetched again";
    // The test calls no save, so the typed caption can have reached the row only through the
    // editor's own handling of the redraws.
    const QList<PhotoSheetItem> stored = PhotoSheetService::list("work_plan", plan.id);
    ASSERT_EQ(stored.size(), 1);
    EXPECT_TRUE(stored.first().caption.value_or("").contains("터파기 전경"));
}
