// A child or an attachment changed through a document's own screen reaches the archive:
// "서류 조회" holds the document as it now prints, not as it was first archived.
#include "desktop/desktop_router.h"
#include "desktop/desktop_routes.h"
#include "desktop/screens/core/photo_sheet_write.h"
#include "desktop/screens/edu/edu_attendee_card.h"
#include "desktop/screens/edu/education_log_write_screen.h"
#include "desktop/screens/heat/heat_index_write_screen.h"
#include "desktop/screens/heat/ppe_ledger_write.h"
#include "desktop/widgets/core/photo_sheet_panel.h"
#include "models/core/photo_sheet_item.h"
#include "services/core/photo_sheet_service.h"
#include "services/edu/education_log_service.h"
#include "services/heat/heat_index_service.h"
#include "services/heat/ppe_log_service.h"
#include "support/archived_pdf.h"
#include "support/fake_system_services.h"
#include "support/image_bytes.h"
#include "support/photo_test_files.h"
#include "support/sample_sites.h"
#include "support/temp_dir.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QThreadPool>

#include <memory>

namespace veltaro {
namespace {

const QDate kDay(2025, 7, 1);

struct ArchiveFreshness;

// One document type: `store` keeps a document and archives it as a save does, answering its
// id; `change` opens the type's own screen on it, changes a child or an attachment there and
// saves. The archived text (without blanks) loses `gone` and gains `added` (either empty).
struct FreshnessCase {
    const char* name;
    QString docType;
    std::function<QString(ArchiveFreshness&)> store;
    std::function<void(ArchiveFreshness&, const QString& id)> change;
    QString gone;
    QString added;
};

void PrintTo(const FreshnessCase& c, std::ostream* out) { *out << c.name; }

// Always a new id: the document is stored before any editor holds it.
QString createAlways(const std::function<QString()>& create) { return create(); }

struct ArchiveFreshness : ::testing::TestWithParam<FreshnessCase> {
    test::SampleSites sample{QDateTime(kDay, QTime(9, 0))};
    Site site = test::SampleSites::addSite(QStringLiteral("한빛 신축공사"));
    test::ScopedFakeSystemServices system;
    test::TempDir files;
    DesktopRouter router{[] {
                             RouteTable table;
                             table.outside = desktopRoutes().shell;
                             return table;
                         }(),
                         [] { return true; }};

    ArchiveFreshness()
    {
        system->downloads = files.path();
        router.view()->resize(1440, 900);
        router.view()->show();
    }
    ~ArchiveFreshness() override { QThreadPool::globalInstance()->waitForDone(30000); }

    // A widget of its own in a shown window, gone with the test.
    template <typename Screen>
    Screen* shown(Screen* screen)
    {
        kept_.reset(screen);
        screen->resize(1280, 900);
        screen->show();
        return screen;
    }

    static QString printed(const FreshnessCase& c, const QString& id)
    {
        return test::archivedPdfText(c.docType, id).remove(QRegularExpression(QStringLiteral("\\s")));
    }

private:
    std::unique_ptr<QWidget> kept_;
};

// Education: a worker ticked in the attendee card is printed among the attendees.
FreshnessCase educationAttendee()
{
    return {
        "EducationLogAttendee",
        EducationLogService::docType,
        [](ArchiveFreshness& t) {
            EducationLog log;
            log.siteId = t.site.id;
            log.logDate = kDay;
            log.eduCategory = QStringLiteral("hire");
            log.id = EducationLogService::create(log);
            test::insertRow(QStringLiteral("worker_profiles"), {{"site_id", t.site.id},
                                                                {"worker_name", QStringLiteral("김철수")},
                                                                {"submit_date", "2025-06-30"}});
            EducationLogService::publishAndArchive(log, t.site.name);
            return log.id;
        },
        [](ArchiveFreshness& t, const QString& id) {
            t.router.go(QStringLiteral("/desktop/forms"));
            t.router.go(QStringLiteral("/desktop/edu/") + id);
            auto* editor = dynamic_cast<EducationLogWriteScreen*>(t.router.currentPage());
            ASSERT_NE(editor, nullptr);
            EduAttendeeCard* card = editor->attendeeCard();
            ASSERT_TRUE(test::waitUntil([&] { return !editor->isPreparing() && !card->isBusy(); }));
            ASSERT_EQ(card->candidates().size(), 1);
            bool ticked = false;
            QObject::connect(card, &EduAttendeeCard::changed, card, [&] { ticked = true; }, Qt::SingleShotConnection);
            card->toggle(card->candidates().first().id, true);
            ASSERT_TRUE(test::waitUntil([&] { return ticked; }));
            editor->saveLog();
            ASSERT_TRUE(test::waitUntil([&] { return t.router.location() == QStringLiteral("/desktop/edu"); }));
        },
        {},
        QStringLiteral("김철수"),
    };
}

// Heat index: a round added by hand is printed with its place.
FreshnessCase heatRound()
{
    return {
        "HeatIndexRound",
        HeatIndexService::docType,
        [](ArchiveFreshness& t) {
            HeatIndexLog log;
            log.siteId = t.site.id;
            log.logDate = kDay;
            HeatIndexMeasurement first;
            first.location = QStringLiteral("옥상A구역");
            first.temperature = 31;
            first.humidity = 70;
            QString id;
            HeatIndexService::save([&id](const std::function<QString()>& create) { return id = create(); }, log,
                                   {first}, {}, t.site.name);
            return id;
        },
        [](ArchiveFreshness& t, const QString&) {
            auto* screen = t.shown(new HeatIndexWriteScreen(t.site.id, kDay));
            ASSERT_TRUE(test::waitUntil([&] { return screen->editor() && !screen->editor()->isPreparing(); }));
            HeatIndexEditor* editor = screen->editor();
            editor->addRowButton()->click();
            QCoreApplication::processEvents();
            QList<QFrame*> rows;
            for (QFrame* frame : editor->roundTable()->findChildren<QFrame*>())
                if (frame->objectName() == QStringLiteral("heatTableRow") && frame->isVisibleTo(editor))
                    rows << frame;
            ASSERT_EQ(rows.size(), 2);
            const QList<QLineEdit*> inputs = rows.last()->findChildren<QLineEdit*>();
            ASSERT_EQ(inputs.size(), 5);
            inputs[1]->setText(QStringLiteral("지하B창고"));
            inputs[2]->setText(QStringLiteral("30"));
            inputs[3]->setText(QStringLiteral("50"));
            editor->saveLog();
            ASSERT_TRUE(test::waitUntil([&] { return editor->wasSaved(); }));
        },
        {},
        QStringLiteral("지하B창고"),
    };
}

// Photo sheet: a photo's caption edited on the sheet is printed under the photo.
FreshnessCase photoCaption()
{
    return {
        "PhotoSheetCaption",
        QStringLiteral("사진대지"),
        [](ArchiveFreshness& t) {
            PhotoSheet sheet = PhotoSheetService::createSheet(
                {.siteId = t.site.id, .siteName = t.site.name, .title = QStringLiteral("7월 점검"), .sheetDate = kDay});
            const PhotoSheetItem item = PhotoSheetService::upload(PhotoOwnerType::independent, sheet.id, "a.png",
                                                                  test::imageBytes({120, 90}, Qt::darkGreen), 0);
            PhotoSheetService::saveSheet(sheet, {{item.id, QStringLiteral("|기초타설")}});
            return sheet.id;
        },
        [](ArchiveFreshness& t, const QString& id) {
            PhotoSheet sheet;
            for (const PhotoSheet& stored : PhotoSheetService::listSheets(t.site.id))
                if (stored.id == id)
                    sheet = stored;
            auto* writer = t.shown(new PhotoSheetWrite(t.site, sheet, [] {}));
            ASSERT_TRUE(test::waitUntil([&] {
                return !writer->isPreparing() && writer->panel() && writer->panel()->items().size() == 1
                       && !writer->panel()->isBusy();
            }));
            writer->panel()->tile(0)->captionField->setText(QStringLiteral("철근배근"));
            writer->saveButton()->click();
            ASSERT_TRUE(test::waitUntil([&] { return !writer->isSaving(); }));
        },
        QStringLiteral("기초타설"),
        QStringLiteral("철근배근"),
    };
}

// PPE ledger: a handover photo added in the editor takes the place of "사진 없음".
FreshnessCase ppePhoto()
{
    return {
        "PpeLedgerPhoto",
        PpeLogService::docType,
        [](ArchiveFreshness& t) {
            PpeLog log;
            log.siteId = t.site.id;
            log.issueDate = kDay;
            log.workerName = QStringLiteral("이영희");
            return PpeLogService::save(createAlways, log, t.site.id, t.site.name);
        },
        [](ArchiveFreshness& t, const QString& id) {
            auto left = std::make_shared<bool>(false);
            auto* editor = t.shown(new PpeLedgerWrite(t.site, PpeLogService::getById(id), [left] { *left = true; }));
            ASSERT_TRUE(test::waitUntil([&] { return !editor->isPreparing(); }));
            t.system->filesToOpen = {test::writeImageFile(t.files.path(), "handover.png", Qt::red)};
            editor->addPhotos();
            ASSERT_TRUE(test::waitUntil([&] { return !editor->isUploading(); }));
            ASSERT_EQ(editor->photos().size(), 1);
            editor->saveLog();
            ASSERT_TRUE(test::waitUntil([&] { return *left; }));
        },
        QStringLiteral("사진없음"),
        {},
    };
}

TEST_P(ArchiveFreshness, AChildChangedOnItsScreenIsArchivedAgain)
{
    const FreshnessCase& c = GetParam();
    sample.addManager(QStringLiteral("mgr@site.test"), QStringLiteral("김현장"), site.id);
    sample.backend.signIn(QStringLiteral("mgr@site.test"));
    const QString id = c.store(*this);
    ASSERT_FALSE(id.isEmpty());
    const QString first = printed(c, id);
    ASSERT_FALSE(first.isEmpty()) << "the document was archived when stored";
    ASSERT_TRUE(first.contains(c.gone)) << first.toStdString();
    ASSERT_TRUE(c.added.isEmpty() || !first.contains(c.added)) << first.toStdString();

    c.change(*this, id);
    if (HasFatalFailure())
        return;
    QThreadPool::globalInstance()->waitForDone(30000);
    const QString now = printed(c, id);
    if (!c.gone.isEmpty())
        EXPECT_FALSE(now.contains(c.gone)) << now.toStdString();
    EXPECT_TRUE(now.contains(c.added)) << now.toStdString();
    EXPECT_EQ(test::tableRows(QStringLiteral("document_archive")).size(), 1) << "one entry per document";
}

INSTANTIATE_TEST_SUITE_P(DocumentTypes, ArchiveFreshness,
                         ::testing::Values(educationAttendee(), heatRound(), photoCaption(), ppePhoto()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace veltaro
