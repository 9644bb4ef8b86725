/*
 * Drives the risk library tab against an embedded backend and checks who may change which entry,
 * and how search, scrolling, deletion, Excel upload, direct entry, editing and the template
 * download behave. The fixture stores five entries under different users, so a test can rely on
 * the list's size, order and owners. A test opens a tab, waits for its load, works its widgets or
 * calls its actions, and reads back rows, stored entries and toast texts. Dialog handlers are
 * registered before the action that opens the dialog, and results that arrive after the click are
 * awaited.
 */
#include <gtest/gtest.h>

#include "desktop/screens/risk/ra_library_tab.h"
#include "desktop/widgets/kit/doc_list_kit.h"
#include "desktop/widgets/risk/ra_kit.h"
#include "platform/xlsx/xlsx_writer.h"
#include "services/risk/ra_templates.h"
#include "services/risk/risk_assessment_service.h"
#include "support/dialogs.h"
#include "support/fake_system_services.h"
#include "support/list_scroll.h"
#include "support/photo_test_files.h"
#include "support/sample_sites.h"
#include "support/shown_text.h"
#include "support/temp_dir.h"
#include "support/wait.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

namespace veltaro {
namespace {

using test::toastText;

// The tests index into this seeded order: two shared entries, one of another manager, then two of
// the signed-in manager. That manager sees four of the five, with the shared ones at 0 and 1 and
// the own ones at 2 and 3.
struct RaLibraryTabTest : ::testing::Test {
    test::SampleSites sample{QDateTime(QDate(2026, 3, 2), QTime(9, 0))};
    // Refers into sample, so sample has to stay declared above it; site is likewise created
    // through sample while the members initialise.
    test::EmbeddedBackend& backend = sample.backend;
    test::ScopedFakeSystemServices system;
    test::TempDir files;
    test::SiteRef site = sample.addSite(QStringLiteral("한빛 신축공사"));
    QString managerId;

    RaLibraryTabTest()
    {
        // These two are stored before either manager signs in. They serve as the shared entries,
        // which a manager sees but cannot change.
        add(QStringLiteral("굴착 중 토사 붕괴"), 3, 3, QStringLiteral("흙막이 설치"));
        add(QStringLiteral("고소작업 중 떨어짐"), 2, 2, QStringLiteral("안전대 체결"));
        managerId = backend.createUser("manager@veltaro.test", QStringLiteral("현장소장"), "site_manager", site.id);
        backend.createUser("other@veltaro.test", QStringLiteral("다른 소장"), "site_manager", site.id);
        backend.signIn("other@veltaro.test");
        // Stored in the other manager's session. The tested manager's tab leaves it out and lists
        // four entries, while the admin's lists all five.
        add(QStringLiteral("남의 위험요인"), 1, 1, {});
        // The owner comes from the session, so the sign-in has to precede the next two entries. It
        // also leaves this manager signed in for the test bodies.
        backend.signIn("manager@veltaro.test");
        add(QStringLiteral("용접 불티 화재"), 1, 3, QStringLiteral("불티 비산방지포"));
        add(QStringLiteral("지게차 충돌"), 1, 2, {});
        // The workbooks that tests write land in this same folder, so a test that counts the
        // downloaded files must not write a workbook as well.
        system->downloads = files.path();
    }

    static void add(const QString& hazard, int frequency, int severity, const QString& measure)
    {
        RaLibraryItem item;
        item.hazard = hazard;
        item.frequency = frequency;
        item.severity = severity;
        // An empty text leaves the optional measure unset instead of storing an empty string.
        if (!measure.isEmpty())
            item.measure = measure;
        RiskAssessmentService::addLibraryItem(item);
    }

    // Hands out the tab once its first load has ended. The check is an EXPECT because gtest's
    // ASSERT macros return without a value and do not compile in a function that returns one.
    std::unique_ptr<RaLibraryTab> openTab()
    {
        auto tab = std::make_unique<RaLibraryTab>();
        tab->resize(1200, 700);
        tab->show();
        EXPECT_TRUE(test::waitUntil([&] { return !tab->isLoading(); }));
        return tab;
    }

    // An idle tab can also be one whose action has not begun, so the tests combine this with a
    // toast or an entry count.
    static bool settled(RaLibraryTab& tab) { return !tab.isBusy(); }

    // Writes the rows as one sheet of text cells. Numbers go in as strings such as "2", so the
    // upload has to read frequency and severity from text.
    QString writeWorkbook(const QString& name, const QList<QStringList>& rows)
    {
        XlsxWriteSheet sheet;
        for (const QStringList& row : rows) {
            QList<XlsxWriteCell> cells;
            for (const QString& v : row)
                cells << XlsxWriteCell{v};
            sheet.rows << cells;
        }
        const QString path = files.file(name);
        // The file closes when it leaves scope, so the workbook is fully written before the caller
        // passes its path on.
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(XlsxWriter::write({sheet}));
        return path;
    }

    static QStringList hazards(const QList<RaLibraryItem>& entries)
    {
        QStringList out;
        for (const RaLibraryItem& e : entries)
            out << e.hazard;
        return out;
    }
};

// Permission shows in the row itself: a row the user may not change returns null for its check
// box, edit button and delete button.
TEST_F(RaLibraryTabTest, ASiteManagerChangesOnlyTheirOwnEntries)
{
    auto tab = openTab();
    ASSERT_EQ(tab->rows().size(), 4) << "shared and own, not another manager's";
    EXPECT_EQ(tab->countLabel()->text(), QStringLiteral("4개 / 전체 4개"));
    int modifiable = 0;
    for (RaLibraryRow* row : tab->rows()) {
        const bool own = row->cellTexts().value(0) == QStringLiteral("용접 불티 화재")
                         || row->cellTexts().value(0) == QStringLiteral("지게차 충돌");
        EXPECT_EQ(row->checkBox() != nullptr, own) << row->cellTexts().value(0).toStdString();
        EXPECT_EQ(row->editButton() != nullptr, own);
        EXPECT_EQ(row->deleteButton() != nullptr, own);
        modifiable += own ? 1 : 0;
    }
    // Guards the loop above: if no row matched the two hazard texts, the comparisons could pass on
    // a list without a single button.
    EXPECT_EQ(modifiable, 2);
    test::saveShot(tab.get(), "ra_library_rows_site_manager.png");
    // "계" is frequency x severity and the chip follows the grade.
    EXPECT_EQ(tab->rows().value(0)->cellTexts(),
              QStringList({"굴착 중 토사 붕괴", "", "3", "3", "9", "상", "흙막이 설치"}));
    // mid(2) skips hazard and accident type. Frequency 1 times severity 3 gives 3, graded 중,
    // whereas the first row's 3 times 3 gives 9, graded 상.
    EXPECT_EQ(tab->rows().value(2)->cellTexts().mid(2), QStringList({"1", "3", "3", "중", "불티 비산방지포"}));

    sample.signInAdmin();
    auto adminTab = openTab();
    // The admin also gets the other manager's entry, and may change every row, shared ones
    // included.
    ASSERT_EQ(adminTab->rows().size(), 5);
    for (RaLibraryRow* row : adminTab->rows())
        EXPECT_NE(row->checkBox(), nullptr);
    test::saveShot(adminTab.get(), "ra_library_rows_admin.png");
}

// A long hazard reads from its start and wraps within its cell: no line is wider than the
// cell, so nothing is cut off at either end.
TEST_F(RaLibraryTabTest, ALongHazardReadsFromItsStartAndFitsItsCell)
{
    const QString hazard = QStringLiteral(
        "개구부덮개미고정상태에서자재운반중작업자가발을헛디뎌하부층으로추락하는위험및낙하물에의한하부작업자충돌위험");
    add(hazard, 2, 3, QStringLiteral("덮개 고정"));
    auto tab = openTab();
    RaLibraryRow* row = nullptr;
    for (RaLibraryRow* r : tab->rows())
        if (r->cellTexts().value(0) == hazard)
            row = r;
    ASSERT_NE(row, nullptr);
    test::settle();
    QLabel* cell = nullptr;
    // The wrapped cell's text holds line breaks and no longer equals the hazard, so the tooltip is
    // accepted as a match too; the plain text covers a cell that did not wrap.
    for (QLabel* label : row->findChildren<QLabel*>())
        if (label->toolTip() == hazard || label->text() == hazard)
            cell = label;
    ASSERT_NE(cell, nullptr);
    EXPECT_TRUE(cell->alignment() & Qt::AlignLeft);
    const QStringList lines = cell->text().split(QLatin1Char('\n'));
    EXPECT_TRUE(hazard.startsWith(lines.first())) << cell->text().toStdString();
    EXPECT_GT(lines.size(), 1) << "the hazard is wider than its cell and wraps";
    for (const QString& line : lines)
        EXPECT_LE(cell->fontMetrics().horizontalAdvance(line), cell->contentsRect().width()) << line.toStdString();
    // A cell lower than its lines would cut the last ones off even though each line fits in width.
    EXPECT_GE(cell->height(), cell->fontMetrics().lineSpacing() * lines.size());
    test::saveShot(tab.get(), "ra_library_long_hazard.png");
}

// The box covers just the rows the manager may change, here 2 of 4. With the shared entries
// included, the bulk deletion would run into ones the manager has no right to delete.
TEST_F(RaLibraryTabTest, SelectAllTakesOnlyOwnEntriesSoDeletingThemAllSucceeds)
{
    auto tab = openTab();
    tab->selectAllBox()->click();
    EXPECT_EQ(tab->selection().size(), 2);
    EXPECT_TRUE(tab->selectAllBox()->isChecked());
    EXPECT_EQ(tab->selectedLabel()->text(), QStringLiteral("2개 선택됨"));
    EXPECT_TRUE(tab->deleteSelectedButton()->isEnabled());
    test::saveShot(tab.get(), "ra_library_tab_selection.png");

    // The answer has to be registered before the click, because the click opens the confirmation.
    test::answerNextDialog("actionButton");
    tab->deleteSelectedButton()->click();
    // Waits for the toast and for the tab to be idle, so that the entries and the selection are
    // read after the action has ended.
    ASSERT_TRUE(test::waitUntil([&] { return !toastText(tab.get()).isEmpty() && settled(*tab); }));
    EXPECT_EQ(toastText(tab.get()), QStringLiteral("삭제 완료"));
    EXPECT_EQ(hazards(tab->entries()), QStringList({"굴착 중 토사 붕괴", "고소작업 중 떨어짐"}));
    EXPECT_TRUE(tab->selection().isEmpty());
    EXPECT_FALSE(tab->selectAllBox()->isChecked()) << "no entry left that the manager may change";
}

// The first search text occurs only in a measure, 불티 비산방지포, so the hit shows that the search looks
// beyond the hazard. The label counts matches first, then the whole list.
TEST_F(RaLibraryTabTest, SearchMatchesHazardTypeOrMeasureCaseSensitively)
{
    auto tab = openTab();
    tab->searchField()->setText(QStringLiteral("비산방지"));
    ASSERT_EQ(tab->rows().size(), 1);
    EXPECT_EQ(tab->rows().first()->cellTexts().first(), QStringLiteral("용접 불티 화재"));
    EXPECT_EQ(tab->countLabel()->text(), QStringLiteral("1개 / 전체 4개"));
    tab->searchField()->setText(QStringLiteral("없는 글자"));
    EXPECT_EQ(tab->emptyText(), QStringLiteral("검색 결과가 없습니다."));

    RaLibraryItem latin;
    latin.hazard = QStringLiteral("Crane 전도");
    RiskAssessmentService::addLibraryItem(latin);
    // The entry was stored through the service and not through the first tab, so a newly opened
    // tab is used to read a list that contains it.
    auto fresh = openTab();
    fresh->searchField()->setText(QStringLiteral("crane"));
    EXPECT_TRUE(fresh->rows().isEmpty());
    fresh->searchField()->setText(QStringLiteral("  Crane "));
    EXPECT_EQ(fresh->rows().size(), 1) << "the search text is trimmed";
}

// Rows of word-wrapped cells take less height than they ask for; the list still scrolls
// to the last of 40 entries.
TEST_F(RaLibraryTabTest, FortyEntriesScrollToTheLast)
{
    // 5 to 40 adds 36 entries to the 4 the manager already sees, which makes 40. The remainders
    // keep frequency within 1 to 3 and severity within 1 to 2.
    for (int i = 5; i <= 40; ++i)
        add(QStringLiteral("위험요인 %1 작업발판 단부 개구부에서 자재 운반 중 떨어짐").arg(i), 1 + i % 3, 1 + i % 2,
            QStringLiteral("개선대책 %1 안전난간 설치").arg(i));
    auto tab = openTab();
    auto* list = tab->findChild<DocListView*>();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->itemCount(), 40);
    test::scrollToEnd(list);
    // Rows are built as scrolling reaches them, so this number matches itemCount() only after the
    // scroll to the end. Before that, item(39) need not exist.
    ASSERT_EQ(list->builtCount(), 40);
    auto* last = qobject_cast<RaLibraryRow*>(list->item(39));
    ASSERT_NE(last, nullptr);
    EXPECT_TRUE(last->cellTexts().value(0).contains(QStringLiteral("위험요인 40")))
        << last->cellTexts().value(0).toStdString();
    // Maps the row into the viewport's coordinates, so that contains() fails if even part of the
    // row lies below the visible edge.
    const QRect shown(last->mapTo(list->viewport(), QPoint(0, 0)), last->size());
    EXPECT_TRUE(list->viewport()->rect().contains(shown)) << "the last row is in view, whole";
    test::saveShot(tab.get(), "ra_library_40_scrolled_to_end.png");
}

// Two of the four data rows are out of range, frequency 4 and severity 0. They are reported in the
// dialog and left out, and the other two are stored, taking the list from 4 to 6.
TEST_F(RaLibraryTabTest, UploadShowsRejectedRowsAndStoresTheGoodOnes)
{
    system->filesToOpen = {writeWorkbook("목록.xlsx", {{"위험요인", "재해형태", "빈도", "강도", "개선대책"},
                                                       {"전도", "넘어짐", "1", "2", "정리정돈"},
                                                       {"감전", "감전", "4", "3", "누전차단기"},
                                                       {"낙하", "맞음", "2", "0", "낙하물 방지망"},
                                                       {"협착", "끼임", "2", "3", "방호덮개"}})};
    system->documents = files.path();
    auto tab = openTab();
    QStringList shown;
    // The dialog's texts are copied here because the dialog is finished by the time they are
    // checked.
    test::onNextDialog<RaImportConfirmDialog>([&](RaImportConfirmDialog* dialog) {
        shown = dialog->texts();
        dialog->resize(dialog->sizeHint());
        test::saveShot(dialog, "ra_library_upload_confirm.png");
        dialog->acceptButton()->click();
    });
    tab->uploadButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return toastText(tab.get()).contains(QStringLiteral("등록 완료")); }));
    EXPECT_TRUE(shown.contains(QStringLiteral("정상 2건 · 오류 2건")));
    EXPECT_TRUE(shown.contains(QStringLiteral("오류 행 (제외됨):")));
    // Row numbers are those of the sheet, counted from 1 with the header included: 감전 is the
    // second data row and so row 3.
    EXPECT_TRUE(shown.contains(QStringLiteral("3행: 빈도 값이 1~3이 아님\n4행: 강도 값이 1~3이 아님")));
    EXPECT_TRUE(shown.contains(QStringLiteral("정상 2건을 등록할까요?")));
    EXPECT_EQ(toastText(tab.get()), QStringLiteral("2건 등록 완료"));
    ASSERT_EQ(tab->entries().size(), 6);
    EXPECT_EQ(tab->entries().last().source, QStringLiteral("엑셀"));
    EXPECT_EQ(tab->entries().last().createdBy, managerId);
    EXPECT_EQ(system->dialogTitles, QStringList({QStringLiteral("위험요인 라이브러리 엑셀 선택")}));
    EXPECT_EQ(system->startFolders, QStringList({files.path()})) << "the file dialog starts in the documents folder";
}

// Goes through the refusals in turn: by file name, by missing header, by having no valid row, and
// by a file that cannot be opened.
TEST_F(RaLibraryTabTest, UploadRefusesOldFilesAndOffersNothingWithoutGoodRows)
{
    auto tab = openTab();
    // The content is written by the same xlsx writer as the others, so the name alone causes the
    // refusal, and an upper-case extension counts. The toast is there as soon as the call returns.
    system->filesToOpen = {writeWorkbook("옛날.XLS", {{"위험요인"}, {"추락"}})};
    tab->uploadExcel();
    EXPECT_EQ(toastText(tab.get()),
              QStringLiteral("구형 .xls는 읽을 수 없습니다. 엑셀에서 .xlsx로 저장 후 올려주세요."));

    system->filesToOpen = {writeWorkbook("제목만.xlsx", {{"목록"}})};
    tab->uploadExcel();
    ASSERT_TRUE(test::waitUntil([&] { return toastText(tab.get()).contains(QStringLiteral("헤더")); }));
    EXPECT_EQ(toastText(tab.get()),
              QStringLiteral("\"위험요인\" 헤더를 찾을 수 없습니다. 양식 템플릿을 사용했는지 확인하세요."));

    system->filesToOpen = {writeWorkbook("나쁨.xlsx", {{"위험요인", "빈도"}, {"추락", "9"}})};
    // Starts as true so that the wait below can end only after the dialog was shown with its
    // button disabled. The single row has frequency 9, outside 1 to 3.
    bool acceptEnabled = true;
    test::onNextDialog<RaImportConfirmDialog>([&](RaImportConfirmDialog* dialog) {
        acceptEnabled = dialog->acceptButton()->isEnabled();
        dialog->reject();
    });
    tab->uploadExcel();
    ASSERT_TRUE(test::waitUntil([&] { return !acceptEnabled; }));
    EXPECT_EQ(tab->entries().size(), 4) << "nothing stored";

    // This file is never written, so the upload fails at opening it.
    system->filesToOpen = {files.file("없는 파일.xlsx")};
    tab->uploadExcel();
    EXPECT_EQ(toastText(tab.get()), QStringLiteral("파일을 읽지 못했습니다."));
}

// Covers the same dialog in both uses. Adding sets source and owner, while editing must leave both
// as stored.
TEST_F(RaLibraryTabTest, TheDialogAddsDirectEntriesAndKeepsSourceAndOwnerOnEdit)
{
    auto tab = openTab();
    bool stayedOpen = false;
    test::onNextDialog<RaLibraryItemDialog>([&](RaLibraryItemDialog* dialog) {
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("위험요인 직접 추가"));
        EXPECT_EQ(dialog->frequencyPicker()->currentText(), "1");
        EXPECT_EQ(dialog->severityPicker()->currentText(), "1");
        EXPECT_EQ(dialog->acceptButton()->text(), QStringLiteral("추가"));
        // Spaces alone count as no hazard, so the first click must not close the dialog. The
        // second attempt in the same dialog then succeeds.
        dialog->hazardField()->setPlainText(QStringLiteral("   "));
        dialog->acceptButton()->click();
        stayedOpen = dialog->isVisible();
        dialog->hazardField()->setPlainText(QStringLiteral("  비계 해체 중 낙하 "));
        dialog->typeField()->setText(QStringLiteral(" "));
        // The picker's index starts at 0 and its values at 1, so index 2 is severity 3.
        dialog->severityPicker()->setCurrentIndex(2);
        dialog->acceptButton()->click();
    });
    tab->addButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return tab->entries().size() == 5 && settled(*tab); }));
    EXPECT_TRUE(stayedOpen) << "a hazard of spaces keeps the dialog open";
    const RaLibraryItem added = tab->entries().last();
    EXPECT_EQ(added.hazard, QStringLiteral("비계 해체 중 낙하"));
    EXPECT_EQ(added.source, QStringLiteral("직접"));
    EXPECT_FALSE(added.accidentType);
    EXPECT_EQ(added.severity, 3);
    EXPECT_EQ(added.createdBy, managerId);

    // An Excel entry keeps its source when edited.
    RaLibraryItem excel;
    excel.hazard = QStringLiteral("엑셀 항목");
    // The item carries no source of its own; the bulk insert is what marks it 엑셀.
    ASSERT_EQ(RiskAssessmentService::bulkInsertLibrary({excel}), 1);
    auto fresh = openTab();
    const RaLibraryItem stored = fresh->entries().last();
    test::onNextDialog<RaLibraryItemDialog>([](RaLibraryItemDialog* dialog) {
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("위험요인 수정"));
        EXPECT_EQ(dialog->acceptButton()->text(), QStringLiteral("저장"));
        dialog->measureField()->setPlainText(QStringLiteral("작업 전 점검"));
        dialog->acceptButton()->click();
    });
    fresh->editEntry(stored);
    // The measure was unset before the edit, so a value here shows that the list was read again
    // after saving.
    ASSERT_TRUE(test::waitUntil([&] { return fresh->entries().last().measure.has_value() && settled(*fresh); }));
    EXPECT_EQ(fresh->entries().last().measure, QStringLiteral("작업 전 점검"));
    EXPECT_EQ(fresh->entries().last().source, QStringLiteral("엑셀"));
    EXPECT_EQ(fresh->entries().last().createdBy, managerId);
}

// A shared row offers no edit button, so the edit is started by calling editEntry() directly. The
// dialog is accepted unchanged, and the refusal has to reach the user as a toast.
TEST_F(RaLibraryTabTest, ARefusedEditShowsTheRefusal)
{
    auto tab = openTab();
    const RaLibraryItem shared = tab->entries().first();
    test::onNextDialog<RaLibraryItemDialog>([](RaLibraryItemDialog* dialog) { dialog->acceptButton()->click(); });
    tab->editEntry(shared);
    ASSERT_TRUE(test::waitUntil([&] { return !toastText(tab.get()).isEmpty(); }));
    EXPECT_EQ(toastText(tab.get()),
              QStringLiteral("수정 실패: 이 위험요인을 수정할 권한이 없습니다. (기본 항목은 개발자만)"));
}

// Saving twice must leave one file under the fixed name, not a numbered second copy beside it.
TEST_F(RaLibraryTabTest, TheTemplateGoesToDownloadsAndIsReplacedNextTime)
{
    auto tab = openTab();
    const QString path = QDir(files.path()).filePath(QStringLiteral("위험요인_라이브러리_템플릿.xlsx"));
    for (int i = 0; i < 2; ++i) {
        tab->templateButton()->click();
        ASSERT_TRUE(
            test::waitUntil([&] { return toastText(tab.get()).startsWith(QStringLiteral("템플릿 저장됨: ")); }));
    }
    EXPECT_EQ(toastText(tab.get()), QStringLiteral("템플릿 저장됨: ") + QDir::toNativeSeparators(path));
    EXPECT_EQ(QDir(files.path()).entryList(QDir::Files).size(), 1);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The template has to pass the upload's own parser, which finds its one example row.
    EXPECT_EQ(RiskAssessmentService::parseLibraryExcel(file.readAll()).items.size(), 1);
}

} // namespace
} // namespace veltaro
