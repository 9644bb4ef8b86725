/*
 * Drives the susi tab, its editor and its dialogs as live widgets against an embedded backend,
 * then checks the outcome in what the services read back, in the toasts and in the PDFs written.
 * The fixture pins the clock, signs in an admin and saves one site. A typical test seeds rows,
 * opens the tab, opens an editor inside it and clicks. Results that arrive later are awaited with
 * waitUntil, and the answer to a dialog is registered before the call that opens it.
 */
#include <gtest/gtest.h>

#include "desktop/screens/risk/ra_susi_tab.h"
#include "desktop/screens/risk/ra_susi_write.h"
#include "desktop/screens/risk/ra_work_type_list_dialog.h"
#include "desktop/widgets/risk/ra_grid.h"
#include "desktop/widgets/risk/ra_kit.h"
#include "models/archive/document_archive_row.h"
#include "models/risk/ra_line_items.h"
#include "platform/system/print_service.h"
#include "services/archive/document_archive_service.h"
#include "services/risk/risk_assessment_service.h"
#include "services/sites/site_save_args.h"
#include "services/tbm/tbm_service.h"
#include "support/archive_runs.h"
#include "support/dialogs.h"
#include "support/embedded_backend.h"
#include "support/fake_print_service.h"
#include "support/fake_system_services.h"
#include "support/pdf_tools.h"
#include "support/photo_test_files.h"
#include "support/pinned_clock.h"
#include "support/shown_text.h"
#include "support/site_ref.h"
#include "support/stored_rows.h"
#include "support/temp_dir.h"
#include "support/wait.h"
#include "theme/app_colors.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

namespace veltaro {
namespace {

using test::toastText;

using test::insertRow;

// Members are destroyed in reverse order after the destructor body, so the backend, declared
// first, outlives the fakes, the temporary folder and anything the body still has to flush.
struct RaSusiScreens : ::testing::Test {
    test::EmbeddedBackend backend;
    test::ScopedFakePrintService printer;
    test::ScopedFakeSystemServices system;
    test::TempDir files;
    test::SiteRef site;

    RaSusiScreens()
    {
        // Pinned before anything is saved, because tests expect this day in list titles, archive
        // work dates and PDF file names.
        test::pinTickingClock(QDateTime(QDate(2026, 6, 5), QTime(9, 0)));
        backend.signInAsNewUser("admin@veltaro.test", QStringLiteral("관리자"), "admin");
        // The two construction dates are what the PDF test looks for as "2026-01-05 ~ 2026-12-31".
        site = test::saveSite({.name = QStringLiteral("한빛 신축공사"),
                               .constructionStart = std::optional(QDate(2026, 1, 5)),
                               .constructionEnd = std::optional(QDate(2026, 12, 31))});
    }
    ~RaSusiScreens() override
    {
        // Widgets released with deleteLater() die only when this event is delivered. Delivering it
        // here destroys them while the backend and the fakes still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        test::unpinClock();
    }

    // Returns the tab only after its first load has ended, so a caller can read records() at once.
    // The check is an EXPECT because ASSERT macros cannot be used in a function that returns a
    // value.
    std::unique_ptr<RaSusiTab> openTab()
    {
        auto tab = std::make_unique<RaSusiTab>();
        tab->resize(1300, 800);
        tab->show();
        EXPECT_TRUE(test::waitUntil([&] { return !tab->isLoading(); }));
        return tab;
    }

    // Opens a blank editor, or the given record, and waits until it has finished preparing, which
    // includes a load that failed. The tab keeps hold of the editor, so the pointer is for use
    // only until the editor closes through leave() or a successful save.
    static RaSusiWrite* openEditor(RaSusiTab& tab, const std::optional<RaSusi>& record = std::nullopt)
    {
        if (record)
            tab.openEditor(record);
        else
            tab.openNew();
        EXPECT_TRUE(test::waitUntil([&] { return tab.writer() && !tab.writer()->isPreparing(); }));
        return tab.writer();
    }

    // Writes header and lines straight into the tables instead of going through an editor save.
    // Lines are numbered from 0 in the order given, and all share one work name and one owner,
    // which the copy test later looks for. An empty list leaves a header without lines.
    QString storedSusi(const QString& date, const QString& period, const QStringList& hazards)
    {
        const QString id = insertRow(
            "ra_susi", {{"site_id", site.id}, {"site_name", site.name}, {"period", period}, {"assessed_at", date}});
        int order = 0;
        for (const QString& hazard : hazards)
            insertRow("ra_susi_items", {{"susi_id", id},
                                        {"hazard", hazard},
                                        {"sort_order", order++},
                                        {"rep_work", "가설"},
                                        {"owner", "김반장"}});
        return id;
    }

    // Keeps just the hazard texts, in order, so that one list comparison checks content, order and
    // count together.
    static QStringList hazards(const QList<RaSusiItem>& items)
    {
        QStringList out;
        for (const RaSusiItem& item : items)
            out << item.hazard;
        return out;
    }
};

// Follows one assessment from a refused empty save through the stored lines and the archive to the
// two PDFs, one from the list row and one from the editor. The three rows differ on purpose: one
// filled in, one with a blank hazard, one with a work type the site does not have.
TEST_F(RaSusiScreens, SavingStoresEveryRowInGridOrderAndArchivesThePdf)
{
    // Added before the editor opens; row 0 can pick index 0 only once this entry has reached the
    // editor's list.
    RiskAssessmentService::addWorkType(QStringLiteral("가설"), site.id);
    auto tab = openTab();
    RaSusiWrite* writer = openEditor(*tab);
    ASSERT_TRUE(test::waitUntil([&] { return writer->workTypes().size() == 1; }));
    // With no rows the save has to stop before a header is written, so the site's list stays empty
    // as well.
    writer->saveButton()->click();
    EXPECT_EQ(toastText(writer), QStringLiteral("항목을 1개 이상 추가하세요."));
    EXPECT_TRUE(RiskAssessmentService::listSusi(site.id).isEmpty());

    writer->addEmptyRow();
    writer->addEmptyRow();
    writer->addEmptyRow();
    const QList<RaSusiGridRow*> rows = writer->rows();
    rows[0]->workTypePicker->setCurrentIndex(0);
    // Qt emits activated() for a user's choice but not for setCurrentIndex(), so the test sends it
    // by hand to make the row take the picked work type.
    emit rows[0]->workTypePicker->activated(0);
    // The outer spaces here and in the period below must be gone after saving. Frequency 2 and
    // severity 3 give the total of 6 checked later.
    rows[0]->sub->setText(QStringLiteral(" 비계 설치 "));
    rows[0]->hazard->setText(QStringLiteral("떨어짐"));
    rows[0]->frequency->setValue(2);
    rows[0]->severity->setValue(3);
    rows[1]->hazard->setText(QStringLiteral("  "));
    rows[1]->measure->setText(QStringLiteral("정리정돈"));
    rows[2]->setWorkType(QStringLiteral("없어진 공종"));
    EXPECT_EQ(rows[2]->workTypePicker->currentIndex(), -1) << "an unlisted name shows the hint";
    EXPECT_EQ(rows[2]->workTypePicker->placeholderText(), QStringLiteral("공종"));
    writer->periodField()->setText(QStringLiteral(" 2026-06-15 ~ 준공 "));
    // Ticks choose the targets of the bulk apply and nothing else: two rows are ticked, yet all
    // three are saved.
    writer->setTicked(rows[0]->key(), true);
    writer->setTicked(rows[1]->key(), true);
    EXPECT_EQ(writer->applyButton()->text(), QStringLiteral("선택 2행에 공종·세부작업 적용"));
    writer->window()->resize(1400, 800);
    test::saveShot(writer->window(), "ra_susi_write.png");

    writer->saveButton()->click();
    // A closing editor is the sign that the save went through, and a timeout prints the toast to
    // show why it did not. The old writer pointer is not used from here on.
    ASSERT_TRUE(test::waitUntil([&] { return !tab->isEditing(); })) << toastText(tab.get()).toStdString();
    const QList<RaSusi> stored = RiskAssessmentService::listSusi(site.id);
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.first().period, QStringLiteral("2026-06-15 ~ 준공"));
    const QList<RaSusiItem> lines = RiskAssessmentService::listSusiItems(stored.first().id);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0].repWork, QStringLiteral("가설"));
    EXPECT_EQ(lines[0].subWork, QStringLiteral("비계 설치"));
    EXPECT_EQ(lines[0].total(), 6);
    EXPECT_EQ(lines[1].hazard, QString()) << "a blank hazard is stored as empty text";
    // Optional fields that were left alone come back without a value, unlike the hazard, which
    // comes back as empty text.
    EXPECT_FALSE(lines[1].subWork);
    EXPECT_FALSE(lines[1].accidentType);
    EXPECT_FALSE(lines[1].owner);
    EXPECT_EQ(lines[2].repWork, QStringLiteral("없어진 공종"));
    for (int i = 0; i < lines.size(); ++i) {
        // Even row 0, picked from the list, keeps the work type by name alone, so no line carries
        // an id. The sort order equals the row's place in the grid: 0, 1, 2.
        EXPECT_FALSE(lines[i].workTypeId);
        EXPECT_EQ(lines[i].sortOrder, i);
    }
    // The archive entry is looked up only once filing has been reported done, since the editor
    // closing does not show that.
    ASSERT_TRUE(test::archivesFiled());
    const QList<DocumentArchiveRow> archived = DocumentArchiveService::listBySite(site.id);
    ASSERT_EQ(archived.size(), 1);
    EXPECT_EQ(archived.first().title, QStringLiteral("수시 위험성평가"));
    EXPECT_EQ(archived.first().workDate.date(), QDate(2026, 6, 5));

    // The list's PDF carries the construction period; the editor's leaves it empty.
    ASSERT_TRUE(test::waitUntil([&] { return tab->rows().size() == 1; }));
    EXPECT_EQ(tab->rows().first()->titleText(), QStringLiteral("2026-06-05 수시 위험성평가"));
    EXPECT_EQ(tab->rows().first()->subtitleText(), QStringLiteral("한빛 신축공사 · 2026-06-15 ~ 준공"));
    // The folder and the dialog's answer both have to be in place before the click, which starts
    // the export that asks for them.
    system->folderToChoose = files.path();
    test::answerNextDialog("pdfButton");
    tab->rows().first()->outputButton()->click();
    const QString saved = files.file(QStringLiteral("6월 5일 위험성평가표(수시).pdf"));
    ASSERT_TRUE(test::waitUntil([&] { return toastText(tab.get()).startsWith(QStringLiteral("저장됨: ")); }));
    ASSERT_TRUE(QFileInfo::exists(saved)) << toastText(tab.get()).toStdString();
    // The cell may wrap the period.
    EXPECT_TRUE(test::pdfText(saved).simplified().contains(QStringLiteral("2026-01-05 ~ 2026-12-31")));
    // Both exports use the same file name. Without this removal the wait below would be met by the
    // old file, and the list's PDF would be read as the editor's.
    QFile::remove(saved);

    RaSusiWrite* again = openEditor(*tab, tab->records().first());
    ASSERT_EQ(again->rows().size(), 3);
    again->downloadButton()->click();
    // A file can exist before it is completely written, so the wait also needs the editor to be
    // idle before the text is read.
    ASSERT_TRUE(test::waitUntil([&] { return QFileInfo::exists(saved) && !again->isBusy(); }));
    EXPECT_FALSE(test::pdfText(saved).simplified().contains(QStringLiteral("2026-01-05")));
}

// Needs no fixture: rowView() turns a plain record into its texts without a tab or a backend.
TEST(RaSusiTabRows, TitleByDateAndSubtitleBySiteAndPeriod)
{
    struct Case {
        std::optional<QString> siteName, period;
        std::optional<QDate> date;
        const char* title;
        const char* subtitle;
    };
    // A missing date shows as "-". A missing site still leaves the separator in front of the
    // period, giving " · 6월 공정", while an empty period counts as none and adds no separator.
    for (const Case& c : {Case{"한빛", std::nullopt, QDate(2026, 6, 5), "2026-06-05 수시 위험성평가", "한빛"},
                          Case{std::nullopt, "6월 공정", std::nullopt, "- 수시 위험성평가", " · 6월 공정"},
                          Case{"한빛", "", std::nullopt, "- 수시 위험성평가", "한빛"}}) {
        RaSusi susi;
        susi.siteName = c.siteName;
        susi.period = c.period;
        susi.assessedAt = c.date;
        const DocRowView view = RaSusiTab::rowView(susi);
        EXPECT_EQ(view.title, QString::fromUtf8(c.title));
        EXPECT_EQ(view.subtitle, QString::fromUtf8(c.subtitle));
    }
}

// Checks copying in both kinds of editor: a new one, which may copy from every stored assessment,
// and a stored one, which must not be offered itself.
TEST_F(RaSusiScreens, CopyingFromAnEarlierAssessmentAppendsItsLines)
{
    const QString older = storedSusi("2026-05-01", QStringLiteral("5월 공정"), {"감전", "끼임"});
    const QString empty = storedSusi("2026-04-01", QString(), {});
    auto tab = openTab();
    RaSusiWrite* fresh = openEditor(*tab);
    fresh->addEmptyRow();
    // An ASSERT in this callback leaves only the callback, not the test. The click is sent as a
    // signal, and item 0 is the May assessment because the list starts with the latest date.
    test::onNextDialog<QDialog>([](QDialog* dialog) {
        auto* list = dialog->findChild<QListWidget*>();
        ASSERT_TRUE(list);
        EXPECT_EQ(list->count(), 2) << "a new editor offers every live assessment";
        emit list->itemClicked(list->item(0));
    });
    fresh->copyButton()->click();
    // One blank row plus two copied lines make three: copying appends and does not replace what is
    // already in the grid.
    ASSERT_TRUE(test::waitUntil([&] { return fresh->rows().size() == 3; }));
    EXPECT_EQ(toastText(fresh), QStringLiteral("2개 항목을 복사했습니다."));
    EXPECT_EQ(fresh->periodField()->text(), QStringLiteral("5월 공정")) << "a blank period takes the copied one";
    // Index 0 is still the blank row added first, so the first copied line sits at index 1.
    const RaSusiEditRow copied = fresh->editRows().at(1);
    EXPECT_EQ(copied.hazard, QStringLiteral("감전"));
    EXPECT_EQ(copied.owner, QStringLiteral("김반장")) << "owner travels with the line";

    // The second source, from April, has neither lines nor a period. Copying it still counts as a
    // success with 0 lines, and the typed period has to survive.
    fresh->periodField()->setText(QStringLiteral("직접 적은 기간"));
    test::onNextDialog<QDialog>([](QDialog* dialog) {
        auto* list = dialog->findChild<QListWidget*>();
        emit list->itemClicked(list->item(1));
    });
    fresh->copyButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return toastText(fresh) == QStringLiteral("0개 항목을 복사했습니다."); }));
    EXPECT_EQ(fresh->periodField()->text(), QStringLiteral("직접 적은 기간"));
    // Leaves without saving, so the list must still hold just the two seeded assessments.
    fresh->leave();

    ASSERT_TRUE(test::waitUntil([&] { return !tab->isEditing() && tab->records().size() == 2; }));
    RaSusiWrite* stored = openEditor(*tab, tab->records().first());
    test::onNextDialog<QDialog>([](QDialog* dialog) {
        auto* list = dialog->findChild<QListWidget*>();
        EXPECT_EQ(list->count(), 1) << "a stored one offers all but itself";
        EXPECT_TRUE(list->item(0)->text().startsWith(QStringLiteral("2026-04-01 수시 위험성평가")));
        dialog->reject();
    });
    stored->copyButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return !stored->isBusy(); }));
    // Confirms that the record opened above was the May one, which the expected April entry in the
    // dialog depends on.
    EXPECT_EQ(older, tab->records().first().id);
    // Only the April row's existence matters here, its id is not needed.
    Q_UNUSED(empty);
}

// Follows the ticks through adding and removing rows, then uses the same two ticked rows for the
// bulk apply. The steps build on each other, so their order matters.
TEST_F(RaSusiScreens, TicksAndBulkApply)
{
    RiskAssessmentService::addWorkType(QStringLiteral("토공"), site.id);
    auto tab = openTab();
    RaSusiWrite* writer = openEditor(*tab);
    ASSERT_TRUE(test::waitUntil([&] { return writer->workTypes().size() == 1; }));
    // Nothing is ticked yet, so the call ends in a toast before it asks for values.
    writer->applyToChecked();
    EXPECT_EQ(toastText(writer), QStringLiteral("먼저 적용할 행을 체크하세요."));
    for (int i = 0; i < 3; ++i)
        writer->addEmptyRow();
    // This list is taken before a row is removed. Its third pointer is not used after removeRow();
    // later steps ask the writer for its rows again.
    QList<RaSusiGridRow*> rows = writer->rows();
    rows[0]->sub->setText(QStringLiteral("원래"));
    // Three ticks less the removed row leave two. The row added afterwards starts unticked, so two
    // of three are ticked and the select-all box has to clear.
    writer->tickAll(true);
    EXPECT_TRUE(writer->selectAll()->isChecked());
    writer->removeRow(rows[2]->key());
    EXPECT_EQ(writer->applyButton()->text(), QStringLiteral("선택 2행에 공종·세부작업 적용"));
    writer->addEmptyRow();
    EXPECT_EQ(writer->tickedKeys().size(), 2) << "a later row is never ticked";
    EXPECT_FALSE(writer->selectAll()->isChecked());

    struct Case {
        RaBulkValue value;
        std::optional<QString> workType;
        QString subWork;
    };
    // The cases run on the same rows in turn. Applying no work type leaves row 0 without one, and
    // applying nothing changes nothing, though the toast still counts both ticked rows. The last
    // case sets 토공 and, because the sub work is applied without a text, clears "원래".
    for (const Case& c : {Case{{.applyWorkType = true, .workType = std::nullopt}, std::nullopt, "원래"},
                          Case{{.applyWorkType = false, .applySubWork = false}, std::nullopt, "원래"},
                          Case{{.applyWorkType = true, .workType = "토공", .applySubWork = true}, "토공", ""}}) {
        writer->applyBulk(c.value);
        EXPECT_EQ(toastText(writer), QStringLiteral("2개 행에 적용했습니다."));
        EXPECT_EQ(writer->editRows().at(0).workType, c.workType);
        EXPECT_EQ(writer->editRows().at(0).subWork, c.subWork);
    }
    // Row 2 is the one added after the ticks were set.
    EXPECT_FALSE(writer->editRows().at(2).workType) << "unticked rows stay";

    // Looks at the dialog's starting state only; rejecting it leaves the values applied above in
    // place for the next steps.
    test::onNextDialog<RaBulkApplyDialog>([](RaBulkApplyDialog* dialog) {
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("선택 2행에 적용"));
        EXPECT_TRUE(dialog->workTypeBox->isChecked());
        EXPECT_FALSE(dialog->subWorkField->isEnabled());
        test::saveShot(dialog, "ra_susi_bulk_apply.png");
        dialog->reject();
    });
    writer->applyToChecked();

    // Row 0 has no row above it, so the call only shows a toast. Row 2 takes its work type from
    // row 1, which got 토공 from the last bulk apply.
    writer->copyFromAbove(0);
    EXPECT_EQ(toastText(writer), QStringLiteral("위에 행이 없습니다."));
    EXPECT_FALSE(writer->rows()[0]->copyAbove->isEnabled());
    writer->copyFromAbove(2);
    EXPECT_EQ(writer->editRows().at(2).workType, QStringLiteral("토공"));
}

// Refuses chosen requests one at a time to hit a failed load, a failed save of a stored assessment
// and a failed save of a new one. After each, the stored data is read back through the services
// with the refusal lifted.
TEST_F(RaSusiScreens, FailuresNeverCostStoredLinesNorMakeASecondHeader)
{
    const QString id = storedSusi("2026-05-01", QString(), {"감전", "끼임"});
    auto tab = openTab();
    // Set after the tab has loaded and limited to reading the lines, so the header is known to the
    // editor but its lines are not.
    backend.refuseWhen([](const HttpRequest& r) { return test::isTableRequest(r, "ra_susi_items", "GET"); });
    RaSusiWrite* writer = openEditor(*tab, tab->records().first());
    EXPECT_TRUE(writer->hasLoadFailed());
    // An editor that never received the stored lines must not save its own row over them, so the
    // save is refused although there is something to store.
    writer->addEmptyRow();
    writer->rows().first()->hazard->setText(QStringLiteral("새 줄"));
    writer->saveButton()->click();
    EXPECT_EQ(toastText(writer), DocEditor::refusedAfterFailedLoad);
    // Lifted before the check, because listSusiItems() reads the very table being refused.
    backend.refuseWhen({});
    EXPECT_EQ(hazards(RiskAssessmentService::listSusiItems(id)), QStringList({"감전", "끼임"}));

    writer->reload();
    // Two rows, not three: a successful reload shows the stored lines and drops the row typed
    // after the failed load.
    ASSERT_TRUE(test::waitUntil([&] { return !writer->isPreparing() && writer->rows().size() == 2; }));
    // Now only adding lines fails. The save has to report it and leave both the old lines and the
    // TBM pool, which is fed from them, as they were.
    backend.refuseWhen([](const HttpRequest& r) { return test::isTableRequest(r, "ra_susi_items", "POST"); });
    writer->addEmptyRow();
    writer->saveButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return toastText(writer).startsWith(QStringLiteral("저장 실패: ")); }));
    backend.refuseWhen({});
    EXPECT_EQ(hazards(RiskAssessmentService::listSusiItems(id)), QStringList({"감전", "끼임"}));
    EXPECT_EQ(TbmService::getSusiPool(site.id).size(), 2);
    writer->leave();

    RaSusiWrite* fresh = openEditor(*tab);
    fresh->addEmptyRow();
    // For a new assessment the header can be stored before the lines are refused. The second click
    // therefore has to reuse that header: the seeded one plus this one make 2, while another
    // header would make 3.
    backend.refuseWhen([](const HttpRequest& r) { return test::isTableRequest(r, "ra_susi_items", "POST"); });
    fresh->saveButton()->click();
    // The first editor's failure toast may still show: wait for this save itself to end.
    ASSERT_TRUE(test::waitUntil(
        [&] { return !fresh->isSaving() && toastText(fresh).startsWith(QStringLiteral("저장 실패: ")); }));
    backend.refuseWhen({});
    fresh->saveButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return !tab->isEditing(); }));
    EXPECT_EQ(RiskAssessmentService::listSusi(site.id).size(), 2) << "the retry updated the first header";

    // Deleting from the list takes it out of the archive and the TBM pool.
    ASSERT_TRUE(test::waitUntil([&] { return tab->rows().size() == 2; }));
    ASSERT_TRUE(test::archivesFiled());
    const QList<DocumentArchiveRow> archived = DocumentArchiveService::listBySite(site.id);
    // Just the assessment saved through the editor is archived; the seeded one was put straight
    // into the table and its only save failed. This copy of the row keeps the PDF path for the
    // check after deletion.
    ASSERT_EQ(archived.size(), 1);
    ASSERT_TRUE(archived.first().pdfPath);
    // Each pass confirms one deletion and waits for the list to shrink, from 2 to 1 and then to 0,
    // so that the next rows().first() is a row that still exists.
    for (int left : {1, 0}) {
        test::answerNextDialog("actionButton");
        tab->rows().first()->deleteButton()->click();
        ASSERT_TRUE(test::waitUntil([&] { return tab->rows().size() == left && tab->countLabel(); }));
    }
    ASSERT_TRUE(test::archivesFiled());
    EXPECT_TRUE(DocumentArchiveService::listBySite(site.id).isEmpty());
    // The archive entry going away is not enough: fetching its PDF has to fail too, which shows
    // the stored file was deleted with it.
    EXPECT_ANY_THROW(test::downloadObject("documents", archived.first().pdfPath.value_or(QString())));
    EXPECT_TRUE(TbmService::getSusiPool(site.id).isEmpty());
}

// Adds and deletes work types through the name dialog and the list dialog, and checks that the
// editor's own list follows.
TEST_F(RaSusiScreens, WorkTypeDialogsKeepTheSitesList)
{
    RiskAssessmentService::addWorkType(QStringLiteral("가설"), site.id);
    auto tab = openTab();
    RaSusiWrite* writer = openEditor(*tab);
    ASSERT_TRUE(test::waitUntil([&] { return writer->workTypes().size() == 1; }));

    // Outer spaces are trimmed before the comparison, so this is a duplicate. The space inside the
    // next name is kept, which makes "가 설" a different work type.
    test::onNextDialog<RaNameDialog>([](RaNameDialog* dialog) {
        dialog->field()->setText(QStringLiteral(" 가설 "));
        dialog->acceptButton()->click();
    });
    writer->registerWorkType();
    EXPECT_EQ(toastText(writer), QStringLiteral("이미 등록된 공종입니다."));

    test::onNextDialog<RaNameDialog>([](RaNameDialog* dialog) {
        dialog->field()->setText(QStringLiteral("가 설"));
        dialog->acceptButton()->click();
    });
    writer->registerWorkType();
    ASSERT_TRUE(test::waitUntil([&] { return toastText(writer) == QStringLiteral("공종 등록됨: 가 설"); }));
    EXPECT_EQ(writer->workTypes().size(), 2);

    // Select-all ticks the two existing types, and 토공 is added after that. The deletion must take
    // just the ticked two and leave the third.
    test::onNextDialog<RaWorkTypeListDialog>([](RaWorkTypeListDialog* dialog) {
        dialog->selectAll()->click();
        EXPECT_EQ(dialog->tickedLabel()->text(), QStringLiteral("2개"));
        dialog->nameField()->setText(QStringLiteral("토공"));
        dialog->addTyped();
        ASSERT_TRUE(test::waitUntil([&] { return dialog->workTypes().size() == 3; }));
        EXPECT_FALSE(dialog->selectAll()->isChecked()) << "the new one is not ticked";
        test::saveShot(dialog, "ra_work_type_list_dialog.png");
        // Registered inside the open dialog, right before deleteTicked() brings up the
        // confirmation on top of it.
        test::onNextDialog<QDialog>([](QDialog* confirm) {
            // Searches all labels for the exact question, because the number in it shows that the
            // unticked third type is not counted.
            bool asked = false;
            for (QLabel* label : confirm->findChildren<QLabel*>())
                asked = asked || label->text() == QStringLiteral("선택한 2개 공종을 삭제할까요?");
            EXPECT_TRUE(asked);
            confirm->findChild<QPushButton*>("actionButton")->click();
        });
        dialog->deleteTicked();
        ASSERT_TRUE(test::waitUntil([&] { return dialog->workTypes().size() == 1; }));
        dialog->accept();
    });
    writer->openWorkTypeList();
    // The editor has to notice the change once the dialog closes: 2 types plus 1 added less 2
    // deleted leave 1.
    ASSERT_TRUE(test::waitUntil([&] { return writer->workTypes().size() == 1; }));
    EXPECT_EQ(writer->workTypes().first().name, QStringLiteral("토공"));
}

// The bulk delete of the work-type list reads as a danger, and only while it has something to delete.
TEST_F(RaSusiScreens, TheWorkTypeListDeletesOnlyWhatIsTickedWithARedButton)
{
    for (const char* name : {"가설", "토공"})
        RiskAssessmentService::addWorkType(QString::fromUtf8(name), site.id);
    auto tab = openTab();
    RaSusiWrite* writer = openEditor(*tab);
    ASSERT_TRUE(test::waitUntil([&] { return writer->workTypes().size() == 2; }));
    test::onNextDialog<RaWorkTypeListDialog>([](RaWorkTypeListDialog* dialog) {
        ASSERT_TRUE(test::waitUntil([&] { return dialog->ticks().size() == 2; }));
        // Qt may put off applying a widget's style until it is first needed, so the button is
        // polished before its palette is read. Otherwise the colour could be from before the style
        // took effect.
        const auto textColour = [&] {
            dialog->deleteButton()->ensurePolished();
            return dialog->deleteButton()->palette().color(QPalette::ButtonText);
        };
        EXPECT_FALSE(dialog->deleteButton()->isEnabled());
        EXPECT_NE(textColour(), AppColors::error);
        dialog->ticks().first()->click();
        EXPECT_TRUE(dialog->deleteButton()->isEnabled());
        EXPECT_EQ(textColour(), AppColors::error);
        // The second click takes the tick away again, and the button has to go back to disabled.
        dialog->ticks().first()->click();
        EXPECT_FALSE(dialog->deleteButton()->isEnabled());
        dialog->accept();
    });
    writer->openWorkTypeList();
}

} // namespace
} // namespace veltaro

namespace veltaro {
namespace {

// The assessment is a landscape form: printed, it fills a landscape sheet instead of the top
// half of a portrait one.
TEST_F(RaSusiScreens, APrintedAssessmentKeepsItsLandscapePage)
{
    storedSusi("2026-05-01", QStringLiteral("5월 공정"), {"감전", "끼임", "추락"});
    auto tab = openTab();
    RaSusiWrite* writer = openEditor(*tab, tab->records().first());
    ASSERT_TRUE(test::waitUntil([&] { return writer->rows().size() == 3; }));
    PrintService::setInstance(nullptr); // the program's own print dialog and printer
    const QString output = files.file(QStringLiteral("printed.pdf"));
    // Both flags are set by the dialog callback through references, so they have to live until the
    // wait after the click has ended.
    bool toFile = false;
    bool answered = false;
    test::onNextDialog<QDialog>([&](QDialog* dialog) {
        answered = true;
        auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
        auto* fileName = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
        // Printing to a file is taken to be the last entry of the printer list. Unless both fields
        // are found and that entry is the selected one, the dialog is rejected, so no real printer
        // gets the page.
        toFile = printers && fileName && printers->currentIndex() == printers->count() - 1;
        if (fileName)
            fileName->setText(output);
        toFile ? dialog->accept() : dialog->reject();
    });
    writer->printButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return answered && !writer->isBusy(); }));
    // Comes before the file check, since a rejected dialog leaves no file to look at.
    if (!toFile)
        GTEST_SKIP() << "this machine's print dialog offers no printing to a file";
    ASSERT_TRUE(QFileInfo::exists(output)) << toastText(writer).toStdString();

    // The field reads like "841.89 x 595.28 pts", so splitting at spaces puts the width at index
    // 0, the "x" at 1 and the height at 2.
    const QStringList size = test::pdfInfoField(output, QStringLiteral("Page size")).split(QLatin1Char(' '));
    ASSERT_GE(size.size(), 3);
    EXPECT_NEAR(size[0].toDouble(), 841.89, 1.0) << "A4 landscape";
    EXPECT_NEAR(size[2].toDouble(), 595.28, 1.0);
    const QImage page = test::pdfPageImage(output, 1, 40);
    ASSERT_FALSE(page.isNull());
    int inkAtTheRight = 0; // a form shrunk onto a portrait sheet would end at its middle
    for (int y = 0; y < page.height(); ++y)
        for (int x = page.width() * 9 / 10; x < page.width(); ++x)
            inkAtTheRight += qGray(page.pixel(x, y)) < 160;
    EXPECT_GT(inkAtTheRight, 20) << "the form spans the landscape sheet";
    // The page image is kept for viewing only when this variable names a folder; the test's result
    // does not depend on it.
    if (const QString dir = qEnvironmentVariable("VELTARO_SHOTS"); !dir.isEmpty())
        page.save(QDir(dir).filePath(QStringLiteral("printed_landscape_assessment.png")));
}

} // namespace
} // namespace veltaro
