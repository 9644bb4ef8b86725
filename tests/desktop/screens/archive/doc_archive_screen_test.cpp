/*
 * Exercises the archive screen against an embedded backend: ticks and selection in the tree,
 * search, the narrow layout, button styling, deletion, preview, export and rebuild. Tests store
 * their rows before the screen loads them. Longer actions are followed through actionFinished and,
 * where they reload, isLoading, while dialogs are answered by a handler set up before the call
 * that leads to them. Results are read from the toast, the screen's rows and tree, the backend and
 * the export folder. The last test checks the progress overlay by itself.
 */
#include <gtest/gtest.h>

#include "desktop/desktop_routes.h"
#include "desktop/screens/archive/archive_test_names.h"
#include "desktop/screens/archive/doc_archive_screen.h"
#include "desktop/widgets/archive/progress_overlay.h"
#include "models/archive/document_archive_row.h"
#include "services/archive/archive_entry.h"
#include "services/archive/document_archive_service.h"
#include "services/photosheet/photo_sheet_service.h"
#include "support/archive_runs.h"
#include "support/dialogs.h"
#include "support/embedded_backend.h"
#include "support/fake_print_service.h"
#include "support/fake_system_services.h"
#include "support/photo_test_files.h"
#include "support/shown_text.h"
#include "support/site_ref.h"
#include "support/stored_rows.h"
#include "support/temp_dir.h"
#include "support/wait.h"
#include "theme/app_colors.h"
#include "theme/app_style_sheet.h"
#include "theme/app_theme.h"
#include "widgets/confirm_dialog.h"
#include "widgets/elided_label.h"
#include "widgets/pdf_preview_dialog.h"
#include "widgets/toast.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QToolButton>
#include <QVBoxLayout>

namespace veltaro {
namespace {

using test::toastText;

// The backend is the first member, so it is running before the constructor signs in and saves the
// site, and it is destroyed last.
struct ArchiveScreen : ::testing::Test {
    test::EmbeddedBackend backend;
    test::ScopedFakeSystemServices system;
    test::TempDir folder;
    test::SiteRef site;

    ArchiveScreen()
    {
        backend.signInAsNewUser("admin@veltaro.test", QStringLiteral("본사 관리자"), "admin");
        site = test::saveSite(QStringLiteral("현장A"));
    }

    // The bytes are a PDF header followed by the source id, so entries with different ids hold
    // different content. As an ASSERT inside a helper, a failure here does not stop the calling
    // test.
    void archive(const QString& type, const QString& sourceId, const QString& title, const QDate& date)
    {
        ASSERT_TRUE(DocumentArchiveService::upsert({.docType = type,
                                                    .siteId = site.id,
                                                    .siteName = site.name,
                                                    .sourceDocId = sourceId,
                                                    .title = title,
                                                    .workDate = date},
                                                   "%PDF-1.4 " + sourceId.toUtf8()));
    }

    // The default size gives the wide layout. The theme is set before the screen is shown, so
    // pictures and colour checks see the styled widgets.
    std::unique_ptr<DocArchiveScreen> open(QSize size = {1200, 800})
    {
        auto screen = std::make_unique<DocArchiveScreen>();
        screen->setStyleSheet(AppTheme::desktopTheme().styleSheet);
        screen->resize(size);
        screen->show();
        // EXPECT and not ASSERT, since the function returns a value. On a timeout the screen is
        // still handed back and later checks fail as well.
        EXPECT_TRUE(test::waitUntil([&] { return !screen->isLoading(); }));
        return screen;
    }

    static QString monthId(const test::SiteRef& s, const QString& type, const QString& ym)
    {
        return DocArchiveTree::monthNodeId(s.id, type, ym);
    }
};

// Unticking a node leaves its ancestors ticked. Of the site, the type and the two months, only
// 2025-03 loses its tick, and that alone is enough to clear the "all" box.
TEST_F(ArchiveScreen, TicksGoDownTheTreeAndNeverUp)
{
    archive(kTbm, "t1", "a", QDate(2025, 3, 5));
    archive(kTbm, "t2", "b", QDate(2025, 4, 5));
    auto screen = open();
    screen->toggleAll(true);
    EXPECT_TRUE(screen->allTicked());
    screen->toggleCheck(monthId(site, kTbm, "2025-03"), false);
    EXPECT_FALSE(screen->allTicked());
    EXPECT_FALSE(screen->findChild<QCheckBox*>("tickAll")->isChecked());
    EXPECT_TRUE(screen->ticked().contains(DocArchiveTree::typeNodeId(site.id, kTbm)));
    EXPECT_TRUE(screen->ticked().contains("site:" + site.id));
    EXPECT_TRUE(screen->ticked().contains(monthId(site, kTbm, "2025-04")));
}

// A selected month limits the list to its own type and month, while a search ignores the
// selection. Of the four rows, March of TBM has two and the search finds three.
TEST_F(ArchiveScreen, ActiveMonthListsItsDaysAndSearchCoversEveryRow)
{
    archive(kTbm, "t1", QStringLiteral("거푸집 작업"), QDate(2025, 3, 5));
    archive(kTbm, "t2", QStringLiteral("철근 작업"), QDate(2025, 3, 7));
    archive(kTbm, "t3", QStringLiteral("도장"), QDate(2025, 2, 7));
    archive(QStringLiteral("사진대지"), "p1", QStringLiteral("현장 사진"), QDate(2025, 3, 7));
    auto screen = open();
    screen->tapNode("site:" + site.id);
    screen->tapNode(DocArchiveTree::typeNodeId(site.id, kTbm));
    screen->tapNode(monthId(site, kTbm, "2025-03"));
    EXPECT_EQ(screen->listedRows().size(), 2);
    QStringList days;
    for (QLabel* divider : screen->findChildren<QLabel*>("dayDivider")) {
        days << divider->text();
        EXPECT_TRUE(divider->isVisible()) << "the redrawn list shows at once, not after the next event";
    }
    // Days run from newest to oldest, although the rows were stored the other way round.
    EXPECT_EQ(days, (QStringList{QStringLiteral("📁 03월 07일"), QStringLiteral("📁 03월 05일")}));
    EXPECT_EQ(screen->activePath().join(QStringLiteral("  ▸  ")), QStringLiteral("현장A  ▸  TBM 일지  ▸  25년 03월"));
    // The path is known at once, but the picture needs the crumb widget to be shown first.
    ASSERT_TRUE(test::waitUntil([&] { return screen->findChild<QWidget*>("crumb")->isVisible(); }));
    test::saveShot(screen.get(), "archive_wide_month.png");

    screen->setSearchOpen(true);
    // Matches the document type "TBM 일지" regardless of case; none of the titles contains the word.
    screen->findChild<QLineEdit*>("archiveSearch")->setText("tbm");
    EXPECT_EQ(screen->listedRows().size(), 3) << "every TBM row, also of another month";
    EXPECT_TRUE(screen->findChild<QLabel*>("searchCaption"));
    ASSERT_TRUE(test::waitUntil([&] { return screen->findChild<QLabel*>("searchCaption")->isVisible(); }));
    test::saveShot(screen.get(), "archive_search.png");

    screen->tapNode(DocArchiveTree::typeNodeId(site.id, QStringLiteral("사진대지")));
    EXPECT_TRUE(screen->findChild<QLineEdit*>("archiveSearch")->text().isEmpty())
        << "selecting a node closes the search";
    EXPECT_EQ(screen->listedRows().size(), 1);
}

// In the narrow layout a tap on a node with children stays in the tree, and a tap on a month,
// which has none, switches to the list.
TEST_F(ArchiveScreen, NarrowWindowsShowOnePaneAtATime)
{
    archive(kTbm, "t1", "a", QDate(2025, 3, 5));
    // Height alone tips the balance here: at a width of 900 the screen is narrow at 599 and wide
    // at 600.
    auto screen = open({900, 599});
    EXPECT_FALSE(screen->isWide());
    screen->tapNode("site:" + site.id);
    EXPECT_FALSE(screen->showsListAlone()) << "a site with children keeps the tree";
    screen->tapNode(DocArchiveTree::typeNodeId(site.id, kTbm));
    screen->tapNode(monthId(site, kTbm, "2025-03"));
    EXPECT_TRUE(screen->showsListAlone());
    ASSERT_TRUE(test::waitUntil([&] { return screen->findChild<QWidget*>("backBar") != nullptr; }));
    test::saveShot(screen.get(), "archive_narrow.png");
    // Going back also drops the selection; otherwise the month would still be active behind the
    // tree.
    screen->backToTree();
    EXPECT_TRUE(screen->activeId().isEmpty());

    screen->resize(900, 600);
    EXPECT_TRUE(screen->isWide());
    EXPECT_TRUE(screen->findChild<QPushButton*>("rebuildButton")) << "the developer's rebuild shows only when wide";
}

// Opened as in the program (its own part's rules on the page, the window's on the
// application), the bar's buttons keep their role's font and colour, not the controls'.
TEST_F(ArchiveScreen, TheBarsButtonsKeepTheirRoleUnderThePagesOwnRules)
{
    // The export button is as large as its labels, which are made before they are in the page.
    const QSize exportSizeUnderTheWholeSheet = [this] {
        // Measured while the application still has its whole sheet, before the window's rules
        // replace it below. A missing button yields an invalid size, which the assertion after the
        // lambda catches.
        const auto reference = open();
        auto* button = reference->findChild<QPushButton*>(QStringLiteral("exportButton"));
        return button ? button->size() : QSize();
    }();
    ASSERT_TRUE(exportSizeUnderTheWholeSheet.isValid());
    qApp->setStyleSheet(appStyleSheetRules(StyleScope::window));
    // Puts the whole sheet back even when an ASSERT leaves the test early, so that later tests are
    // not styled by the window's rules alone. The router is declared after the guard and is
    // therefore destroyed before the sheet changes again.
    const auto restore = qScopeGuard([] { qApp->setStyleSheet(appStyleSheetRules(StyleScope::all)); });
    DesktopRouter router(desktopRoutes(), [] { return true; });
    router.view()->resize(1200, 800);
    router.view()->show();
    router.go(QStringLiteral("/desktop/doc-archive"));
    // The router owns the page and hands it out as a general widget; the cast gives null if the
    // route leads to another kind of page.
    auto* screen = qobject_cast<DocArchiveScreen*>(router.currentPage());
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return !screen->isLoading(); }));
    for (const char* name : {"rebuildButton", "refreshButton", "searchButton"}) {
        SCOPED_TRACE(name);
        auto* button = screen->findChild<QPushButton*>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->font().pixelSize(), 13);
        EXPECT_TRUE(button->font().bold());
        EXPECT_EQ(button->palette().color(QPalette::ButtonText), QColor(Qt::white));
    }
    auto* exportButton = screen->findChild<QPushButton*>(QStringLiteral("exportButton"));
    ASSERT_NE(exportButton, nullptr);
    // A label measured with the wrong font would give the button another size, even if its final
    // font were right.
    EXPECT_EQ(exportButton->size(), exportSizeUnderTheWholeSheet);
}

TEST_F(ArchiveScreen, ARefusedSourceDeleteKeepsTheRowAndADeleteRemovesTheEmptyMonth)
{
    archive(kTbm, "t1", "a", QDate(2025, 3, 5));
    // The sheet is a stored source document, while "t1" belongs to no TBM log created here. That
    // is why one delete goes through and the other is refused.
    const PhotoSheet sheet = PhotoSheetService::createSheet({.siteId = site.id, .title = "p"});
    archive(QStringLiteral("사진대지"), sheet.id, "p", QDate(2025, 3, 6));
    auto screen = open();
    // Searches the current rows on each call and returns a copy, which stays valid when the screen
    // reloads. With no match it returns an empty row.
    const auto rowOf = [&](const QString& type) {
        for (const DocumentArchiveRow& r : screen->rows())
            if (r.docType == type)
                return r;
        return DocumentArchiveRow{};
    };

    bool finished = false;
    QObject::connect(screen.get(), &DocArchiveScreen::actionFinished, [&] { finished = true; });
    // Set up before deleteRow, which opens the confirmation itself.
    test::answerNextDialog("actionButton");
    screen->deleteRow(rowOf(kTbm));
    ASSERT_TRUE(test::waitUntil([&] { return finished; }));
    EXPECT_TRUE(toastText(screen.get()).startsWith(QStringLiteral("삭제 실패: ")))
        << toastText(screen.get()).toStdString();
    ASSERT_TRUE(test::archivesFiled());
    EXPECT_EQ(DocumentArchiveService::listBySite(site.id).size(), 2) << "the entry stays while its source stays";

    const QString month = monthId(site, QStringLiteral("사진대지"), "2025-03");
    // The month is made active first, so that the delete also has to clear a selection whose node
    // disappears.
    screen->tapNode(month);
    // The connection above serves both deletes, so the flag must be reset or the next wait would
    // end on the first result.
    finished = false;
    test::answerNextDialog("actionButton");
    screen->deleteRow(rowOf(QStringLiteral("사진대지")));
    // Also waits for the reload, because the tree is checked next.
    ASSERT_TRUE(test::waitUntil([&] { return finished && !screen->isLoading(); }));
    EXPECT_EQ(toastText(screen.get()), QStringLiteral("삭제되었습니다."));
    ASSERT_TRUE(test::archivesFiled());
    EXPECT_EQ(DocumentArchiveService::listBySite(site.id).size(), 1);
    EXPECT_FALSE(DocArchiveTree::find(screen->roots(), month)) << "its last row gone, the month goes";
    EXPECT_TRUE(screen->activeId().isEmpty());
    EXPECT_TRUE(screen->activePath().isEmpty());
}

namespace {
// The colour in the middle of a widget, as drawn.
QColor middleColour(QWidget* widget)
{
    // grab() renders the widget, so this is the painted colour and not the one named in a palette
    // or style sheet. The middle is computed from the image, whose pixel size can exceed the
    // widget's on a scaled display.
    const QImage shot = widget->grab().toImage();
    return shot.pixelColor(shot.width() / 2, shot.height() / 2);
}

// A colour of about `expected` (anti-aliasing and the style's blending aside).
bool near(const QColor& seen, const QColor& expected)
{
    // Each channel may be off by up to 23: 200 against 223 still matches, 200 against 224 does
    // not.
    return std::abs(seen.red() - expected.red()) < 24 && std::abs(seen.green() - expected.green()) < 24
           && std::abs(seen.blue() - expected.blue()) < 24;
}
} // namespace

// The delete that cannot be undone asks with a filled red "삭제".
TEST_F(ArchiveScreen, TheDeleteConfirmationOffersAFilledRedDelete)
{
    archive(kTbm, "t1", "a", QDate(2025, 3, 5));
    auto screen = open();
    QString kind;
    QColor fill;
    QString message;
    // The dialog is gone once deleteRow returns, so everything to be checked is copied into locals
    // while it is open. Rejecting it stands for the user's cancel.
    test::onNextDialog<ConfirmDialog>([&](ConfirmDialog* dialog) {
        auto* action = dialog->findChild<QPushButton*>("actionButton");
        kind = action->property("kind").toString();
        fill = middleColour(action);
        message = dialog->findChild<QLabel*>("confirmMessage")->text();
        test::saveShot(dialog, "archive_delete_confirm.png");
        dialog->reject();
    });
    // value(0) gives an empty row instead of failing if nothing was loaded.
    screen->deleteRow(screen->rows().value(0));
    EXPECT_EQ(kind, QStringLiteral("dangerFilled"));
    EXPECT_TRUE(near(fill, AppColors::error)) << fill.name().toStdString();
    EXPECT_TRUE(message.endsWith(QStringLiteral("\n\n원본 문서와 보관 서류를 모두 삭제합니다. 되돌릴 수 없습니다.")));
    ASSERT_TRUE(test::archivesFiled());
    EXPECT_EQ(DocumentArchiveService::listBySite(site.id).size(), 1) << "cancelled: nothing deleted";
}

// The archive's preview: 90 % of the window, a blue bar with the file name and only a close
// button, the pages with their print action.
TEST_F(ArchiveScreen, ThePreviewIsTheArchivesOwnDialog)
{
    // Has to be in place before the handler clicks print, so that the job is recorded and can be
    // counted.
    test::ScopedFakePrintService printer;
    archive(kTbm, "t1", QStringLiteral("거푸집 작업"), QDate(2025, 3, 5));
    auto screen = open();
    const DocumentArchiveRow row = screen->rows().value(0);
    QRect panel;
    QColor bar;
    QString title;
    // Both flags start as true, so the checks below fail if the handler never ran.
    bool fullScreen = true;
    bool otherApp = true;
    test::onNextDialog<PdfPreviewDialog>([&](PdfPreviewDialog* dialog) {
        panel = dialog->panel()->geometry();
        auto* titleBar = dialog->findChild<QWidget*>("pdfPreviewTitleBar");
        const QImage shot = titleBar->grab().toImage();
        // Sampled three pixels below the top edge and three quarters along, to read the bar's
        // background and not its text.
        bar = shot.pixelColor(shot.width() * 3 / 4, 3);
        title = dialog->findChild<ElidedLabel*>("pdfPreviewTitle")->fullText();
        fullScreen = dialog->fullScreenButton() != nullptr;
        otherApp = dialog->openExternallyButton() != nullptr;
        // Print is clicked before the close button, while the pages view still exists.
        dialog->pagesView()->printButton()->click();
        test::saveShot(dialog, "archive_preview_dialog.png");
        dialog->closeButton()->click();
    });
    screen->preview(row);
    // The preview may open after the call has returned, so the title filled in by the handler
    // serves as the sign that it ran.
    ASSERT_TRUE(test::waitUntil([&] { return !title.isEmpty(); }));
    EXPECT_EQ(title, DocArchiveTree::fileName(row));
    EXPECT_TRUE(near(bar, AppColors::primary)) << bar.name().toStdString();
    EXPECT_FALSE(fullScreen);
    EXPECT_FALSE(otherApp);
    // 90 % of 1200 x 800 is 1080 x 720; two pixels are allowed for rounding.
    EXPECT_NEAR(panel.width(), 1200 * 0.9, 2);
    EXPECT_NEAR(panel.height(), 800 * 0.9, 2);
    ASSERT_EQ(printer->jobs.size(), 1);
    EXPECT_EQ(printer->jobs[0].jobName, DocArchiveTree::fileName(row));
}

TEST_F(ArchiveScreen, ExportAsksAboutADuplicateAndEndsWithItsSummary)
{
    archive(kTbm, "t1", QStringLiteral("같은 이름"), QDate(2025, 3, 5));
    // Same title, type and month as the first entry, so both would be exported to one path
    // although their days differ.
    archive(kTbm, "t2", QStringLiteral("같은 이름"), QDate(2025, 3, 6));
    archive(kTbm, "t3", QStringLiteral("사라진 PDF"), QDate(2025, 3, 7));
    // The entry keeps its row but loses its PDF, so it is listed and ticked and fails only when it
    // is copied.
    test::removeObjects("documents", {DocumentArchiveService::storageKey(site.id, kTbm, "t3")});
    auto screen = open();
    system->folderToChoose = folder.path();

    bool finished = false;
    QObject::connect(screen.get(), &DocArchiveScreen::actionFinished, [&] { finished = true; });
    // With nothing ticked the export ends in a hint, which is there as soon as the call returns.
    screen->exportChecked();
    EXPECT_EQ(toastText(screen.get()), QStringLiteral("내보낼 폴더를 선택하세요."));

    // A tick on the type carries down to its month, so all three rows are exported.
    screen->toggleCheck(DocArchiveTree::typeNodeId(site.id, kTbm), true);
    QString dialogText;
    bool shot = false;
    // The question comes up in the middle of the running export, so a timer looks for it every 5
    // ms. It would answer repeated questions too, but takes only one picture.
    auto* poll = new QTimer(screen.get());
    QObject::connect(poll, &QTimer::timeout, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() != "duplicateDialog" || !widget->isVisible())
                continue;
            dialogText = widget->findChild<QLabel*>("duplicateMessage")->text();
            if (!shot) {
                shot = true;
                test::saveShot(widget, "archive_duplicate_dialog.png");
            }
            widget->findChild<QPushButton*>("renameButton")->click();
        }
    });
    poll->start(5);
    screen->exportChecked();
    EXPECT_TRUE(screen->overlay()->isVisible());
    ASSERT_TRUE(test::waitUntil([&] { return finished; }));
    // The timer is stopped once the export is over; its handler writes to locals of this test.
    poll->stop();
    EXPECT_FALSE(screen->overlay()->isVisible());
    EXPECT_TRUE(dialogText.contains(QStringLiteral("같은 이름.pdf")));
    // The three rows add up: one copied under its own name, one copied under a new name and one
    // failed. A renamed file counts as copied, not as skipped or overwritten.
    EXPECT_EQ(toastText(screen.get()),
              QStringLiteral("내보내기 완료 · 복사 2건 · 건너뜀 0건 · 덮어씀 0건 · 실패 1건\n저장 위치: ")
                  + folder.path());
    // The export mirrors the tree with folders for site, type and month; the second file gets "
    // (1)" before its extension.
    const QString month = QDir(folder.path()).filePath(QStringLiteral("현장A/TBM 일지/25년 03월"));
    EXPECT_TRUE(QFile::exists(month + QStringLiteral("/같은 이름.pdf")));
    EXPECT_TRUE(QFile::exists(month + QStringLiteral("/같은 이름 (1).pdf")));
}

TEST_F(ArchiveScreen, RebuildRunsUnderTheOverlayAndReloads)
{
    PhotoSheetService::createSheet(
        {.siteId = site.id, .title = QStringLiteral("사진"), .sheetDate = QDate(2025, 3, 5)});
    auto screen = open();
    // Creating the sheet puts no row on the screen, so the single row at the end is the work of
    // the rebuild.
    EXPECT_TRUE(screen->rows().isEmpty());
    bool finished = false;
    QObject::connect(screen.get(), &DocArchiveScreen::actionFinished, [&] { finished = true; });
    test::answerNextDialog("cancelButton");
    screen->runBackfill();
    EXPECT_FALSE(screen->overlay()->isVisible()) << "cancelled: nothing runs";

    test::answerNextDialog("actionButton");
    screen->runBackfill();
    // The overlay is up as soon as the call returns, before the work has ended.
    EXPECT_TRUE(screen->overlay()->isVisible());
    // The row count is read after the reload, so the end of the action alone is not enough.
    ASSERT_TRUE(test::waitUntil([&] { return finished && !screen->isLoading(); }));
    EXPECT_EQ(toastText(screen.get()), QStringLiteral("반영 1건 · 실패 0건"));
    EXPECT_EQ(screen->rows().size(), 1);
}

// Documents that could not be archived are counted and named on a bar that stays until it is
// closed; the documents beside them are archived and listed.
TEST_F(ArchiveScreen, RebuildFailuresStayNamedUntilClosed)
{
    // The one log whose content is an object, as the rebuild can read it.
    const QString good = test::insertRow(
        "safety_work_logs", {{"site_id", site.id}, {"log_date", "2025-03-01"}, {"content", QJsonObject{}}});
    QStringList odd;
    // Six logs, from 2 to 7 March, whose content is a string where the readable one has an object.
    // Their ids are kept to check the names on the bar.
    for (int day = 2; day <= 7; ++day)
        odd << test::insertRow(
            "safety_work_logs",
            {{"site_id", site.id}, {"log_date", QStringLiteral("2025-03-0%1").arg(day)}, {"content", "내용 대신 글"}});
    // In a window, as the program shows it: the bar stands above the page it reloads.
    QWidget window;
    window.setStyleSheet(AppTheme::desktopTheme().styleSheet);
    // Belongs to the window once the layout takes it in, so it needs no owner here.
    auto* screen = new DocArchiveScreen;
    (new QVBoxLayout(&window))->addWidget(screen);
    window.resize(1366, 768);
    window.show();
    ASSERT_TRUE(test::waitUntil([&] { return !screen->isLoading(); }));
    bool finished = false;
    QObject::connect(screen, &DocArchiveScreen::actionFinished, [&] { finished = true; });
    test::answerNextDialog("actionButton");
    screen->runBackfill();
    ASSERT_TRUE(test::waitUntil([&] { return finished && !screen->isLoading(); }));

    Toast* bar = Toast::current(&window);
    ASSERT_TRUE(bar);
    const QStringList lines = bar->text().split(u'\n');
    // One summary line, five named failures and one line for the rest: 6 - 5 = 1, hence "외 1건".
    ASSERT_EQ(lines.size(), 7) << lines.join(u'|').toStdString();
    EXPECT_EQ(lines.first(), QStringLiteral("반영 1건 · 실패 6건"));
    for (const QString& line : lines.mid(1, 5)) {
        EXPECT_TRUE(line.startsWith(QStringLiteral("안전업무일지 "))) << line.toStdString();
        // The second word of a line is the document's id with a colon, as in "안전업무일지 <id>: ...";
        // chopping one character leaves the id to look up.
        EXPECT_TRUE(odd.contains(line.section(u' ', 1, 1).chopped(1))) << line.toStdString();
        EXPECT_TRUE(line.endsWith(QStringLiteral(": 저장된 값의 형식이 올바르지 않아 읽을 수 없습니다")));
    }
    EXPECT_EQ(lines.last(), QStringLiteral("외 1건"));
    EXPECT_TRUE(bar->findChild<QPushButton*>(QStringLiteral("toastClose"))) << "stays until it is closed";
    // childAt returns the topmost visible child at that point, which may be a label inside the
    // bar, so a descendant counts as well. A page raised over the bar would be returned in its
    // place.
    const QWidget* onTop = window.childAt(bar->geometry().center());
    EXPECT_TRUE(onTop == bar || bar->isAncestorOf(onTop)) << "not covered by the reloaded page";
    test::saveShot(&window, "archive_rebuild_failures.png");
    // The failures did not hold up the good log: it is archived and is the only row listed.
    EXPECT_FALSE(test::archivedRow(good).isEmpty());
    EXPECT_EQ(screen->rows().size(), 1);
}

TEST(ArchiveProgressOverlay, PercentOrSpinner)
{
    QWidget page;
    page.resize(600, 400);
    auto* overlay = new ProgressOverlay(&page);
    overlay->setProgress(3, 8, QStringLiteral("반영 중…"));
    // 3 / 8 = 0.375, which is 37.5 % and is shown rounded up as 38 %.
    EXPECT_DOUBLE_EQ(*overlay->fraction(), 0.375);
    EXPECT_EQ(overlay->percentText(), "38%");
    EXPECT_EQ(overlay->labelText(), QStringLiteral("반영 중…"));
    page.show();
    overlay->show();
    // The overlay covers the whole page without the test giving it a size.
    EXPECT_EQ(overlay->geometry(), page.rect());
    test::saveShot(&page, "archive_overlay_38.png");
    // A total of 0 leaves no share to compute, so there is neither fraction nor percent text, and
    // without a label the general one is shown.
    overlay->setProgress(0, 0, {});
    EXPECT_FALSE(overlay->fraction());
    EXPECT_EQ(overlay->percentText(), QString());
    EXPECT_EQ(overlay->labelText(), QStringLiteral("처리 중…"));
}

} // namespace
} // namespace veltaro
