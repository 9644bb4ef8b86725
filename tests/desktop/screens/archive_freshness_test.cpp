// A child or an attachment changed through a document's own screen reaches the archive:
// "서류 조회" holds the document as it now prints, not as it was first archived.
#include "constants/workplan/work_plan_type.h"
#include "desktop/desktop_router.h"
#include "desktop/desktop_routes.h"
#include "desktop/screens/edu/edu_attendee_card.h"
#include "desktop/screens/edu/education_log_photo_screen.h"
#include "desktop/screens/edu/education_log_write_screen.h"
#include "desktop/screens/heat/heat_index_write_screen.h"
#include "desktop/screens/heat/ppe_ledger_write.h"
#include "desktop/screens/photosheet/photo_sheet_write.h"
#include "desktop/screens/risk/ra_meeting_lines.h"
#include "desktop/screens/risk/ra_meeting_write.h"
#include "desktop/screens/risk/ra_regular_write.h"
#include "desktop/screens/risk/ra_susi_rows.h"
#include "desktop/screens/risk/ra_susi_write.h"
#include "desktop/screens/tbm/ra_tbm_write.h"
#include "desktop/screens/tbm/safety_council_write.h"
#include "desktop/screens/workplan/work_permit_write.h"
#include "desktop/screens/workplan/work_plan_write.h"
#include "desktop/widgets/kit/attendee_rows.h"
#include "desktop/widgets/kit/doc_editor.h"
#include "desktop/widgets/photosheet/photo_sheet_panel.h"
#include "desktop/widgets/risk/ra_grid.h"
#include "models/photosheet/photo_owner_type.h"
#include "models/photosheet/photo_sheet_item.h"
#include "platform/speech/tbm_tts.h"
#include "services/edu/education_log_photo_service.h"
#include "services/edu/education_log_service.h"
#include "services/heat/heat_index_service.h"
#include "services/heat/ppe_log_service.h"
#include "services/kit/ensure_id.h"
#include "services/photosheet/photo_caption_write.h"
#include "services/photosheet/photo_sheet_service.h"
#include "services/risk/ra_meeting_service.h"
#include "services/risk/risk_assessment_service.h"
#include "services/tbm/safety_council_pdf.h"
#include "services/tbm/safety_council_service.h"
#include "services/tbm/tbm_service.h"
#include "services/workplan/work_permit_service.h"
#include "services/workplan/work_plan_service.h"
#include "support/archived_pdf.h"
#include "support/fake_system_services.h"
#include "support/image_bytes.h"
#include "support/photo_test_files.h"
#include "support/round_trip_paths.h"
#include "support/sample_sites.h"
#include "support/shell_routes.h"
#include "support/shown_text.h"
#include "support/stored_rows.h"
#include "support/temp_dir.h"
#include "support/wait.h"
#include "widgets/growing_text_edit.h"

#include <gtest/gtest.h>

#include <QFrame>
#include <QJsonArray>
#include <QJsonValue>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QThreadPool>
#include <QToolButton>

#include <functional>
#include <list>
#include <memory>
#include <vector>

namespace veltaro {
namespace {

// The one day that both halves of a case use. HeatIndexWriteScreen is opened with the site and
// this day alone, and the logs handed to other editors are dated with it, so storing under one
// date and opening under another would miss the stored document.
const QDate kDay(2025, 7, 1);

// Declared ahead because the two types need each other: the functions in FreshnessCase take the
// fixture by reference, while the fixture names FreshnessCase as its test parameter.
struct ArchiveFreshness;

// One document type: `store` keeps a document and archives it as a save does, answering its
// id; `change` opens the type's own screen on it, changes a child or an attachment there and
// saves. The archived text (without blanks) loses `gone` and gains `added` (either empty).
struct FreshnessCase {
    // A bare pointer that the case does not own. It has to outlive the case, since gtest keeps the
    // cases until the tests have run: a string literal will do, and panelCase keeps its built
    // names in a static list.
    const char* name;
    // Together with the id that `store` answers, this finds the archived PDF; a wrong value shows
    // up as an empty first reading.
    QString docType;
    // Runs with a manager already signed in. The PDF has to be archived by the time this returns,
    // because the test reads it straight afterwards.
    std::function<QString(ArchiveFreshness&)> store;
    // Returns void so that gtest's ASSERT macros can be used inside. A failed ASSERT only leaves
    // this function, so the caller has to ask HasFatalFailure before going on.
    std::function<void(ArchiveFreshness&, const QString& id)> change;
    // Has to be in the first reading and missing from the second. Write it without blanks, as the
    // text is compared with its blanks removed. An empty value passes the first check, since every
    // string contains the empty string.
    QString gone;
    // Has to be missing from the first reading and present in the second, also written without
    // blanks. When empty, only `gone` proves the change.
    QString added;
    // What of the archived PDF is compared; its text without blanks unless given.
    std::function<QString(const FreshnessCase&, const QString& id)> reading = {};
};

// gtest finds this by argument-dependent lookup when it prints a parameter; without it a failing
// case would be shown as the raw bytes of the struct.
void PrintTo(const FreshnessCase& c, std::ostream* out) { *out << c.name; }

// Always a new id: the document is stored before any editor holds it.
QString createAlways(const std::function<QString()>& create) { return create(); }

// The order of the members matters. They are built from top to bottom, so the sample data exists
// before the site is added, and destroyed from bottom to top, so widgets go before the router, the
// temporary directory and the fake services they may still use.
struct ArchiveFreshness : ::testing::TestWithParam<FreshnessCase> {
    test::SampleSites sample{QDateTime(kDay, QTime(9, 0))};
    test::SiteRef site = test::SampleSites::addSite(QStringLiteral("한빛 신축공사"));
    test::ScopedFakeSystemServices system;
    test::TempDir files;
    // Only the education attendee case moves through routes; the other cases put their screen up
    // directly with shown().
    DesktopRouter router{test::shellRoutesAlone(), [] { return true; }};

    ArchiveFreshness()
    {
        // The factory is shared by the whole process, so it is set before a screen can ask for an
        // engine and has to be taken back in the destructor, or later tests would get the quiet
        // engine too.
        TbmTts::setEngineFactory([] { return std::make_unique<test::QuietSpeech>(); });
        // Downloads land in the test's own temporary directory rather than in a real folder of the
        // user.
        system->downloads = files.path();
        router.view()->resize(1440, 900);
        router.view()->show();
    }
    // The body runs before the members are destroyed, which is what makes the wait useful:
    // background work gets to finish while the sample data and the directory still exist.
    ~ArchiveFreshness() override
    {
        // Waits up to 30 seconds for tasks of the global pool. The factory is reset only after
        // that, so that a running task does not see it change.
        QThreadPool::globalInstance()->waitForDone(30000);
        TbmTts::setEngineFactory(nullptr);
    }

    // A widget of its own in a shown window, gone with the test.
    template <typename Screen>
    Screen* shown(Screen* screen)
    {
        // Takes ownership at once, even if the caller's later waits fail. A second call deletes
        // the widget shown before, so pointers to the earlier screen or its panel must not be used
        // after it.
        kept_.reset(screen);
        screen->resize(1280, 900);
        screen->show();
        return screen;
    }

    // Gives both readings of the test, before and after the change, so the two are always made
    // comparable in the same way.
    static QString printed(const FreshnessCase& c, const QString& id)
    {
        // A case whose change leaves no text behind, such as an uncaptioned picture, brings its
        // own reading, and no blanks are removed from that.
        if (c.reading)
            return c.reading(c, id);
        // Text taken from a PDF can be broken by line ends and spacing inside a phrase. With all
        // whitespace removed, a printed "사진 없음" is matched by "사진없음" however the layout splits it.
        return test::archivedPdfText(c.docType, id).remove(QRegularExpression(QStringLiteral("\\s")));
    }

private:
    // Declared last, therefore destroyed first: the screen is gone before the router and the fakes
    // are.
    std::unique_ptr<QWidget> kept_;
};

// Archives of a save that does not wait for them have ended.
QString archived(const QString& id)
{
    // A store can end in `return archived(save(...))`: the argument is evaluated first, so the
    // save has queued its work before this waits. The id passes through unchanged, and an empty
    // one is caught by the test.
    QThreadPool::globalInstance()->waitForDone(30000);
    return id;
}

// Education: a worker ticked in the attendee card is printed among the attendees.
FreshnessCase educationAttendee()
{
    // The worker starts as a mere candidate and becomes an attendee through the card, so his name
    // may appear only in the second PDF.
    return {
        "EducationLogAttendee",
        EducationLogService::docType,
        [](ArchiveFreshness& t) {
            EducationLog log;
            log.siteId = t.site.id;
            log.logDate = kDay;
            log.eduCategory = QStringLiteral("hire");
            log.id = EducationLogService::create(log);
            // Written straight into the table and before the first archiving. The test then also
            // shows that a worker of the site who is not ticked is not printed.
            test::insertRow(
                QStringLiteral("worker_profiles"),
                {{"site_id", t.site.id}, {"worker_name", QStringLiteral("김철수")}, {"submit_date", "2025-06-30"}});
            EducationLogService::publishAndArchive(log, t.site.name);
            return log.id;
        },
        [](ArchiveFreshness& t, const QString& id) {
            t.router.go(QStringLiteral("/desktop/forms"));
            t.router.go(QStringLiteral("/desktop/edu/") + id);
            // The cast gives null when the route led to a different page, so the next line reports
            // a wrong route instead of crashing.
            auto* editor = dynamic_cast<EducationLogWriteScreen*>(t.router.currentPage());
            ASSERT_NE(editor, nullptr);
            EduAttendeeCard* card = editor->attendeeCard();
            // Two separate loads: the editor prepares the log while the card fetches its
            // candidates. Both have to be done before the candidates can be counted.
            ASSERT_TRUE(test::waitUntil([&] { return !editor->isPreparing() && !card->isBusy(); }));
            ASSERT_EQ(card->candidates().size(), 1);
            bool ticked = false;
            // Connected before the toggle so that a signal sent during the call is not missed. The
            // single-shot connection ends after the first signal, so later changes of the card do
            // not write to a local that has gone out of scope.
            QObject::connect(
                card, &EduAttendeeCard::changed, card, [&] { ticked = true; }, Qt::SingleShotConnection);
            // The tick is given time to be reported before the save starts; saving earlier could
            // archive the log without the attendee.
            card->toggle(card->candidates().first().id, true);
            ASSERT_TRUE(test::waitUntil([&] { return ticked; }));
            editor->saveLog();
            // This editor answers a finished save by going back to the list, so the route serves
            // as the sign that it is done.
            ASSERT_TRUE(test::waitUntil([&] { return t.router.location() == QStringLiteral("/desktop/edu"); }));
        },
        {},
        QStringLiteral("김철수"),
    };
}

// Heat index: a round added by hand is printed with its place.
FreshnessCase heatRound()
{
    // The log is stored with one round and a second is added on the screen. Only the second
    // round's place is looked for, as the first round stays in the document.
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
            // The id is caught inside the callback, where the document is created. If save never
            // called it, `id` would stay empty and the test would stop at its check for an empty
            // id.
            HeatIndexService::save([&id](const std::function<QString()>& create) { return id = create(); }, log,
                                   {first}, {}, t.site.name);
            return archived(id);
        },
        [](ArchiveFreshness& t, const QString&) {
            // The id is not needed here: the screen is given the site and the day and finds the
            // stored log by them.
            auto* screen = t.shown(new HeatIndexWriteScreen(t.site.id, kDay));
            // The screen has no editor at first, so the pointer is tested before it is asked
            // whether it is still preparing.
            ASSERT_TRUE(test::waitUntil([&] { return screen->editor() && !screen->editor()->isPreparing(); }));
            HeatIndexEditor* editor = screen->editor();
            editor->addRowButton()->click();
            // Lets events posted by the click run, so that the new row is in place before the rows
            // are collected.
            QCoreApplication::processEvents();
            QList<QFrame*> rows;
            // The table holds other frames as well, so rows are picked by object name. isVisibleTo
            // leaves out rows that are hidden inside the editor, whatever the state of the window.
            for (QFrame* frame : editor->roundTable()->findChildren<QFrame*>())
                if (frame->objectName() == QStringLiteral("heatTableRow") && frame->isVisibleTo(editor))
                    rows << frame;
            // One stored round plus the one just added. The new one is taken to be the last.
            ASSERT_EQ(rows.size(), 2);
            const QList<QLineEdit*> inputs = rows.last()->findChildren<QLineEdit*>();
            // The inputs are used by position, so their number is checked first. If a field is
            // added to the row, the indexes below have to be looked at again.
            ASSERT_EQ(inputs.size(), 5);
            // This is the text the case looks for in the second PDF. The two numbers below only
            // fill in the round.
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
            // The sheet comes first because the photo is uploaded under its id, and the caption is
            // keyed by the photo's id in turn.
            PhotoSheet sheet = PhotoSheetService::createSheet(
                {.siteId = t.site.id, .siteName = t.site.name, .title = QStringLiteral("7월 점검"), .sheetDate = kDay});
            const PhotoSheetItem item = PhotoSheetService::upload(PhotoOwnerType::independent, sheet.id, "a.png",
                                                                  test::imageBytes({120, 90}, Qt::darkGreen), 0);
            // Captions of a sheet travel with its save, as pairs of photo id and caption. The
            // stored caption has a "|" in front of the text, while the printed text is looked for
            // without it.
            PhotoSheetService::saveSheet(sheet, {{item.id, QStringLiteral("|기초타설")}});
            return archived(sheet.id);
        },
        [](ArchiveFreshness& t, const QString& id) {
            PhotoSheet sheet;
            // The writer is given the sheet as it is stored, picked by id from the site's list,
            // and not the copy the store step built.
            for (const PhotoSheet& stored : PhotoSheetService::listSheets(t.site.id))
                if (stored.id == id)
                    sheet = stored;
            auto* writer = t.shown(new PhotoSheetWrite(t.site, sheet, [] {}));
            // The checks are ordered so that a missing panel is not dereferenced. One item on an
            // idle panel means that tile 0 exists and no load is about to replace it.
            ASSERT_TRUE(test::waitUntil([&] {
                return !writer->isPreparing() && writer->panel() && writer->panel()->items().size() == 1
                       && !writer->panel()->isBusy();
            }));
            // The text is only put in the field, with no Enter, because on this screen the save
            // button is what files the captions.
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
    // A photo adds no text to the page, so `added` stays empty and the proof is that the "no
    // photo" note has disappeared.
    return {
        "PpeLedgerPhoto",
        PpeLogService::docType,
        [](ArchiveFreshness& t) {
            PpeLog log;
            log.siteId = t.site.id;
            log.issueDate = kDay;
            log.workerName = QStringLiteral("이영희");
            return archived(PpeLogService::save(createAlways, log, t.site.id, t.site.name));
        },
        [](ArchiveFreshness& t, const QString& id) {
            // Shared and captured by value, because the editor keeps the callback and lives on in
            // the fixture after this function has returned; a reference to a local would dangle.
            auto left = std::make_shared<bool>(false);
            auto* editor = t.shown(new PpeLedgerWrite(t.site, PpeLogService::getById(id), [left] { *left = true; }));
            ASSERT_TRUE(test::waitUntil([&] { return !editor->isPreparing(); }));
            // The fake file dialog answers with this list, so it has to be filled before the
            // button's action opens the dialog.
            t.system->filesToOpen = {test::writeImageFile(t.files.path(), "handover.png", Qt::red)};
            editor->addPhotos();
            // The upload runs on its own. Saving before it has ended could print the ledger
            // without the photo.
            ASSERT_TRUE(test::waitUntil([&] { return !editor->isUploading(); }));
            ASSERT_EQ(editor->photos().size(), 1);
            editor->saveLog();
            // The editor calls back when it leaves after saving, which marks the end of the save.
            ASSERT_TRUE(test::waitUntil([&] { return *left; }));
        },
        QStringLiteral("사진없음"),
        {},
    };
}

// The document editors below: a line or a photo caption that prints `kBefore` is given
// `kAfter` in the editor, then "저장".
const QString kBefore = QStringLiteral("고소작업대전도");
// Both texts are free of blanks, as the comparison requires, and neither contains the other, so
// "old one gone" and "new one there" are checked independently.
const QString kAfter = QStringLiteral("개구부추락방지");

// Shows `editor` on the stored document, lets `change` act once it is ready and saves.
void changeAndSave(ArchiveFreshness& t, DocEditor* editor, const std::function<void(DocEditor*)>& change)
{
    // The fixture owns the editor from here on, so callers pass a fresh `new` and never delete it.
    t.shown(editor);
    ASSERT_TRUE(test::waitUntil([&] { return !editor->isPreparing(); }));
    test::settle();
    change(editor);
    // A failed ASSERT inside `change` only returns from that function. Without this check the
    // editor would be saved half changed and the real failure would be buried under later ones.
    if (::testing::Test::HasFatalFailure())
        return;
    editor->saveButton()->click();
    // Ends when the editor has finished saving. Archiving may still be going on in the pool, which
    // is why the test waits for the pool as well before reading.
    ASSERT_TRUE(test::waitUntil([&] { return !editor->isSaving(); }));
}

// For inputs known only as QWidget. A null pointer fails both casts and ends in FAIL, so a lookup
// that found nothing is reported rather than dereferenced.
void typeInto(QWidget* input, const QString& text)
{
    if (auto* line = qobject_cast<QLineEdit*>(input))
        line->setText(text);
    else if (auto* lines = qobject_cast<GrowingTextEdit*>(input))
        lines->setText(text);
    else
        FAIL() << "no text input";
}

// Works for record types that have both `siteId` and `siteName`; all other fields keep their
// defaults, and the caller sets the date and the id.
template <typename Record>
Record onSite(const ArchiveFreshness& t)
{
    Record record;
    record.siteId = t.site.id;
    record.siteName = t.site.name;
    return record;
}

// TBM log: a hazard line.
FreshnessCase tbmPair()
{
    return {
        "TbmHazardLine",
        TbmService::docType,
        [](ArchiveFreshness& t) {
            TbmLog log = onSite<TbmLog>(t);
            log.tbmDate = kDay;
            log.isDraft = false;
            return archived(TbmService::save(createAlways, {.log = log, .pairs = {{.cause = kBefore}}}, true));
        },
        [](ArchiveFreshness& t, const QString& id) {
            // The editor gets only the site, the id and the day, not the hazard line. It has to
            // load the stored line itself, so the field can be touched only once the editor is
            // ready.
            TbmLog log = onSite<TbmLog>(t);
            log.id = id;
            log.tbmDate = kDay;
            // The static_cast is sound because changeAndSave hands back the very editor created on
            // this line; the same holds for the casts in the cases below.
            changeAndSave(t, new RaTbmWrite(t.site, log, [] {}),
                          [](DocEditor* e) { static_cast<RaTbmWrite*>(e)->causeField(0)->setText(kAfter); });
        },
        kBefore,
        kAfter,
    };
}

// Safety council minutes: an attendee's name.
FreshnessCase councilAttendee()
{
    return {
        "SafetyCouncilAttendee",
        SafetyCouncilPdf::docType,
        [](ArchiveFreshness& t) {
            SafetyCouncilLog log = onSite<SafetyCouncilLog>(t);
            log.meetDate = kDay;
            return archived(SafetyCouncilService::save(createAlways, log, {}, {{.name = kBefore}}));
        },
        [](ArchiveFreshness& t, const QString& id) {
            // As with the TBM log, the attendee is left out of the record, so the name field shows
            // what was loaded from the store.
            SafetyCouncilLog log = onSite<SafetyCouncilLog>(t);
            log.id = id;
            log.meetDate = kDay;
            changeAndSave(t, new SafetyCouncilWrite(t.site, log, [] {}), [](DocEditor* e) {
                typeInto(static_cast<SafetyCouncilWrite*>(e)->attendees()->nameInput(0), kAfter);
            });
        },
        kBefore,
        kAfter,
    };
}

// Risk-assessment minutes: a hazard row.
FreshnessCase meetingRow()
{
    return {
        "RaMeetingHazardRow",
        RaMeetingService::docType,
        [](ArchiveFreshness& t) {
            RaMeetingLog log = onSite<RaMeetingLog>(t);
            log.meetDate = kDay;
            return archived(RaMeetingService::save(createAlways, log, {}, {{.hazard = kBefore}}, {}));
        },
        [](ArchiveFreshness& t, const QString& id) {
            RaMeetingLog log = onSite<RaMeetingLog>(t);
            log.id = id;
            log.meetDate = kDay;
            changeAndSave(t, new RaMeetingWrite(t.site, log, [] {}), [](DocEditor* e) {
                static_cast<RaMeetingWrite*>(e)->hazardLine(0)->hazard()->setPlainText(kAfter);
            });
        },
        kBefore,
        kAfter,
    };
}

// Ad-hoc and regular assessments: a line's hazard.
template <typename Item>
Item assessedLine()
{
    // Shared by the two item types, which have these fields in common. Only `hazard` holds the
    // searched text; the other values stay the same in both PDFs and match neither kBefore nor
    // kAfter.
    Item line;
    line.repWork = QStringLiteral("철골");
    line.subWork = QStringLiteral("철골세우기");
    line.hazard = kBefore;
    line.measure = QStringLiteral("안전대착용");
    return line;
}

FreshnessCase susiLine()
{
    return {
        "RaSusiLine",
        QStringLiteral("위험성평가"),
        [](ArchiveFreshness& t) {
            // The work type has the same name as the `repWork` of the stored line, "철골", and is
            // registered for the site before the assessment is saved.
            RiskAssessmentService::addWorkType(QStringLiteral("철골"), t.site.id);
            RaSusi susi = onSite<RaSusi>(t);
            susi.assessedAt = kDay;
            return archived(RiskAssessmentService::saveSusi(createAlways, susi, {}, {assessedLine<RaSusiItem>()}));
        },
        [](ArchiveFreshness& t, const QString& id) {
            RaSusi susi = onSite<RaSusi>(t);
            susi.id = id;
            susi.assessedAt = kDay;
            changeAndSave(t, new RaSusiWrite(t.site, {}, susi, [] {}, {}), [](DocEditor* e) {
                const QList<RaSusiGridRow*> rows = static_cast<RaSusiWrite*>(e)->rows();
                // More than one row would mean that the editor added lines of its own or loaded
                // the stored one twice; none would make first() invalid.
                ASSERT_EQ(rows.size(), 1);
                rows.first()->hazard->setText(kAfter);
            });
        },
        kBefore,
        kAfter,
    };
}

FreshnessCase regularLine()
{
    return {
        "RaRegularLine",
        QStringLiteral("위험성평가"),
        [](ArchiveFreshness& t) {
            RaRegular regular = onSite<RaRegular>(t);
            // Taken from kDay, giving 2025, so that the year and the assessment date cannot drift
            // apart. The record given to the editor below repeats both.
            regular.year = kDay.year();
            regular.assessedAt = kDay;
            return archived(
                RiskAssessmentService::saveRegular(createAlways, regular, {}, {assessedLine<RaRegularItem>()}));
        },
        [](ArchiveFreshness& t, const QString& id) {
            RaRegular regular = onSite<RaRegular>(t);
            regular.id = id;
            regular.year = kDay.year();
            regular.assessedAt = kDay;
            changeAndSave(t, new RaRegularWrite(t.site, regular, [] {}), [](DocEditor* e) {
                // value(0) answers null for an empty list where an index would be out of range, so
                // a missing row is reported by the next line.
                RaRegularRow* row = static_cast<RaRegularWrite*>(e)->rowsOf(0).value(0);
                ASSERT_TRUE(row);
                row->hazard->setText(kAfter);
            });
        },
        kBefore,
        kAfter,
    };
}

// Work permit: a risk line.
FreshnessCase permitRisk()
{
    return {
        "WorkPermitRisk",
        WorkPermitService::docType,
        [](ArchiveFreshness& t) {
            WorkPermitForm form = WorkPermitForm::opened(t.site.id, t.site.name, std::nullopt, kDay);
            form.workName = QStringLiteral("철골 세우기");
            form.risks = {{.hazard = kBefore, .measure = QStringLiteral("안전대 착용")}};
            return WorkPermitService::save(createAlways, form, true);
        },
        [](ArchiveFreshness& t, const QString& id) {
            WorkPermitLog permit;
            // The permit is opened as stored, found by its id among the site's logs, since the
            // form used for storing is a different type from the log the editor takes.
            for (const WorkPermitLog& stored : WorkPermitService::listLogs(t.site.id))
                if (stored.id == id)
                    permit = stored;
            changeAndSave(t, new WorkPermitWrite(t.site, permit, [] {}), [](DocEditor* e) {
                // The input is found by its object name, whose ending is the index of the risk
                // line. If the name is not found, typeInto gets null and fails the case.
                typeInto(e->findChild<GrowingTextEdit*>(QStringLiteral("riskHazard_0")), kAfter);
            });
        },
        kBefore,
        kAfter,
    };
}

// A work plan of the first kind, stored as its editor's first write does.
WorkPlanLog createdPlan(const ArchiveFreshness& t)
{
    // The first kind is used throughout: the saves and the editors below also take all().first(),
    // so the stored plan and the kind passed along with it agree.
    const WorkPlanType& kind = WorkPlanType::all().first();
    WorkPlanLog plan;
    plan.siteId = t.site.id;
    plan.planType = kind.key;
    plan.typeLabel = kind.label;
    plan.workName = QStringLiteral("철골 세우기");
    return WorkPlanService::create(plan);
}

// Work plan: a photo's caption.
FreshnessCase planPhotoCaption()
{
    return {
        "WorkPlanPhotoCaption",
        QStringLiteral("작업계획서"),
        [](ArchiveFreshness& t) {
            const WorkPlanType& kind = WorkPlanType::all().first();
            // The plan is created before the photo because the upload needs an owner id.
            const WorkPlanLog plan = createdPlan(t);
            const PhotoSheetItem photo = PhotoSheetService::upload(PhotoOwnerType::workPlan, plan.id, "a.png",
                                                                   test::imageBytes({120, 90}, Qt::darkGreen), 0);
            // The plan already has its row, so the callback ignores the offered create function
            // and answers the existing id; calling it would make a second plan without the photo.
            return archived(WorkPlanService::save([&](const auto&) { return plan.id; }, plan, kind,
                                                  {{photo.id, QStringLiteral("|") + kBefore}}, true, t.site.name));
        },
        [](ArchiveFreshness& t, const QString& id) {
            WorkPlanLog plan;
            for (const WorkPlanLog& stored : WorkPlanService::list(t.site.id))
                if (stored.id == id)
                    plan = stored;
            changeAndSave(t, new WorkPlanWrite(t.site, plan, &WorkPlanType::all().first(), [] {}), [](DocEditor* e) {
                PhotoSheetPanel* panel = static_cast<WorkPlanWrite*>(e)->photoPanel();
                ASSERT_TRUE(panel);
                // The panel loads its photos separately from the editor, so an editor that is
                // ready may not have a tile yet.
                ASSERT_TRUE(test::waitUntil([&] { return !panel->isLoading() && panel->tile(0); }));
                // No Enter is sent: this case covers a caption that is still only typed when the
                // document is saved. A caption confirmed on the panel is covered by the panel
                // cases further down.
                panel->tile(0)->captionField->setText(kAfter);
            });
        },
        kBefore,
        kAfter,
    };
}

// ---- photos changed on a saved document's photo panel, without "저장" ----

enum class PanelAction { add, caption, remove };

// A document type whose editor shows a photo panel. `save` stores a document and, when asked,
// one photo captioned `kBefore` (written as rows, not through the panel), then archives it as
// its save does; `open` shows its editor and answers the panel. Where the captions go with
// the document's own save (the photo sheet), a caption typed is filed by its "저장".
struct PanelOwner {
    std::string name;
    QString docType;
    QString ownerType;
    // Passing false leaves the document without photos, which the "add" cases need as their
    // starting point.
    std::function<QString(ArchiveFreshness&, bool withPhoto)> save;
    // Answers null when the editor or its panel does not get ready in time; callers have to assert
    // on it before use.
    std::function<PhotoSheetPanel*(ArchiveFreshness&, const QString& id)> open;
    // Decides whether the panel cases press the editor's save button after typing, and which
    // owners the refused-write test leaves out.
    bool captionsGoWithSave = false;
};

// Keeps the id a document already has.
EnsureId keep(const QString& id)
{
    // The counterpart of createAlways, for documents whose row exists before the save. The id is
    // copied into the function, which may outlive the argument.
    return [id](const std::function<QString()>&) { return id; };
}

void storeCaptionedPhoto(const QString& ownerType, const QString& ownerId)
{
    const PhotoSheetItem photo =
        PhotoSheetService::upload(ownerType, ownerId, "a.png", test::imageBytes({120, 90}, Qt::darkGreen), 0);
    // The upload has to come first, as the caption is written to the row it returns. The "|" in
    // front is part of the stored form only.
    PhotoSheetService::updateCaption(photo.id, QStringLiteral("|") + kBefore);
}

// Answers null instead of asserting, since ASSERT macros need a void function. A null panel is
// passed on as null, so callers can hand in an unchecked lookup.
PhotoSheetPanel* loaded(PhotoSheetPanel* panel)
{
    if (!panel || !test::waitUntil([&] { return !panel->isLoading() && !panel->isBusy(); }))
        return nullptr;
    return panel;
}

// A caption typed and confirmed with Enter, as the panel writes it.
void typeCaption(PhotoSheetPanel* panel, int index, const QString& text)
{
    QLineEdit* field = panel->tile(index)->captionField;
    field->setText(text);
    // Setting the text does not confirm it, so Enter is sent as a key event. sendEvent delivers it
    // at once and does not take ownership, which is why the event can live on the stack.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(field, &enter);
}

// "저장" of the editor holding the panel.
void saveHolder(PhotoSheetPanel* panel)
{
    DocEditor* editor = nullptr;
    // Climbs from the panel to the nearest enclosing DocEditor, so the caller needs only the
    // panel. The loop ends with null at the top of the window, which the assertion below catches.
    for (QWidget* up = panel->parentWidget(); up && !editor; up = up->parentWidget())
        editor = qobject_cast<DocEditor*>(up);
    ASSERT_TRUE(editor);
    editor->saveButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return !editor->isSaving(); }));
}

// Carries out one action as a user would on the panel. It saves the document only where captions
// depend on that; in the other cases the panel's own write has to bring the archive up to date.
void actOnPanel(ArchiveFreshness& t, PhotoSheetPanel* panel, PanelAction action, bool captionsGoWithSave)
{
    ASSERT_TRUE(panel);
    switch (action) {
    case PanelAction::add: {
        // The count before the upload is also the index of the new photo: with 0 photos before,
        // the wait is for 1 item and the caption goes to tile 0.
        const qsizetype before = panel->items().size();
        t.system->filesToOpen = {test::writeImageFile(t.files.path(), "added.png", Qt::blue)};
        panel->addButton()->click();
        ASSERT_TRUE(test::waitUntil([&] { return !panel->isBusy() && panel->items().size() == before + 1; }));
        typeCaption(panel, int(before), kAfter);
        if (captionsGoWithSave)
            saveHolder(panel);
        break;
    }
    case PanelAction::caption:
        // Makes sure that the stored photo has been loaded and that it is the only one, so tile 0
        // is the photo captioned kBefore.
        ASSERT_EQ(panel->items().size(), 1);
        typeCaption(panel, 0, kAfter);
        if (captionsGoWithSave)
            saveHolder(panel);
        break;
    case PanelAction::remove:
        ASSERT_EQ(panel->items().size(), 1);
        panel->tile(0)->deleteButton->click();
        // Deleting ends when the list is empty. No save follows here, for the photo sheet either.
        ASSERT_TRUE(test::waitUntil([&] { return panel->items().isEmpty(); }));
        break;
    }
}

FreshnessCase panelCase(const PanelOwner& owner, PanelAction action)
{
    // Indexed by the value of the action, so the order must follow the enum: add, caption, remove.
    // For example, "Tbm" with add gives "TbmPhotoAddedOnPanel".
    static const char* const actions[] = {"PhotoAddedOnPanel", "PhotoCaptionOnPanel", "PhotoDeletedOnPanel"};
    // A list rather than a vector, because its nodes do not move when more names are added and the
    // c_str() pointers already handed out stay valid.
    static std::list<std::string> names; // the cases outlive the table that made them
    names.push_back(owner.name + actions[int(action)]);
    // The expected texts follow the action: add has nothing to lose and gains kAfter, caption
    // swaps kBefore for kAfter, remove only loses kBefore. The owner is copied into the functions
    // because the table it comes from is a temporary.
    return {
        names.back().c_str(),
        owner.docType,
        [owner, action](ArchiveFreshness& t) { return owner.save(t, action != PanelAction::add); },
        [owner, action](ArchiveFreshness& t, const QString& id) {
            actOnPanel(t, owner.open(t, id), action, owner.captionsGoWithSave);
        },
        action == PanelAction::add ? QString() : kBefore,
        action == PanelAction::remove ? QString() : kAfter,
    };
}

// The opening half of changeAndSave for functions that return a value: a timeout gives null. The
// fixture owns the editor in either case.
template <typename Editor>
Editor* readyEditor(ArchiveFreshness& t, Editor* editor)
{
    t.shown(editor);
    if (!test::waitUntil([&] { return !editor->isPreparing(); }))
        return nullptr;
    test::settle();
    return editor;
}

// A log on the site dated kDay, with `id` when given.
template <typename Log, std::optional<QDate> Log::*Date>
Log datedLog(const ArchiveFreshness& t, const QString& id = {})
{
    // The date field is a template argument because its name differs between logs: tbmDate for the
    // TBM log, meetDate for the council and meeting logs. Without an id the log is a new one.
    Log log = onSite<Log>(t);
    log.*Date = kDay;
    log.id = id;
    return log;
}

// A log created as its editor does on opening, given a captioned photo when asked, then
// saved with "저장" (`save`); answers its id once archived.
template <typename Log, std::optional<QDate> Log::*Date>
QString savedLog(ArchiveFreshness& t, bool withPhoto, const QString& ownerType, Log (*create)(const Log&),
                 const std::function<QString(const Log&)>& save)
{
    Log log = datedLog<Log, Date>(t);
    // The row is created before the save so that a photo can be attached to its id. `save` must
    // then keep that id, or the archived document would be another one without the photo.
    log.id = create(log).id;
    if (withPhoto)
        storeCaptionedPhoto(ownerType, log.id);
    return archived(save(log));
}

// The photo page of a log's editor, once loaded.
template <typename Editor>
PhotoSheetPanel* photoPageOf(ArchiveFreshness& t, Editor* editor, void (Editor::*showPage)(int))
{
    // The panel is looked up only after the photo page has been selected. The page function is
    // passed in because editors name it differently: showPage on two of them, selectPage on the
    // risk meeting.
    if (!readyEditor(t, editor))
        return nullptr;
    (editor->*showPage)(1);
    return loaded(editor->template findChild<PhotoSheetPanel*>());
}

// Each call builds a new table of functions and stores nothing by itself; documents come into
// being when `save` is called. Both the parameterized cases and the refused-write test draw on it.
QList<PanelOwner> panelOwners()
{
    return {
        {"Tbm", TbmService::docType, PhotoOwnerType::tbm,
         [](ArchiveFreshness& t, bool withPhoto) {
             // The plus sign turns the lambda, which captures nothing, into the plain function
             // pointer that `create` is declared as.
             return savedLog<TbmLog, &TbmLog::tbmDate>(
                 t, withPhoto, PhotoOwnerType::tbm, +[](const TbmLog& log) { return TbmService::createLog(log); },
                 [](const TbmLog& log) { return TbmService::save(keep(log.id), {.log = log}, true); });
         },
         [](ArchiveFreshness& t, const QString& id) {
             return photoPageOf(t, new RaTbmWrite(t.site, datedLog<TbmLog, &TbmLog::tbmDate>(t, id), [] {}),
                                &RaTbmWrite::showPage);
         }},
        {"SafetyCouncil", SafetyCouncilPdf::docType, PhotoOwnerType::safetyCouncil,
         [](ArchiveFreshness& t, bool withPhoto) {
             return savedLog<SafetyCouncilLog, &SafetyCouncilLog::meetDate>(
                 t, withPhoto, PhotoOwnerType::safetyCouncil,
                 +[](const SafetyCouncilLog& log) { return SafetyCouncilService::createLog(log); },
                 [](const SafetyCouncilLog& log) { return SafetyCouncilService::save(keep(log.id), log, {}, {}); });
         },
         [](ArchiveFreshness& t, const QString& id) {
             return photoPageOf(
                 t,
                 new SafetyCouncilWrite(t.site, datedLog<SafetyCouncilLog, &SafetyCouncilLog::meetDate>(t, id), [] {}),
                 &SafetyCouncilWrite::showPage);
         }},
        {"RaMeeting", RaMeetingService::docType, PhotoOwnerType::meeting,
         [](ArchiveFreshness& t, bool withPhoto) {
             return savedLog<RaMeetingLog, &RaMeetingLog::meetDate>(
                 t, withPhoto, PhotoOwnerType::meeting,
                 +[](const RaMeetingLog& log) { return RaMeetingService::createLog(log); },
                 [](const RaMeetingLog& log) {
                     // The day is written out as text here and has to stay the same as kDay, with
                     // which the log was created and is opened again.
                     return RaMeetingService::save(keep(log.id), log, {{"meet_date", "2025-07-01"}}, {}, {});
                 });
         },
         [](ArchiveFreshness& t, const QString& id) {
             return photoPageOf(
                 t, new RaMeetingWrite(t.site, datedLog<RaMeetingLog, &RaMeetingLog::meetDate>(t, id), [] {}),
                 &RaMeetingWrite::selectPage);
         }},
        {"WorkPlan", WorkPlanService::docType, PhotoOwnerType::workPlan,
         [](ArchiveFreshness& t, bool withPhoto) {
             const WorkPlanType& kind = WorkPlanType::all().first();
             const WorkPlanLog plan = createdPlan(t);
             if (withPhoto)
                 storeCaptionedPhoto(PhotoOwnerType::workPlan, plan.id);
             // No captions are passed, since the photo's caption is already in its row. The first
             // PDF still has to show kBefore, so a save without captions must leave the stored one
             // alone.
             return archived(WorkPlanService::save(keep(plan.id), plan, kind, {}, true, t.site.name));
         },
         [](ArchiveFreshness& t, const QString& id) -> PhotoSheetPanel* {
             WorkPlanLog plan;
             for (const WorkPlanLog& stored : WorkPlanService::list(t.site.id))
                 if (stored.id == id)
                     plan = stored;
             WorkPlanWrite* editor =
                 readyEditor(t, new WorkPlanWrite(t.site, plan, &WorkPlanType::all().first(), [] {}));
             // A timeout of the editor and one of the panel both come out as null, so the caller
             // needs only one check.
             return editor ? loaded(editor->photoPanel()) : nullptr;
         }},
        {"HeatIndex", HeatIndexService::docType, PhotoOwnerType::heatIndex,
         [](ArchiveFreshness& t, bool withPhoto) {
             HeatIndexLog log;
             log.siteId = t.site.id;
             log.logDate = kDay;
             log.id = HeatIndexService::createLog(log).id;
             if (withPhoto)
                 storeCaptionedPhoto(PhotoOwnerType::heatIndex, log.id);
             HeatIndexService::save(keep(log.id), log, {}, {}, t.site.name);
             return archived(log.id);
         },
         [](ArchiveFreshness& t, const QString&) -> PhotoSheetPanel* {
             auto* screen = t.shown(new HeatIndexWriteScreen(t.site.id, kDay));
             if (!test::waitUntil([&] { return screen->editor() && !screen->editor()->isPreparing(); }))
                 return nullptr;
             // This panel is reached through the editor inside the screen; the screen itself is
             // what the fixture owns.
             return loaded(screen->editor()->photoPanel());
         }},
        {"PhotoSheet", PhotoSheetService::docType, PhotoOwnerType::independent,
         [](ArchiveFreshness& t, bool withPhoto) {
             const PhotoSheet sheet = PhotoSheetService::createSheet({.siteId = t.site.id,
                                                                      .siteName = t.site.name,
                                                                      .title = QStringLiteral("7월 점검"),
                                                                      .sheetDate = kDay});
             if (withPhoto)
                 storeCaptionedPhoto(PhotoOwnerType::independent, sheet.id);
             // The caption was written to the photo's row beforehand, so this save carries none
             // and still has to print it.
             PhotoSheetService::saveSheet(sheet, {});
             return archived(sheet.id);
         },
         [](ArchiveFreshness& t, const QString& id) -> PhotoSheetPanel* {
             PhotoSheet sheet;
             for (const PhotoSheet& stored : PhotoSheetService::listSheets(t.site.id))
                 if (stored.id == id)
                     sheet = stored;
             PhotoSheetWrite* writer = readyEditor(t, new PhotoSheetWrite(t.site, sheet, [] {}));
             return writer ? loaded(writer->panel()) : nullptr;
         },
         true},
    };
}

// The education log prints its first photos without captions: what changes is how many
// pictures the archived PDF holds (the stored log has no seal or signature).
QString pictureCount(const FreshnessCase& c, const QString& id)
{
    // No archived file gives an empty reading, which the test reports as a document that was not
    // archived, rather than as one with no pictures.
    const QString path = test::archivedPdfPath(c.docType, id);
    if (path.isEmpty())
        return {};
    const QStringList lines = test::popplerOutput(QStringLiteral("pdfimages"), {QStringLiteral("-list"), path})
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Three lines are two of header and one picture, giving "그림1개". With no output the difference
    // is -2, and max turns that into "그림0개".
    return QStringLiteral("그림%1개").arg(std::max<qsizetype>(0, lines.size() - 2)); // past the two header lines
}

// Meant for add and remove only: the name and the expected counts are chosen by "add or not", and
// captions are not printed in this document.
FreshnessCase educationPhoto(PanelAction action)
{
    return {
        action == PanelAction::add ? "EducationLogPhotoAddedOnPanel" : "EducationLogPhotoDeletedOnPanel",
        EducationLogService::docType,
        [action](ArchiveFreshness& t) {
            EducationLog log;
            log.siteId = t.site.id;
            log.logDate = kDay;
            log.eduCategory = QStringLiteral("hire");
            log.id = EducationLogService::create(log);
            // Only the delete case starts with a picture, so the first reading is "그림1개" there and
            // "그림0개" in the add case.
            if (action == PanelAction::remove)
                EducationLogPhotoService::upload(log.id, "a.png", test::imageBytes({120, 90}, Qt::darkGreen), 0);
            EducationLogService::publishAndArchive(log, t.site.name);
            return log.id;
        },
        [action](ArchiveFreshness& t, const QString& id) {
            auto* screen = t.shown(new EducationLogPhotoScreen(id));
            // The panel sits on its own photo screen, so no document save follows and the panel's
            // change alone has to refresh the archive.
            actOnPanel(t, loaded(screen->panel()), action, false);
        },
        action == PanelAction::add ? QStringLiteral("그림0개") : QStringLiteral("그림1개"),
        action == PanelAction::add ? QStringLiteral("그림1개") : QStringLiteral("그림0개"),
        pictureCount,
    };
}

// Runs when gtest registers the tests, before a fixture exists, so the functions it calls may only
// build closures and texts. The result is 11 single cases, 6 owners with 3 actions each and 2 for
// education photos: 31.
std::vector<FreshnessCase> documentTypes()
{
    std::vector<FreshnessCase> cases{educationAttendee(), heatRound(),       photoCaption(),    ppePhoto(),
                                     tbmPair(),           councilAttendee(), meetingRow(),      susiLine(),
                                     regularLine(),       permitRisk(),      planPhotoCaption()};
    for (const PanelOwner& owner : panelOwners())
        for (const PanelAction action : {PanelAction::add, PanelAction::caption, PanelAction::remove})
            cases.push_back(panelCase(owner, action));
    cases.push_back(educationPhoto(PanelAction::add));
    cases.push_back(educationPhoto(PanelAction::remove));
    return cases;
}

// Each case goes the same way: store, read the PDF, change on the screen, wait for the background
// work, read again. Reading before the change proves that the difference comes from the change and
// was not there from the start.
TEST_P(ArchiveFreshness, AChildChangedOnItsScreenIsArchivedAgain)
{
    const FreshnessCase& c = GetParam();
    // The manager is assigned to the fixture's site and signed in before anything is stored, so
    // both storing and changing run in that session.
    sample.addManager(QStringLiteral("mgr@site.test"), QStringLiteral("김현장"), site.id);
    sample.backend.signIn(QStringLiteral("mgr@site.test"));
    const QString id = c.store(*this);
    ASSERT_FALSE(id.isEmpty());
    const QString first = printed(c, id);
    ASSERT_FALSE(first.isEmpty()) << "the document was archived when stored";
    ASSERT_TRUE(first.contains(c.gone)) << first.toStdString();
    // If the new text were already printed, finding it later would prove nothing. An empty `added`
    // needs the exemption because every string contains it.
    ASSERT_TRUE(c.added.isEmpty() || !first.contains(c.added)) << first.toStdString();

    c.change(*this, id);
    if (HasFatalFailure())
        return;
    // The screens report a finished save or panel action while the PDF may still be under way in
    // the pool.
    QThreadPool::globalInstance()->waitForDone(30000);
    const QString now = printed(c, id);
    // The guard is needed because an empty `gone` counts as contained in any text and would make
    // the expectation fail.
    if (!c.gone.isEmpty()) {
        EXPECT_FALSE(now.contains(c.gone)) << now.toStdString();
    }
    // Passes without effect for cases that only lose text, since the empty string is always found.
    EXPECT_TRUE(now.contains(c.added)) << now.toStdString();
    // Each test stores a single document, so a second row would mean that archiving again had
    // added an entry instead of replacing the first.
    EXPECT_EQ(test::tableRows(QStringLiteral("document_archive")).size(), 1) << "one entry per document";
}

// The case name becomes part of the test name, so it must be unique and consist of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(DocumentTypes, ArchiveFreshness, ::testing::ValuesIn(documentTypes()),
                         [](const auto& info) { return std::string(info.param.name); });

// A photo caption that the panel's own write could not store is not lost: the editor holding
// the panel counts it as unsaved, and the document's "저장" stores and files it.
struct PanelCaptionCut : ArchiveFreshness {};

// Runs once and walks the owners itself. Although the fixture derives from a parameterized one,
// there is no parameter here, so GetParam must not be called.
TEST_F(PanelCaptionCut, ACaptionItsOwnWriteCouldNotStoreStaysUnsavedAndGoesWithTheSave)
{
    sample.addManager(QStringLiteral("mgr@site.test"), QStringLiteral("김현장"), site.id);
    sample.backend.signIn(QStringLiteral("mgr@site.test"));
    for (const PanelOwner& owner : panelOwners()) {
        // On the photo sheet the captions go with the document's save, so there is no separate
        // write by the panel to refuse.
        if (owner.captionsGoWithSave)
            continue;
        SCOPED_TRACE(owner.name);
        // All owners store into the same sample data during this one test, which is why the row is
        // picked by owner id further down.
        const QString id = owner.save(*this, true);
        // Opening the next owner's editor deletes the previous one, so editor and panel are looked
        // up anew in each round.
        PhotoSheetPanel* panel = owner.open(*this, id);
        ASSERT_TRUE(panel);
        DocEditor* editor = nullptr;
        for (QWidget* up = panel->parentWidget(); up && !editor; up = up->parentWidget())
            editor = qobject_cast<DocEditor*>(up);
        ASSERT_TRUE(editor);

        // Set only after the document has been stored and opened, as those steps write captions
        // too. Just the updates of photo rows are refused; everything else still works.
        sample.backend.refuseWhen(
            [](const HttpRequest& r) { return test::isTableRequest(r, QStringLiteral("photo_sheet_items"), "PATCH"); });
        QLineEdit* field = panel->tile(0)->captionField;
        QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier); // the person's first key
        QApplication::sendEvent(field, &end);
        field->setText(kAfter);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(field, &enter);
        // The failure message shows that the panel's write was tried and refused. Lifting the
        // refusal before that could let the write through and leave nothing to test.
        ASSERT_TRUE(test::waitUntil([&] { return test::toastText(editor).contains(QStringLiteral("실패")); }));
        // Two things must survive the refusal: the editor knows that something is unsaved, and the
        // field keeps the typed text instead of going back to the stored caption.
        EXPECT_TRUE(editor->hasUnsavedChanges());
        EXPECT_EQ(field->text(), kAfter);

        // An empty function lifts the refusal, both for the save that follows and for the next
        // owner in the loop.
        sample.backend.refuseWhen({});
        editor->saveButton()->click();
        ASSERT_TRUE(test::waitUntil([&] { return !editor->isSaving(); }));
        QThreadPool::globalInstance()->waitForDone(30000);
        QString stored;
        // Each document here has one photo, so the row with its owner id is the one whose caption
        // was typed.
        for (const QJsonValue& row : test::tableRows(QStringLiteral("photo_sheet_items")))
            if (row[QStringLiteral("owner_id")].toString() == id)
                stored = row[QStringLiteral("caption")].toString();
        // Compared by its ending because a stored caption can have a "|" part in front of the
        // text.
        EXPECT_TRUE(stored.endsWith(kAfter)) << stored.toStdString();
        // The same reading as in printed(), made directly because there is no FreshnessCase here.
        // It shows that the save filed the caption in the PDF and did not just store the row.
        EXPECT_TRUE(test::archivedPdfText(owner.docType, id)
                        .remove(QRegularExpression(QStringLiteral("\\s")))
                        .contains(kAfter));
    }
}

} // namespace
} // namespace veltaro
