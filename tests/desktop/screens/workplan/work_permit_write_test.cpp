/*
 * Drives the permit editor through its public calls and its named widgets, then checks what the
 * form shows, what the service stored and what was filed in the archive. A test usually stores a
 * header and its child rows, opens the editor, waits for it to be prepared, changes fields, and
 * saves either temporarily or with closing. Failures are produced by telling the sample backend to
 * refuse chosen requests. Handlers for dialogs, and answers for file or folder prompts, have to be
 * in place before the call that opens them. Widget names ending in an index, such as riskHazard_0,
 * tie the tests to the rows of the form.
 */
#include "constants/workplan/work_permit_type.h"
#include "desktop/screens/workplan/work_permit_write.h"
#include "desktop/widgets/kit/sign_slot.h"
#include "desktop/widgets/risk/susi_pick_dialog.h"
#include "desktop/widgets/workplan/seal_choice_dialog.h"
#include "desktop/widgets/workplan/wp_form_kit.h"
#include "models/risk/risk_assessment.h"
#include "services/risk/risk_assessment_service.h"
#include "services/workplan/work_permit_service.h"
#include "support/archive_runs.h"
#include "support/dialogs.h"
#include "support/fake_print_service.h"
#include "support/fake_system_services.h"
#include "support/image_bytes.h"
#include "support/mouse_events.h"
#include "support/photo_test_files.h"
#include "support/sample_sites.h"
#include "support/shown_text.h"
#include "support/stored_rows.h"
#include "support/temp_dir.h"
#include "support/wait.h"
#include "widgets/date_picker.h"
#include "widgets/growing_text_edit.h"
#include "widgets/pdf_preview_dialog.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

using namespace veltaro;

namespace {
// Default for both dates of a new permit, and the work date in the archive when the form has no
// permit date.
const QDate kPermitWriteToday(2026, 3, 5);
// Label of check row 0, the one behind checkDone_0. Stored checks are matched to form rows by
// label.
const QString kFirstCheck = WorkPermitType::checkLabels().first();

struct WorkPermitWriteTest : ::testing::Test {
    // Has to stay above `site`: members are initialised in order of declaration, and the site is
    // added through this object.
    test::SampleSites sample{QDateTime(kPermitWriteToday, QTime(9, 0))};
    test::SiteRef site = sample.addSite(QStringLiteral("한빛 현장"));
    // Set by the callback handed to the editor. It is the sign that an editor asked to close; the
    // editor itself lives on in the test's unique_ptr and can still be read.
    bool closed = false;

    // The date picker replacement is global and the one used below captures locals of its test by
    // reference, so it must not outlive that test. The destructor also runs when an ASSERT ends
    // the body early.
    ~WorkPermitWriteTest() override { setDatePicker({}); }

    std::unique_ptr<WorkPermitWrite> open(std::optional<WorkPermitLog> log = std::nullopt)
    {
        // Reset so that a second editor in the same test does not inherit the close of the first.
        closed = false;
        auto editor = std::make_unique<WorkPermitWrite>(site, log, [this] { closed = true; });
        editor->resize(1100, 900);
        editor->show();
        // Child rows are loaded after construction, so fields read before this point could still
        // be blank. A failed load ends the wait too; the tests of failures rely on that.
        EXPECT_TRUE(test::waitUntil([&] { return !editor->isPreparing(); }));
        return editor;
    }

    // Stores a header without child rows, with the write date equal to the permit date. Passing
    // std::nullopt leaves both dates out.
    WorkPermitLog stored(const QString& name, const std::optional<QDate>& date = kPermitWriteToday,
                         const QJsonObject& signatures = {})
    {
        WorkPermitLog log;
        log.siteId = site.id;
        log.siteName = site.name;
        log.workName = name;
        log.permitDate = date;
        log.writeDate = date;
        log.signatures = signatures;
        return WorkPermitService::createLog(log);
    }

    void saveAndWait(WorkPermitWrite& editor)
    {
        editor.tempSave();
        // ASSERT leaves this helper only, not the calling test, which goes on after a timeout with
        // the failure recorded.
        ASSERT_TRUE(test::waitUntil([&] { return !editor.isSaving(); }));
    }

    QJsonObject archived(const QString& id)
    {
        // Filing runs on after the save, so it has to be finished before the rows are counted.
        EXPECT_TRUE(test::archivesFiled());
        const QJsonArray found = test::rowsWhere("document_archive", "source_doc_id", id);
        // Anything but exactly one row gives an empty object, so a document filed twice fails the
        // checks on its title and date.
        return found.size() == 1 ? found.first().toObject() : QJsonObject();
    }
};

// Callers use the result without testing it, so the name must belong to a widget of type W. The
// failure recorded here names the one that is missing.
template <class W>
W* part(QWidget* editor, const QString& name)
{
    W* found = editor->findChild<W*>(name);
    EXPECT_NE(found, nullptr) << name.toStdString();
    return found;
}

// Fields are either single-line or growing multi-line edits; trying both lets the tests name a
// field without knowing which it is.
QString text(QWidget* editor, const QString& name)
{
    if (auto* line = editor->findChild<QLineEdit*>(name))
        return line->text();
    if (auto* lines = editor->findChild<GrowingTextEdit*>(name))
        return lines->text();
    // The null string returned below compares equal to "", so without this failure a missing field
    // would pass as an empty one.
    ADD_FAILURE() << "no field " << name.toStdString();
    return {};
}

// QLineEdit::setText emits textChanged but not textEdited, so text set here reaches the form only
// if the editor listens to the former or reads the field when saving.
void setText(QWidget* editor, const QString& name, const QString& value)
{
    if (auto* line = editor->findChild<QLineEdit*>(name))
        line->setText(value);
    else if (auto* lines = editor->findChild<GrowingTextEdit*>(name))
        lines->setText(value);
    else
        ADD_FAILURE() << "no field " << name.toStdString();
}

QString riskName(const char* column, int row) { return QString::fromLatin1(column) + "_" + QString::number(row); }

// Counts up from 0 to the first missing index, so it relies on the rows being numbered without
// gaps.
int riskLines(QWidget* editor)
{
    int count = 0;
    while (editor->findChild<GrowingTextEdit*>(riskName("riskHazard", count)))
        ++count;
    return count;
}

QStringList hazards(QWidget* editor)
{
    QStringList shown;
    for (int r = 0; r < riskLines(editor); ++r)
        shown << text(editor, riskName("riskHazard", r));
    return shown;
}

// A plain 46 by 38 image; the signature size check further down uses the same numbers. Different
// colours give different bytes, so tests can tell whose image they got.
QByteArray seal(Qt::GlobalColor color = Qt::red) { return test::imageBytes(QSize(46, 38), color); }
} // namespace

TEST_F(WorkPermitWriteTest, ANewPermitGetsOneRowOverTwoSavesAndIsFiledUnderItsWorkNameAndDate)
{
    auto editor = open();
    EXPECT_EQ(part<QLabel>(editor.get(), "kindsValue")->text(), "아래 2번에서 작업 종류를 선택하세요");
    EXPECT_EQ(part<QPushButton>(editor.get(), "permitDate")->text(), "2026-03-05");
    // A new permit starts with two blank risk lines, which several tests below count on.
    EXPECT_EQ(riskLines(editor.get()), 2);
    EXPECT_TRUE(test::tableRows(WorkPermitLog::table).isEmpty()) << "nothing is stored by opening";

    // The spaces are there to be trimmed: both the stored name and the archive title are expected
    // without them.
    setText(editor.get(), "work_name", "  용접 작업 ");
    setText(editor.get(), "headcount", "7");
    editor->tempSave();
    ASSERT_TRUE(test::waitUntil([&] { return test::toastText(editor.get()) == "임시저장되었습니다"; }));
    // The id must exist after the first save, since the second one has to write to the same row.
    ASSERT_TRUE(editor->docId());
    EXPECT_TRUE(archived(*editor->docId()).isEmpty()) << "a temporary save files nothing";
    editor->saveAndClose();
    ASSERT_TRUE(test::waitUntil([&] { return closed; }));

    const QJsonArray rows = test::tableRows(WorkPermitLog::table);
    // Two saves and one row: the closing save updates what the temporary save created.
    ASSERT_EQ(rows.size(), 1);
    const WorkPermitLog log = WorkPermitLog::fromMap(rows.first().toObject());
    EXPECT_EQ(log.workName, "용접 작업");
    EXPECT_EQ(log.siteName, site.name);
    const WorkPermitChildren children = WorkPermitService::children(log.id);
    // Managers and checks are fixed rows of the form and are stored even when blank, unlike the
    // risk lines.
    EXPECT_EQ(children.managers.size(), 2);
    EXPECT_TRUE(children.risks.isEmpty()) << "two blank lines store nothing";
    EXPECT_EQ(children.checks.size(), 9);
    const QJsonObject filed = archived(log.id);
    EXPECT_EQ(filed.value("title").toString(), "용접 작업");
    EXPECT_EQ(filed.value("source").toString(), "desktop");
    EXPECT_EQ(filed.value("doc_type").toString(), "작업허가서");
    EXPECT_EQ(filed.value("work_date").toString(), "2026-03-05");
    EXPECT_FALSE(log.signatures.isEmpty()) << "every seat is written, empty ones too";
    // QJsonObject returns its keys sorted, so the comparison does not depend on the order in which
    // the seats were written.
    EXPECT_EQ(log.signatures.value("mgr").toObject().keys(), (QStringList{"leader", "supervisor"}));
}

TEST_F(WorkPermitWriteTest, AStoredPermitOpensAsTheFormShowsItAndSavesWhatItShows)
{
    const auto manager = [](const char* role, const char* name) {
        return WorkPermitManager{.role = QString::fromUtf8(role), .name = QString::fromUtf8(name)};
    };
    const auto risk = [](std::optional<QString> hazard, std::optional<QString> level, std::optional<QString> measure,
                         std::optional<QString> residual) {
        return WorkPermitRisk{.hazard = hazard, .riskLevel = level, .measure = measure, .residual = residual};
    };
    // Each case stores the three child lists, lets `shown` inspect and perhaps change the opened
    // form, makes a temporary save and passes the stored result to `saved`.
    const struct Case {
        const char* what;
        QList<WorkPermitManager> managers;
        QList<WorkPermitRisk> risks;
        QList<WorkPermitCheck> checks;
        std::function<void(WorkPermitWrite&)> shown; // the form as opened; may change it
        std::function<void(const WorkPermitChildren&)> saved;
    } cases[] = {
        {"the later of two supervisors, an empty leader, the other role dropped",
         {manager("관리감독자", "김먼저"), manager("안전관리자", "박기타"), manager("관리감독자", "이나중")},
         {},
         {},
         [](WorkPermitWrite& e) {
             // Two stored rows share the supervisor role: "김먼저" comes first, "이나중" second, and the
             // second one fills row 0.
             EXPECT_EQ(text(&e, "managerName_0"), "이나중");
             EXPECT_EQ(text(&e, "managerName_1"), "");
         },
         [](const WorkPermitChildren& c) {
             // Saving writes the form's two roles and nothing else, so the third stored role is
             // gone afterwards.
             ASSERT_EQ(c.managers.size(), 2);
             EXPECT_EQ(c.managers[0].role, "관리감독자");
             EXPECT_EQ(c.managers[0].name, "이나중");
             EXPECT_EQ(c.managers[1].role, "작업지휘자");
             // The blank field is stored as no name at all, not as an empty string.
             EXPECT_FALSE(c.managers[1].name);
         }},
        {"a check of another label is hidden and dropped; the later of one label wins",
         {},
         {},
         {{.label = "오래된 점검", .done = true},
          {.label = kFirstCheck, .done = false},
          {.label = kFirstCheck, .done = true}},
         [](WorkPermitWrite& e) {
             // The first label is stored twice, first as not done and then as done; the form takes
             // the second answer.
             EXPECT_TRUE(part<QPushButton>(&e, "checkDone_0")->isChecked());
             EXPECT_FALSE(part<QPushButton>(&e, "checkNotDone_0")->isChecked());
             // The nine checks use indexes 0 to 8, so a widget with index 9 would mean that the
             // old label got a row of its own.
             EXPECT_FALSE(e.findChild<QPushButton*>("checkDone_9"));
         },
         [](const WorkPermitChildren& c) {
             ASSERT_EQ(c.checks.size(), 9);
             EXPECT_EQ(c.checks[0].label, kFirstCheck);
             EXPECT_EQ(c.checks[0].done, true);
             for (const WorkPermitCheck& check : c.checks)
                 EXPECT_NE(check.label, "오래된 점검");
         }},
        {"\"이행\" clicked twice clears the answer",
         {},
         {},
         {{.label = kFirstCheck, .done = false, .note = "비고"}},
         [](WorkPermitWrite& e) {
             // The stored answer is "no". The first click moves it to "yes", the second takes that
             // back and leaves neither button checked.
             part<QPushButton>(&e, "checkDone_0")->click();
             EXPECT_TRUE(part<QPushButton>(&e, "checkDone_0")->isChecked());
             EXPECT_FALSE(part<QPushButton>(&e, "checkNotDone_0")->isChecked());
             part<QPushButton>(&e, "checkDone_0")->click();
             EXPECT_FALSE(part<QPushButton>(&e, "checkDone_0")->isChecked());
         },
         [](const WorkPermitChildren& c) {
             EXPECT_FALSE(c.checks[0].done);
             // Clearing the answer must leave the note alone.
             EXPECT_EQ(c.checks[0].note, "비고");
         }},
        {"lines with only a level or a residual are not stored, one with only a measure is",
         {},
         {risk("추락", "상", "안전대", std::nullopt)},
         {},
         [](WorkPermitWrite& e) {
             EXPECT_EQ(riskLines(&e), 1) << "as stored, no blank lines added";
             EXPECT_FALSE(part<QCheckBox>(&e, "riskTick_0")->isChecked());
             part<QPushButton>(&e, "addRiskButton")->click();
             part<QPushButton>(&e, "addRiskButton")->click();
             part<QPushButton>(&e, "addRiskButton")->click();
             setText(&e, "riskLevel_1", "중");
             setText(&e, "riskResidual_2", "하");
             setText(&e, "riskMeasure_3", " 덮개 설치 ");
             part<QCheckBox>(&e, "riskTick_3")->click();
         },
         [](const WorkPermitChildren& c) {
             ASSERT_EQ(c.risks.size(), 2);
             EXPECT_EQ(c.risks[0].hazard, "추락");
             EXPECT_FALSE(c.risks[1].hazard);
             EXPECT_EQ(c.risks[1].measure, "덮개 설치");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a permit of its own in the same backend, named after the case.
        const WorkPermitLog log = stored(QString::fromUtf8(c.what));
        WorkPermitService::replaceManagers(log.id, c.managers);
        WorkPermitService::replaceRisks(log.id, c.risks);
        WorkPermitService::replaceChecks(log.id, c.checks);
        auto editor = open(log);
        c.shown(*editor);
        saveAndWait(*editor);
        EXPECT_EQ(editor->docId(), log.id);
        c.saved(WorkPermitService::children(log.id));
    }
    // One row per case shows that saving an opened permit updates it and never adds another.
    EXPECT_EQ(test::tableRows(WorkPermitLog::table).size(), int(std::size(cases))) << "no second row";
}

TEST_F(WorkPermitWriteTest, KindsAreStoredInTickedOrderAndTitledInCatalogueOrder)
{
    WorkPermitLog log = stored("화기");
    // Set by hand because `log` was returned before the update below; the editor's copy and the
    // stored row have to agree.
    log.workTypes = {"high_place", "hot_work"};
    WorkPermitService::updateLog(log.id, {{"work_types", QJsonArray{"high_place", "hot_work"}}});
    auto editor = open(log);
    QLabel* kinds = part<QLabel>(editor.get(), "kindsValue");
    // The numbers are positions in the catalogue, so 1 comes before 3 although high_place was
    // ticked first.
    EXPECT_EQ(kinds->text(), "1  화기작업\n3  고소작업 (2m 이상)") << kinds->text().toStdString();
    QCheckBox* highPlace = part<QCheckBox>(editor.get(), "kind_high_place");
    EXPECT_TRUE(highPlace->isChecked());
    EXPECT_EQ(highPlace->text(), "③ 고소작업 (2m 이상)");
    // Unticking and ticking again moves a kind to the end of the stored order: high_place,
    // hot_work becomes hot_work, then hot_work, high_place. The title looks the same before and
    // after.
    highPlace->click();
    EXPECT_FALSE(highPlace->isChecked());
    EXPECT_EQ(kinds->text(), "1  화기작업");
    highPlace->click();
    EXPECT_EQ(kinds->text(), "1  화기작업\n3  고소작업 (2m 이상)");
    saveAndWait(*editor);
    EXPECT_EQ(WorkPermitService::listLogs(site.id).first().workTypes, (QStringList{"hot_work", "high_place"}));
}

TEST_F(WorkPermitWriteTest, ACopyTakesTheEarlierPermitOverAndSendsNoDateItLacks)
{
    const QJsonObject approval{{"writer", SignRecord{seal(Qt::blue), 1.4, 10, -5}.toMap()}};
    // Stored without dates on purpose, so that the copy has none to bring along.
    WorkPermitLog source = stored("원본 작업", std::nullopt, {{"approval", approval}});
    WorkPermitService::updateLog(source.id, {{"work_location", "3층"}});
    // Read again because the location was added after createLog() had returned.
    source = WorkPermitService::listLogs(site.id).first();
    WorkPermitService::replaceManagers(source.id, {{.role = "작업지휘자", .name = "최지휘"}});
    WorkPermitService::replaceChecks(source.id, {{.label = kFirstCheck, .done = true}});
    const WorkPermitLog bare = stored("서명 없는 허가서", QDate(2026, 2, 1));
    const WorkPermitLog own = stored("편집 중", QDate(2026, 3, 1));
    // A line the copy has to replace: the source has no risks, so saving must leave none.
    WorkPermitService::replaceRisks(own.id, {{.hazard = "지울 위험"}});

    auto editor = open(own);
    // Placed on the form only. The source has a writer's seat but no manager's, which shows
    // whether a copy overwrites seats that the source lacks.
    editor->putSealImage({PermitSealPlace::seat, WorkPermitForm::manager}, seal(Qt::green));
    QStringList offered;
    // Registered before openCopyPicker(), because the handler has to be waiting when the dialog
    // appears.
    test::onNextDialog<EarlierDocDialog>([&](EarlierDocDialog* dialog) {
        for (QLabel* label : dialog->findChildren<QLabel*>())
            offered << label->text();
        dialog->choose(1); // newest permit date first, undated last: the source
    });
    editor->openCopyPicker();
    // The manager's name is a child row, so seeing it means that the children of the source have
    // arrived as well.
    ASSERT_TRUE(test::waitUntil([&] { return text(editor.get(), "managerName_1") == "최지휘"; }));
    EXPECT_FALSE(offered.contains("편집 중")) << "the permit itself is never offered";
    EXPECT_TRUE(offered.contains("2026.02.01"));
    EXPECT_EQ(text(editor.get(), "work_location"), "3층");
    EXPECT_EQ(hazards(editor.get()), (QStringList{"", ""})) << "a source without risks gives two blank lines";
    EXPECT_TRUE(part<QPushButton>(editor.get(), "checkDone_0")->isChecked());
    // The copied permit has no date, and the form shows that instead of keeping 1 March.
    EXPECT_EQ(part<QPushButton>(editor.get(), "permitDate")->text(), "");
    EXPECT_EQ(editor->form().seats[WorkPermitForm::writer].scale, 1.4);
    EXPECT_EQ(editor->form().seats[WorkPermitForm::manager].img, seal(Qt::green)) << "the source has no manager seat";
    EXPECT_TRUE(test::toastText(editor.get()).contains("복사했습니다"));
    // The copy fills the form alone; the old risk stays stored until the save below.
    EXPECT_EQ(WorkPermitService::listRisks(own.id).size(), 1) << "nothing is saved by a copy";

    editor->saveAndClose();
    ASSERT_TRUE(test::waitUntil([&] { return closed; }));
    const QList<WorkPermitLog> logs = WorkPermitService::listLogs(site.id);
    const auto saved = std::find_if(logs.begin(), logs.end(), [&](const WorkPermitLog& l) { return l.id == own.id; });
    ASSERT_NE(saved, logs.end());
    // The form's date is blank, yet 1 March is still stored, because the save leaves a blank date
    // out of the update instead of clearing it.
    EXPECT_EQ(saved->permitDate, QDate(2026, 3, 1)) << "an unset date is not sent";
    EXPECT_EQ(saved->workName, "원본 작업");
    // The two blank lines that came with the copy are not stored, and the earlier risk is removed.
    EXPECT_TRUE(WorkPermitService::listRisks(own.id).isEmpty());
    EXPECT_EQ(archived(own.id).value("work_date").toString(), "2026-03-05") << "no date on the form: today";

    closed = false;
    auto blank = open(bare);
    setText(blank.get(), "work_name", "   ");
    // For this permit the list holds the one saved above, dated 1 March, at index 0 and the
    // undated source at index 1.
    test::onNextDialog<EarlierDocDialog>([&](EarlierDocDialog* dialog) { dialog->choose(1); });
    blank->openCopyPicker();
    ASSERT_TRUE(test::waitUntil([&] { return text(blank.get(), "work_name") == "원본 작업"; }));
    // Blanked again because the copy has just brought in a name.
    setText(blank.get(), "work_name", "   ");
    blank->saveAndClose();
    ASSERT_TRUE(test::waitUntil([&] { return closed; }));
    // With a name made of spaces the archive entry takes the document type as its title.
    EXPECT_EQ(archived(bare.id).value("title").toString(), "작업허가서");
    EXPECT_EQ(archived(bare.id).value("work_date").toString(), "2026-03-05");
    for (const WorkPermitLog& l : WorkPermitService::listLogs(site.id))
        if (l.id == bare.id) {
            EXPECT_EQ(l.writeDate, QDate(2026, 2, 1)) << "an unset date is not sent";
        }
}

TEST_F(WorkPermitWriteTest, CopyingWithoutEarlierPermitsOrAfterAFailedListSaysSo)
{
    // No permit is stored in this test, so the list is read successfully and is empty. The refusal
    // further down must give a different message.
    auto editor = open();
    editor->openCopyPicker();
    ASSERT_TRUE(test::waitUntil([&] { return test::toastText(editor.get()) == "복사할 이전 작업허가서가 없습니다."; }));
    sample.backend.refuseWhen([](const HttpRequest& r) { return test::isTableRequest(r, "work_permit_logs", "GET"); });
    editor->openCopyPicker();
    // Only the start is compared, as the reason for the failure follows it.
    ASSERT_TRUE(
        test::waitUntil([&] { return test::toastText(editor.get()).startsWith("목록을 불러오지 못했습니다: "); }));
}

TEST_F(WorkPermitWriteTest, ASealImageKeepsItsPlaceAndARemovalResetsIt)
{
    test::ScopedFakeSystemServices system;
    test::TempDir dir;
    const QString path = test::writeImageFile(dir.path(), "seal.jpg", Qt::red, "JPG");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The bytes of the file are kept for comparison: the seal must hold the image as it was read,
    // not encoded anew.
    const QByteArray jpeg = file.readAll();
    system->filesToOpen = {path};

    auto editor = open();
    const PermitSealPlace supervisorSeal{PermitSealPlace::manager, 0};
    // Gives the seal a scale and an offset of its own first, so the test can see whether they
    // survive a change of image.
    editor->seal(supervisorSeal) = SignRecord{seal(), 1.6, 30, 12};
    test::onNextDialog<SealChoiceDialog>([](SealChoiceDialog* d) { d->uploadButton()->click(); });
    // The result is read on the next line without a wait, so the choice and the upload have to be
    // complete when this returns.
    editor->fillSeal(supervisorSeal);
    EXPECT_EQ(editor->seal(supervisorSeal), (SignRecord{jpeg, 1.6, 30, 12})) << "a new image keeps scale and offset";
    SignSlot* slot = editor->sealSlot(supervisorSeal);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->values().image, jpeg);
    EXPECT_EQ(slot->values().offset, QPointF(30, 12));
    EXPECT_EQ(slot->values().baseHeight, 38);

    test::onNextDialog<SealChoiceDialog>([](SealChoiceDialog* d) { d->reject(); });
    // A writer's seat with no image yet: dismissing the dialog must leave it that way.
    editor->fillSeal({PermitSealPlace::seat, WorkPermitForm::writer});
    EXPECT_FALSE(editor->form().seats[WorkPermitForm::writer].hasImage()) << "a dismissed dialog changes nothing";

    saveAndWait(*editor);
    // Seals are stored under names: manager place 0 becomes "supervisor" within "mgr". The image
    // is kept there as base64, beside its scale and offset.
    const QJsonObject stored =
        WorkPermitService::listLogs(site.id).first().signatures.value("mgr").toObject().value("supervisor").toObject();
    EXPECT_EQ(QByteArray::fromBase64(stored.value("img").toString().toLatin1()), jpeg);
    EXPECT_EQ(stored.value("scale").toDouble(), 1.6);
    EXPECT_EQ(stored.value("dx").toDouble(), 30);

    // The first click selects the signature, and the second one lands on its remove handle.
    test::click(slot, slot->boxRect().center());
    ASSERT_TRUE(slot->isSelected());
    test::click(slot, slot->removeHandleRect().center());
    // Equal to a default record, so scale and offset go with the image and the next seal does not
    // inherit 1.6 and (30, 12).
    EXPECT_EQ(editor->seal(supervisorSeal), SignRecord{});
    EXPECT_TRUE(slot->isEmpty());
}

TEST_F(WorkPermitWriteTest, AFailedChildReadRefusesTheSaveAndAFailedUploadStillCloses)
{
    const WorkPermitLog log = stored("읽기 실패");
    WorkPermitService::replaceRisks(log.id, {{.hazard = "a"}, {.hazard = "b"}, {.hazard = "c"}});
    // In place before open(), so it is the editor's own loading of the risk lines that fails.
    sample.backend.refuseWhen([](const HttpRequest& r) { return test::isTableRequest(r, "work_permit_risks", "GET"); });
    auto editor = open(log);
    EXPECT_TRUE(test::toastText(editor.get()).startsWith("불러오기 실패: "));
    EXPECT_TRUE(editor->hasLoadFailed());
    // A save replaces the stored risks with what the form shows. With the lines unread it would
    // delete three of them, so it has to be refused.
    editor->saveAndClose();
    // Gives a save that was started by mistake the time to finish, so that the checks below would
    // notice it.
    test::settle();
    EXPECT_FALSE(closed);
    EXPECT_EQ(test::toastText(editor.get()), DocEditor::refusedAfterFailedLoad);
    sample.backend.refuseWhen({});
    EXPECT_EQ(WorkPermitService::listRisks(log.id).size(), 3) << "the stored lines stay";
    editor->reload();
    // A successful reload lifts the refusal to save and brings the three lines into the form.
    ASSERT_TRUE(test::waitUntil([&] { return !editor->hasLoadFailed() && riskLines(editor.get()) == 3; }));

    // From here the tables answer and the file storage does not: the rows are saved and the upload
    // of the document fails.
    sample.backend.refuseWhen([](const HttpRequest& r) { return test::isStorageRequest(r); });
    setText(editor.get(), "riskHazard_2", "바뀐 위험");
    editor->saveAndClose();
    ASSERT_TRUE(test::waitUntil([&] { return closed; }));
    EXPECT_EQ(WorkPermitService::listRisks(log.id).last().hazard, "바뀐 위험");
    // Without the uploaded document there is no archive entry, although the permit itself was
    // saved and the editor closed.
    EXPECT_TRUE(archived(log.id).isEmpty());
}

TEST_F(WorkPermitWriteTest, AFailedSaveKeepsTheFormAndAPreviewStillFollows)
{
    auto editor = open();
    setText(editor.get(), "work_name", "미리보기");
    // Refuses the creation of the header row, the step that preview() takes first.
    sample.backend.refuseWhen([](const HttpRequest& r) { return test::isTableRequest(r, "work_permit_logs", "POST"); });
    QString toastWhilePreviewing;
    bool previewed = false;
    test::onNextDialog<PdfPreviewDialog>([&](PdfPreviewDialog* dialog) {
        previewed = true;
        // Read inside the handler, while the preview is open, to show that the failure is reported
        // without holding the preview back.
        toastWhilePreviewing = test::toastText(editor.get());
        // Closes the dialog so that the preview can end.
        dialog->reject();
    });
    editor->preview();
    ASSERT_TRUE(test::waitUntil([&] { return previewed; }));
    EXPECT_TRUE(toastWhilePreviewing.startsWith("저장 실패: ")) << toastWhilePreviewing.toStdString();
    // The id made for the document is kept though nothing was stored: a retry writes that row.
    EXPECT_TRUE(editor->docId());
    EXPECT_EQ(text(editor.get(), "work_name"), "미리보기");
    EXPECT_TRUE(test::tableRows(WorkPermitLog::table).isEmpty());
}

TEST_F(WorkPermitWriteTest, DatesArePickedFromTheCellsAndACancelKeepsThem)
{
    // Shared with the picker by reference: changing it changes the next answer, and no value means
    // that the user cancelled.
    std::optional<QDate> answer = QDate(2026, 4, 1);
    QDate opened;
    setDatePicker([&](QWidget*, QDate initial, QDate first, QDate last) {
        // Remembers the date the picker was opened on; the second click must pass the date chosen
        // by the first.
        opened = initial;
        EXPECT_EQ(first, QDate(2000, 1, 1));
        EXPECT_EQ(last, QDate(2100, 1, 1));
        return answer;
    });
    auto editor = open();
    QPushButton* permitDate = part<QPushButton>(editor.get(), "permitDate");
    permitDate->click();
    EXPECT_EQ(permitDate->text(), "2026-04-01");
    answer.reset();
    permitDate->click();
    EXPECT_EQ(opened, QDate(2026, 4, 1)) << "the picker opens on the shown date";
    EXPECT_EQ(editor->form().permitDate, QDate(2026, 4, 1));
    // The two dates are independent: picking a permit date leaves the write date as it was.
    EXPECT_EQ(editor->form().writeDate, kPermitWriteToday);
}

namespace {
// The site's ad-hoc pool: lines "위험1".. in sub-work order, each with its grade.
void addSusiPool(const test::SiteRef& site, const QList<QPair<int, int>>& grades)
{
    // The header comes first because each line carries its id.
    RaSusi susi;
    susi.siteId = site.id;
    susi.siteName = site.name;
    susi.assessedAt = QDate(2026, 3, 1);
    const QString susiId = test::insertRow(RiskAssessmentService::susiTable, susi.toInsert());
    QJsonArray lines;
    for (int i = 0; i < grades.size(); ++i) {
        RaSusiItem line;
        line.susiId = susiId;
        line.repWork = QStringLiteral("철골");
        // Names count from 1 and picks from 0, so index 7 is "세부8" and "위험8".
        line.subWork = QStringLiteral("세부%1").arg(i + 1);
        line.hazard = QStringLiteral("위험%1").arg(i + 1);
        line.measure = QStringLiteral("대책%1").arg(i + 1);
        // A grade is a pair of frequency and severity, in that order.
        line.frequency = grades[i].first;
        line.severity = grades[i].second;
        line.sortOrder = i;
        lines.append(line.toInsert());
    }
    test::insertRows(RiskAssessmentService::susiItemsTable, lines);
}

SusiPickDialog* visiblePickDialog(QWidget* editor)
{
    // A closed dialog may still be a child of the editor, so finding one is not enough; it has to
    // be visible.
    for (SusiPickDialog* dialog : editor->findChildren<SusiPickDialog*>())
        if (dialog->isVisible())
            return dialog;
    return nullptr;
}

// The dialog opens only after the pool has been read, hence the wait. After a timeout the result
// is null, which callers have to check.
SusiPickDialog* shownPickDialog(QWidget* editor)
{
    SusiPickDialog* shown = nullptr;
    test::waitUntil([&] { return (shown = visiblePickDialog(editor)) != nullptr; });
    return shown;
}

// Picks are indexes into the pool, counted from 0. importRisks() returns before the dialog is up,
// and the lines reach the form after the confirm button, which is why there is a wait on either
// side.
void importPicks(WorkPermitWrite& editor, const QList<int>& picks)
{
    editor.importRisks();
    SusiPickDialog* dialog = shownPickDialog(&editor);
    ASSERT_NE(dialog, nullptr);
    for (int index : picks)
        dialog->setPicked(index, true);
    dialog->confirmButton()->click();
    test::settle();
}
} // namespace

TEST_F(WorkPermitWriteTest, ImportedLinesFillTheBlankLinesInPoolOrderThenAppend)
{
    // As expected below, (2, 3) gives the level 상, (1, 3) gives 중, and both (1, 2) and (1, 1) give
    // 하.
    addSusiPool(site, {{2, 3}, {1, 3}, {1, 2}, {1, 1}});
    struct Line {
        QString hazard, measure, residual;
    };
    const struct {
        const char* what;
        QList<Line> lines; // beyond the two blank ones of a new permit, lines are added
        // The first case picks 2, 0, 1 and still expects 위험1, 위험2, 위험3: the order of the pool
        // counts, not that of ticking. Two go into the blank lines and the third is appended. In
        // the second case the line with a hazard and the line with a measure are passed over; pick
        // 3 lands on the line that has just a residual, whose 중 stays beside the new level 하. The
        // third case shows that importing an item again adds it again.
        QList<QList<int>> imports;
        QStringList hazards;
        QStringList levels;
        QStringList residuals;
    } cases[] = {
        {"two blank lines and three picks",
         {{}, {}},
         {{2, 0, 1}},
         {"위험1", "위험2", "위험3"},
         {"상", "중", "하"},
         {"", "", ""}},
        {"only a blank or residual-only line is a target",
         {{"위험 그대로", "", ""}, {"", "대책 그대로", ""}, {"", "", "중"}},
         {{3}},
         {"위험 그대로", "", "위험4"},
         {"", "", "하"},
         {"", "", "중"}},
        {"one item picked in two imports", {{}, {}}, {{0}, {0}}, {"위험1", "위험1"}, {"상", "상"}, {"", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto editor = open();
        for (int r = 0; r < c.lines.size(); ++r) {
            // The button is needed for rows beyond the two a new permit has: the case with three
            // lines clicks it once, at r = 2.
            if (r >= riskLines(editor.get()))
                part<QPushButton>(editor.get(), "addRiskButton")->click();
            setText(editor.get(), riskName("riskHazard", r), c.lines[r].hazard);
            setText(editor.get(), riskName("riskMeasure", r), c.lines[r].measure);
            setText(editor.get(), riskName("riskResidual", r), c.lines[r].residual);
        }
        for (const QList<int>& picks : c.imports)
            importPicks(*editor, picks);
        EXPECT_EQ(hazards(editor.get()), c.hazards);
        QStringList levels, residuals;
        for (int r = 0; r < riskLines(editor.get()); ++r) {
            levels << text(editor.get(), riskName("riskLevel", r));
            residuals << text(editor.get(), riskName("riskResidual", r));
        }
        EXPECT_EQ(levels, c.levels);
        EXPECT_EQ(residuals, c.residuals);
    }
}

TEST_F(WorkPermitWriteTest, TheImportDialogTakesSixPicksAndACancelLeavesTheLines)
{
    auto editor = open();
    editor->importRisks();
    ASSERT_TRUE(
        test::waitUntil([&] { return test::toastText(editor.get()) == "이 현장의 수시 위험성평가 항목이 없습니다."; }));
    // Leaves time for a dialog to appear, so that finding none below means something.
    test::settle();
    EXPECT_EQ(visiblePickDialog(editor.get()), nullptr);

    // Eight lines, two more than can be picked, so that the limit can be reached and tested.
    addSusiPool(site, {{1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}});
    setText(editor.get(), "riskHazard_0", "손대지 않음");
    editor->importRisks();
    SusiPickDialog* dialog = shownPickDialog(editor.get());
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->confirmButton()->isEnabled()) << "nothing picked";
    dialog->setPicked(4, true);
    dialog->setPicked(1, true);
    // The count is of picks against the limit of six, not against the eight lines in the pool.
    EXPECT_EQ(dialog->countLabel()->text(), "2/6");
    EXPECT_EQ(dialog->confirmButton()->text(), "차출 (2)");
    dialog->resize(680, 560);
    test::saveShot(dialog, "work_permit_import_dialog.png");
    // Together with 4 and 1 this makes six picks, the most the dialog takes.
    for (int index : {0, 2, 3, 5})
        dialog->setPicked(index, true);
    dialog->setPicked(6, true);
    EXPECT_FALSE(dialog->isPicked(6)) << "a seventh tick is ignored";
    // Giving up one pick frees a place, and the line refused a moment ago can be ticked.
    dialog->setPicked(0, false);
    dialog->setPicked(6, true);
    EXPECT_TRUE(dialog->isPicked(6));
    dialog->setSearch("세부8");
    // shownIndexes() gives positions in the pool, not in the filtered list, so the single hit is 7
    // and not 0.
    EXPECT_EQ(dialog->shownIndexes(), QList<int>{7});
    dialog->setSearch("   ");
    EXPECT_EQ(dialog->shownIndexes().size(), 8) << "a blank search shows every line";
    dialog->reject();
    test::settle();
    // The picks are discarded, and neither the typed line nor the blank one has changed.
    EXPECT_EQ(hazards(editor.get()), (QStringList{"손대지 않음", ""}));

    // The pool now has lines, so this message has to come from the failed read and not from an
    // empty result.
    sample.backend.refuseWhen(
        [](const HttpRequest& r) { return test::isTableRequest(r, RiskAssessmentService::susiTable, "GET"); });
    editor->importRisks();
    ASSERT_TRUE(test::waitUntil([&] { return test::toastText(editor.get()).startsWith("수시 항목 불러오기 실패: "); }));
}

TEST_F(WorkPermitWriteTest, AFilledPermitShowsItsSealsAndSignaturesOnTheForm)
{
    auto editor = open();
    editor->resize(1100, 2300);
    setText(editor.get(), "work_name", "3층 슬래브 용접");
    setText(editor.get(), "work_period", "2026-03-05 ~ 2026-03-07");
    setText(editor.get(), "work_location", "본관 3층");
    setText(editor.get(), "work_company", "한빛철골");
    setText(editor.get(), "headcount", "6");
    part<QCheckBox>(editor.get(), "kind_hot_work")->click();
    part<QCheckBox>(editor.get(), "kind_high_place")->click();
    setText(editor.get(), "managerDept_0", "한빛철골 / 반장");
    setText(editor.get(), "managerName_0", "김감독");
    setText(editor.get(), "managerName_1", "이지휘");
    setText(editor.get(), "riskHazard_0", "용접 불티 비산에 의한 화재");
    setText(editor.get(), "riskLevel_0", "상");
    setText(editor.get(), "riskMeasure_0", "불티 비산방지포 설치, 소화기 비치");
    setText(editor.get(), "riskResidual_0", "하");
    part<QCheckBox>(editor.get(), "riskTick_0")->click();
    // Answers each check with yes except number 6, whose "not done" button is tested below.
    for (int c = 0; c < 9; ++c)
        editor->answer(c, c != 6);
    for (int i = 0; i < 3; ++i)
        editor->putSealImage({PermitSealPlace::seat, i}, seal(i == 1 ? Qt::blue : Qt::red));
    editor->putSealImage({PermitSealPlace::manager, 0}, seal(Qt::darkGreen));
    // Sets scale 1.5 and an offset first; the next call swaps the image and must keep both, as the
    // size check below shows.
    editor->seal({PermitSealPlace::manager, 1}) = SignRecord{seal(Qt::magenta), 1.5, 20, 8};
    editor->putSealImage({PermitSealPlace::manager, 1}, seal(Qt::darkBlue));
    test::settle();

    SignSlot* leader = editor->sealSlot({PermitSealPlace::manager, 1});
    ASSERT_NE(leader, nullptr);
    // Derived from the 46 by 38 image of seal() and the scale that was kept.
    EXPECT_EQ(leader->boxRect().size(), SignSlot::boxSize(46, 38, 1.5));
    EXPECT_GT(leader->boxInAnchor().bottom(), 46) << "the signature may reach outside its cell";
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(editor->sealSlot({PermitSealPlace::seat, i})->isEmpty());
    EXPECT_TRUE(part<QPushButton>(editor.get(), "checkNotDone_6")->isChecked());
    QWidget* form = part<QWidget>(editor.get(), "permitForm");
    QLabel* kinds = part<QLabel>(editor.get(), "kindsValue");
    // The position is mapped into the form's own coordinates, so the margins around the form do
    // not count.
    EXPECT_EQ(kinds->mapTo(form, QPoint()).x(), 82) << "the head rows start at the form's edge, under the title";
    test::saveShot(editor.get(), "work_permit_write_filled.png");
}

TEST_F(WorkPermitWriteTest, PrintingAndTheFileSaveNothingFirst)
{
    test::ScopedFakeSystemServices system;
    test::ScopedFakePrintService printer;
    test::TempDir dir;
    system->folderToChoose = dir.path();
    auto editor = open();
    setText(editor.get(), "work_name", "출력만");
    editor->print();
    // The print job appears although no save has been made, unlike a preview, which tries to save
    // first.
    ASSERT_TRUE(test::waitUntil([&] { return printer->jobs.size() == 1; }));
    editor->downloadPdf();
    // Built from today's month and day, since a new permit is dated today: "3월 5일 작업허가서.pdf".
    const QString written = dir.file(QString::number(kPermitWriteToday.month()) + "월 "
                                     + QString::number(kPermitWriteToday.day()) + "일 작업허가서.pdf");
    ASSERT_TRUE(test::waitUntil([&] { return test::toastText(editor.get()) == "저장됨: " + written; }))
        << test::toastText(editor.get()).toStdString();
    EXPECT_TRUE(QFile::exists(written));
    // Lets a late save come through before the table is checked for being empty.
    test::settle();
    EXPECT_TRUE(test::tableRows(WorkPermitLog::table).isEmpty());
    // Not even an id has been made, in contrast to the failed save before a preview, which keeps
    // one.
    EXPECT_FALSE(editor->docId());
}
