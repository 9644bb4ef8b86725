#include "desktop/screens/workplan/work_plan_write.h"
#include "desktop/widgets/core/sign_slot.h"
#include "desktop/widgets/workplan/seal_choice_dialog.h"
#include "desktop/widgets/workplan/work_plan_type_picker.h"
#include "platform/backend/backend_client.h"
#include "services/archive/document_archive_service.h"
#include "services/core/photo_sheet_service.h"
#include "services/workplan/work_plan_service.h"
#include "support/dialogs.h"
#include "support/fake_system_services.h"
#include "support/image_bytes.h"
#include "support/photo_test_files.h"
#include "support/sample_sites.h"
#include "support/temp_dir.h"
#include "support/wait.h"
#include "widgets/pdf_preview_dialog.h"
#include "widgets/toast.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QLineEdit>
#include <QSemaphore>

#include <atomic>

using namespace veltaro;

namespace {
const QDate kToday(2026, 3, 5);

struct WorkPlanWriteTest : ::testing::Test {
    test::SampleSites sample{QDateTime(kToday, QTime(9, 0))};
    Site site = sample.addSite(QStringLiteral("한빛 현장"));
    bool closed = false;

    std::unique_ptr<WorkPlanWrite> open(std::optional<WorkPlanLog> log, const char* kind = "excavator")
    {
        auto editor = std::make_unique<WorkPlanWrite>(site, log, log ? nullptr : WorkPlanType::byKey(kind),
                                                      [this] { closed = true; });
        editor->resize(1100, 900);
        editor->show();
        EXPECT_TRUE(test::waitUntil([&] { return !editor->isPreparing(); }));
        return editor;
    }

    static QString toastText(QWidget* page)
    {
        Toast* toast = Toast::current(page->window());
        return toast ? toast->text() : QString();
    }

    QJsonArray rows() { return test::tableRows("work_plan_logs"); }

    QJsonObject archived(const QString& id)
    {
        const QJsonArray found = Backend::client().from("document_archive").select().eq("source_doc_id", id).execute();
        return found.size() == 1 ? found.first().toObject() : QJsonObject();
    }
};
} // namespace

TEST_F(WorkPlanWriteTest, NothingIsStoredBeforeTheFirstSaveAndLaterSavesUpdateTheSameRow)
{
    {
        const auto editor = open(std::nullopt);
        editor->field("work_name")->setText("터파기");
        editor->backButton()->click();
        EXPECT_TRUE(closed);
    }
    test::settle();
    EXPECT_TRUE(rows().isEmpty());

    const auto editor = open(std::nullopt);
    EXPECT_EQ(editor->bandTitles().first(), "1. 작업개요");
    EXPECT_EQ(editor->bandTitles().last(), "6. 사진대지") << "the attachment section takes no number";
    editor->field("work_name")->setText("터파기");
    editor->tempSave();
    ASSERT_TRUE(test::waitUntil([&] { return toastText(editor.get()) == "임시저장되었습니다"; }));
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
    EXPECT_EQ(log.writeDate->date(), kToday);
}

TEST_F(WorkPlanWriteTest, APreviewAfterARefusedInsertStillShowsThePlan)
{
    const auto editor = open(std::nullopt);
    sample.backend.refuseWhen([](const HttpRequest& r) { return test::isTableRequest(r, "work_plan_logs", "POST"); });
    bool previewed = false;
    test::onNextDialog<PdfPreviewDialog>([&](PdfPreviewDialog* dialog) {
        previewed = true;
        dialog->reject();
    });
    editor->preview();
    ASSERT_TRUE(test::waitUntil([&] { return previewed; }));
    EXPECT_TRUE(rows().isEmpty());
}

TEST_F(WorkPlanWriteTest, SaveArchivesUnderTheKindsLabelAndClosesEvenWhenTheUploadFails)
{
    {
        const auto editor = open(std::nullopt, "scaffold");
        editor->saveAndClose();
        ASSERT_TRUE(test::waitUntil([&] { return closed; }));
    }
    const QString id = rows().first().toObject().value("id").toString();
    EXPECT_EQ(archived(id).value("title").toString(), "비계");
    EXPECT_EQ(archived(id).value("work_date").toString(), "2026-03-05");

    closed = false;
    sample.backend.refuseWhen([](const HttpRequest& r) { return test::isStorageRequest(r); });
    const auto editor = open(std::nullopt);
    editor->field("work_name")->setText("  굴착  ");
    editor->saveAndClose();
    ASSERT_TRUE(test::waitUntil([&] { return closed; }));
    EXPECT_EQ(rows().size(), 2);
}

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
    const QByteArray jpeg = test::imageBytes(QSize(30, 20), Qt::red, QImage::Format_RGB32, "JPG");
    QFile file(dir.file("seal.jpg"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(jpeg);
    file.close();
    system->filesToOpen = {file.fileName()};

    const auto editor = open(std::nullopt);
    editor->tempSave();
    ASSERT_TRUE(test::waitUntil([&] { return editor->docId().has_value() && !editor->isSaving(); }));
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

    editor->setSeat(WpSeat::manager, SignRecord{jpeg, 1.5, 120, -30}, false);
    editor->tempSave();
    ASSERT_TRUE(test::waitUntil([&] { return !editor->isSaving(); }));
    const QJsonObject seat =
        WorkPlanService::list(site.id).first().sections.value("_approval").toObject().value("manager").toObject();
    EXPECT_EQ(QByteArray::fromBase64(seat.value("img").toString().toLatin1()), jpeg);
    EXPECT_EQ(seat.value("dx").toDouble(), 120);
    EXPECT_EQ(seat.value("scale").toDouble(), 1.5);

    EXPECT_EQ(SignSlot::boxSize(46, 40, 0.4), QSizeF(24, 16));
    EXPECT_EQ(SignSlot::boxSize(46, 40, 2.4), QSizeF(110.4, 96));
    test::saveShot(editor.get(), "work_plan_write_seats.png");
}

TEST_F(WorkPlanWriteTest, ASectionsWriteHeldBackNeverOverwritesALaterSave)
{
    const auto editor = open(std::nullopt);
    editor->tempSave();
    ASSERT_TRUE(test::waitUntil([&] { return editor->docId().has_value() && !editor->isSaving(); }));
    QSemaphore release;
    std::atomic<bool> held{false};
    sample.backend.intercept([&](const HttpRequest& r) -> std::optional<HttpResponse> {
        if (test::isTableRequest(r, "work_plan_logs", "PATCH") && !r.body.contains("work_name") && !held.exchange(true))
            release.tryAcquire(1, 10000);
        return std::nullopt;
    });
    editor->setSeat(WpSeat::writer, SignRecord::fromImage(test::imageBytes(QSize(20, 10))), true);
    editor->field("headcount")->setText("9");
    editor->tempSave();
    ASSERT_TRUE(test::waitUntil([&] { return held.load(); }));
    release.release();
    ASSERT_TRUE(test::waitUntil([&] { return !editor->isSaving(); }));
    test::settle();
    EXPECT_EQ(WorkPlanService::list(site.id).first().sections.value("_headcount"), "9");
}

TEST_F(WorkPlanWriteTest, ACopyIntoASavedPlanAddsTheSourcesPhotosAtOnce)
{
    WorkPlanLog source;
    source.siteId = site.id;
    source.planType = "excavator";
    source.workName = "원본";
    source.sections = QJsonObject{{"_headcount", "4"}};
    source = WorkPlanService::create(source);
    test::insertRow("photo_sheet_items", {{"owner_type", "work_plan"}, {"owner_id", source.id}, {"sort_order", 0},
                                          {"file_url", "https://example.invalid/a.png"}, {"storage_path", "a.png"}});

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
    EXPECT_EQ(toastText(editor.get()), "이전 내용을 전체 복사했습니다 (날짜·서명·직인·이미지·사진대지 포함)");
    test::settle();
    EXPECT_NE(WorkPlanService::list(site.id).first().workName, "원본") << "the copy reaches the row with the next save";
}
