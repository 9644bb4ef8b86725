/*
 * Runs the tab for initial risk assessments against an embedded backend, with the file picker and
 * the downloads folder replaced by fakes on temporary folders. Two kinds of record are covered:
 * workbooks whose rows are absorbed into the library, and originals that are just kept for
 * download. Tests queue the files to pick and register a handler for the next dialog before they
 * trigger the action, then wait for the toast or the list to change. Results are read both from
 * the widgets and from the service, which shows what was really stored.
 */
#include <gtest/gtest.h>

#include "desktop/screens/risk/ra_initial_tab.h"
#include "desktop/widgets/risk/ra_kit.h"
#include "desktop/widgets/risk/ra_level_chip.h"
#include "platform/xlsx/xlsx_writer.h"
#include "services/risk/ra_templates.h"
#include "services/risk/risk_assessment_service.h"
#include "support/dialogs.h"
#include "support/fake_system_services.h"
#include "support/photo_test_files.h"
#include "support/sample_sites.h"
#include "support/stored_rows.h"
#include "support/temp_dir.h"
#include "support/wait.h"
#include "widgets/confirm_dialog.h"
#include "widgets/toast.h"

#include "support/mouse_events.h"
#include "support/shown_text.h"
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>

namespace veltaro {
namespace {

using test::toastText;

// The order of the members matters: backend refers into sample and site is created through it, so
// sample has to come first.
struct RaInitialTabTest : ::testing::Test {
    test::SampleSites sample{QDateTime(QDate(2026, 3, 2), QTime(9, 0))};
    test::EmbeddedBackend& backend = sample.backend;
    test::ScopedFakeSystemServices system;
    test::TempDir files;
    test::TempDir downloads;
    test::SiteRef site = sample.addSite(QStringLiteral("한빛 신축공사"));

    // Runs after the members are built, so the temporary folder exists when its path is handed to
    // the fake.
    RaInitialTabTest() { system->downloads = downloads.path(); }

    std::unique_ptr<RaInitialTab> openTab()
    {
        auto tab = std::make_unique<RaInitialTab>();
        tab->resize(1200, 760);
        tab->show();
        EXPECT_TRUE(test::waitUntil([&] { return !tab->isLoading(); }));
        return tab;
    }

    // Returns the full path for the fake file picker. The file is closed, and its content written
    // out, when the local QFile is destroyed on return.
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        QFile file(files.file(name));
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return file.fileName();
    }

    // Builds a workbook of one sheet. Values go in as text, numbers included, and the tests pass
    // the headers as the first row.
    static QByteArray sheet(const QList<QStringList>& rows)
    {
        XlsxWriteSheet s;
        for (const QStringList& row : rows) {
            QList<XlsxWriteCell> cells;
            for (const QString& v : row)
                cells << XlsxWriteCell{v};
            s.rows << cells;
        }
        return XlsxWriter::write({s});
    }

    // Stores an absorbed workbook first and an original second. The list is newest first, so the
    // original stands above the workbook.
    void storeBothKinds()
    {
        // The form comes with one example row. The same bytes are stored as the file and parsed
        // for the rows, which gives the "흡수 1행" seen in the list.
        const QByteArray bytes = RaInitialTemplate::buildBytes();
        RiskAssessmentService::importInitial(bytes, "양식.xlsx",
                                             RiskAssessmentService::parseInitialExcel(bytes, site.id), site.id, "용역");
        // The content is a mere placeholder text: an original is kept without being read as a
        // document.
        RiskAssessmentService::importOriginalOnly("hwp", "회사 원본.hwp", site.id, "직접");
    }
};

TEST_F(RaInitialTabTest, ListsBothKindsWithTheirCounts)
{
    storeBothKinds();
    // A record without file name and absorbed rows counts as an original, so the three records add
    // up to 2 originals and 1 absorbed.
    RaInitial unnamed;
    unnamed.siteId = site.id;
    RiskAssessmentService::createInitial(unnamed);
    auto tab = openTab();
    EXPECT_EQ(tab->countLabel()->text(), QStringLiteral("등록 3건"));
    EXPECT_EQ(tab->countDetailLabel()->text(), QStringLiteral("· 원본 2 · 흡수 1"));
    const QList<RaInitialRow*> rows = tab->rows();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0]->titleText(), QStringLiteral("최초 위험성평가")) << "newest first; no file name, no title";
    EXPECT_EQ(rows[1]->tagText(), QStringLiteral("원본"));
    EXPECT_EQ(rows[1]->titleText(), QStringLiteral("회사 원본.hwp"));
    EXPECT_EQ(rows[1]->subtitleText(), QStringLiteral("직접 · 원본 보관 (다운로드 전용)"));
    EXPECT_EQ(rows[1]->previewButton(), nullptr);
    EXPECT_EQ(rows[2]->tagText(), QStringLiteral("흡수"));
    EXPECT_EQ(rows[2]->subtitleText(), QStringLiteral("용역 · 흡수 1행"));
    EXPECT_NE(rows[2]->previewButton(), nullptr);
    EXPECT_TRUE(tab->sourceChip("용역")->isChecked());
    EXPECT_FALSE(tab->sourceChip("직접")->isChecked());
    test::saveShot(tab.get(), "ra_initial_tab.png");

    // Tapping an absorbed row opens its preview.
    QStringList cells;
    QString chip;
    // Registered before the click that opens the dialog. The handler writes to cells and chip by
    // reference, so both are declared outside it, and it closes the dialog itself.
    test::onNextDialog<RaInitialPreviewDialog>([&](RaInitialPreviewDialog* dialog) {
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("흡수 데이터 미리보기 · 1행"));
        QTableWidget* table = dialog->table();
        for (int c = 0; c < table->columnCount(); ++c)
            cells << table->item(0, c)->text();
        // The level in column 8 is drawn by a chip widget, so the item's text is empty and the
        // chip is read separately. For the example row the two ratings give 2 x 3 = 6, shown as 상.
        chip = table->cellWidget(0, 8)->findChild<RaLevelChip*>()->text();
        test::saveShot(dialog, "ra_initial_preview.png");
        dialog->accept();
    });
    test::click(rows[2], QPointF(300, 10));
    ASSERT_TRUE(test::waitUntil([&] { return !cells.isEmpty(); }));
    EXPECT_EQ(cells, QStringList({"1", "가설공사", "비계 설치", "고소작업 중 떨어짐", "떨어짐", "2", "3", "6", "",
                                  "안전대 체결·안전난간 설치"}));
    EXPECT_EQ(chip, QStringLiteral("상"));
}

TEST_F(RaInitialTabTest, AbsorbingAsksFirstAndStoresTheSheetUnderTheChosenSource)
{
    // The headers are row 1 of the sheet, so the bad value 5 is in row 3. Ratings run from 1 to 3,
    // which leaves two good rows and one that is reported and left out.
    system->filesToOpen = {writeFile("평가.xlsx", sheet({{"공종", "위험요인", "확률", "강도"},
                                                         {"토공", "붕괴", "3", "3"},
                                                         {"토공", "낙석", "5", "3"},
                                                         {"철골", "추락", "2", "3"}}))};
    auto tab = openTab();
    // The source is chosen before the upload, as the question and the stored record both carry it.
    tab->sourceChip("직접")->click();
    EXPECT_EQ(tab->source(), QStringLiteral("직접"));

    QStringList shown;
    test::onNextDialog<RaImportConfirmDialog>([&](RaImportConfirmDialog* dialog) {
        // The texts are copied while the dialog is open; the checks on them run after it has
        // closed.
        shown = dialog->texts();
        dialog->resize(dialog->sizeHint());
        test::saveShot(dialog, "ra_initial_absorb_confirm.png");
        dialog->acceptButton()->click();
    });
    tab->uploadButton()->click();
    // The list may reload on the new rows before the upload ends and says so.
    ASSERT_TRUE(test::waitUntil([&] { return tab->records().size() == 1 && !toastText(tab.get()).isEmpty(); }));
    // value(0) gives an empty string if no picker was opened, so the check fails without reading
    // past the list.
    EXPECT_EQ(system->dialogTitles.value(0), QStringLiteral("최초 위험성평가 엑셀 선택 (9컬럼 양식)"));
    EXPECT_TRUE(shown.contains(QStringLiteral("파일: 평가.xlsx")));
    EXPECT_TRUE(shown.contains(QStringLiteral("구분: 직접")));
    EXPECT_TRUE(shown.contains(QStringLiteral("정상 2행 · 오류 1행")));
    EXPECT_TRUE(shown.contains(QStringLiteral("오류 행(제외됨)")));
    EXPECT_TRUE(shown.contains(QStringLiteral("3행: 확률 값이 1~3이 아님")));
    EXPECT_EQ(toastText(tab.get()), QStringLiteral("흡수 완료 · 정상 2행 (라이브러리 2건 추가)"));
    ASSERT_TRUE(test::waitUntil([&] { return tab->rows().size() == 1; }));
    EXPECT_TRUE(tab->rows().first()->subtitleText().startsWith(QStringLiteral("직접")));
    // Both good rows reached the library, matching the count in the toast, and the faulty one did
    // not.
    EXPECT_EQ(RiskAssessmentService::listLibrary().size(), 2);
}

TEST_F(RaInitialTabTest, NothingToAbsorbOpensNoQuestionOrOffersNoAbsorb)
{
    auto tab = openTab();
    // Without the required header nothing can be parsed: a message appears and no question is
    // asked.
    system->filesToOpen = {writeFile("제목.xlsx", sheet({{"제목"}}))};
    tab->upload();
    ASSERT_TRUE(test::waitUntil([&] { return !toastText(tab.get()).isEmpty(); }));
    EXPECT_EQ(toastText(tab.get()),
              QStringLiteral("\"위험요인\" 헤더를 찾을 수 없습니다. 양식 템플릿을 사용했는지 확인하세요."));

    // The header is found here, but the sole row has a rating of 7. The question opens with its
    // accept button disabled, so there is no way to absorb an empty result.
    system->filesToOpen = {writeFile("나쁨.xlsx", sheet({{"위험요인", "강도"}, {"추락", "7"}}))};
    // Stays empty until the dialog has been seen, which keeps "not opened yet" apart from "opened
    // with the button disabled".
    std::optional<bool> absorbEnabled;
    test::onNextDialog<RaImportConfirmDialog>([&](RaImportConfirmDialog* dialog) {
        absorbEnabled = dialog->acceptButton()->isEnabled();
        dialog->reject();
    });
    tab->upload();
    ASSERT_TRUE(test::waitUntil([&] { return absorbEnabled.has_value(); }));
    EXPECT_FALSE(*absorbEnabled);
    EXPECT_TRUE(RiskAssessmentService::listInitial(site.id).isEmpty());
}

TEST_F(RaInitialTabTest, OriginalsAreKeptAsTheyAre)
{
    system->filesToOpen = {writeFile("원본.PDF", "%PDF-원본")};
    auto tab = openTab();
    tab->originalButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return tab->rows().size() == 1; }));
    EXPECT_EQ(toastText(tab.get()), QStringLiteral("원본 보관 완료 · 원본.PDF"));
    EXPECT_EQ(system->dialogTitles.value(0), QStringLiteral("원본 위험성평가 파일 선택 (보관용)"));
    const RaInitial stored = tab->records().first();
    // The picked file ends in ".PDF", while the stored path carries the ending in lower case.
    EXPECT_TRUE(stored.storagePath->endsWith(".pdf"));
    EXPECT_EQ(RiskAssessmentService::downloadInitialFile(*stored.storagePath), "%PDF-원본");
}

TEST_F(RaInitialTabTest, AStoredNameNeverLeavesDownloadsNorReplacesAFile)
{
    // The import gets a harmless name; the stored row is then changed to one that points to the
    // parent folder, so the name reaches the download as the database holds it.
    RaInitial record = RiskAssessmentService::importOriginalOnly("원본 바이트", "x.xlsx", site.id, "용역");
    test::updateRows("ra_initial", "id", record.id, {{"file_name", "..\\evil.xlsx"}});
    auto tab = openTab();
    record = tab->records().first();
    QStringList toasts;
    for (int i = 0; i < 2; ++i) {
        tab->downloadOriginal(record);
        // Waits for the end of the work as well as the message, so the second download does not
        // start while the first is running.
        ASSERT_TRUE(test::waitUntil(
            [&] { return toastText(tab.get()).startsWith(QStringLiteral("원본 저장됨: ")) && !tab->isBusy(); }));
        toasts << toastText(tab.get());
        // The old toast must go before the next pass, or its text would satisfy the wait at once.
        // deleteLater() merely queues the deletion, and sending the posted events carries it out
        // now.
        Toast::current(tab->window())->deleteLater();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    const QDir folder(downloads.path());
    // The backslash has become an underscore, and the second file got "(1)" instead of replacing
    // the first. QDir::Hidden is needed because names starting with a dot are hidden on Unix.
    EXPECT_EQ(folder.entryList(QDir::Files | QDir::Hidden), QStringList({".._evil(1).xlsx", ".._evil.xlsx"}));
    EXPECT_EQ(toasts.value(1),
              QStringLiteral("원본 저장됨: ") + QDir::toNativeSeparators(folder.absoluteFilePath(".._evil(1).xlsx")));
    EXPECT_TRUE(QDir(files.path()).entryList(QDir::Files | QDir::Hidden).isEmpty()) << "nothing outside Downloads";

    RaInitial pathless;
    pathless.siteId = site.id;
    // The message is checked without a wait, so it must be up before downloadOriginal() returns.
    tab->downloadOriginal(RiskAssessmentService::createInitial(pathless));
    EXPECT_EQ(toastText(tab.get()), QStringLiteral("원본 파일 경로가 없습니다."));
}

TEST_F(RaInitialTabTest, DeletingAsksWithTheKindsOwnWordsAndKeepsTheLibrary)
{
    storeBothKinds();
    auto tab = openTab();
    QStringList titles;
    for (int i = 0; i < 2; ++i) {
        // A handler serves one dialog, so each pass registers its own. The original is first in
        // the list and is deleted first, which fixes the order of the two titles.
        test::onNextDialog<ConfirmDialog>([&](ConfirmDialog* dialog) {
            titles << dialog->windowTitle() + "|" + dialog->findChild<QLabel*>("confirmMessage")->text();
            dialog->findChild<QPushButton*>("actionButton")->click();
        });
        const int before = int(tab->records().size());
        tab->deleteRecord(tab->records().first());
        ASSERT_TRUE(test::waitUntil([&] { return int(tab->records().size()) == before - 1; }));
    }
    EXPECT_EQ(titles, QStringList({"원본 보관 삭제|삭제하면 목록에서 숨겨집니다. (Storage 원본은 유지)",
                                   "흡수 데이터 삭제|삭제하면 목록에서 숨겨집니다. (흡수된 라이브러리 항목은 유지)"}));
    EXPECT_EQ(tab->messageText(), QStringLiteral("등록된 최초 위험성평가가 없습니다."));
    EXPECT_EQ(tab->countLabel()->text(), QStringLiteral("등록 0건"));
    // The row absorbed from the form outlives the deleted record it came from.
    EXPECT_EQ(RiskAssessmentService::listLibrary().size(), 1);
}

TEST_F(RaInitialTabTest, TheFormIsWrittenToDownloads)
{
    auto tab = openTab();
    tab->templateButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return !toastText(tab.get()).isEmpty(); }));
    const QString path = QDir(downloads.path()).absoluteFilePath(QStringLiteral("최초위험성평가_양식.xlsx"));
    EXPECT_EQ(toastText(tab.get()), QStringLiteral("양식 저장됨: ") + QDir::toNativeSeparators(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The saved form must be readable by the import itself: parsing it gives back its one example
    // row, even without a site.
    EXPECT_EQ(RiskAssessmentService::parseInitialExcel(file.readAll(), std::nullopt).rows.size(), 1);
}

TEST_F(RaInitialTabTest, WithoutASiteOnlyTheHint)
{
    // This user is signed in without a site id, unlike the one the other tests run as.
    backend.signInAsNewUser("nosite@veltaro.test", QStringLiteral("소장"), "site_manager");
    auto tab = openTab();
    EXPECT_EQ(tab->messageText(), QStringLiteral("먼저 현장을 등록하세요."));
    // Without a site the upload button does not exist at all, rather than being disabled.
    EXPECT_EQ(tab->uploadButton(), nullptr);
}

} // namespace
} // namespace veltaro
