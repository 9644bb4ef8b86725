#include <gtest/gtest.h>

#include "desktop/app_window.h"
#include "desktop/desktop_routes.h"
#include "desktop/desktop_shell.h"
#include "desktop/screens/archive/notice_screen.h"
#include "models/accounts/profile.h"
#include "services/accounts/auth_service.h"
#include "services/archive/notice_service.h"
#include "support/embedded_backend.h"
#include "support/picked_files.h"
#include "support/site_ref.h"
#include "support/wait.h"
#include "theme/app_style_sheet.h"

#include <QApplication>
#include <QCheckBox>
#include <QHash>
#include <QImage>
#include <QProgressBar>
#include <QScopeGuard>

#include <functional>

namespace veltaro {
namespace {

// The program's pages each hold the rules of their own part and the application only the
// window's. A page must look as it did under the whole sheet set on the application
// alone: a part's rules missing from its pages, or a rule that now wins where it did not,
// shows as a difference.
class PageStyle : public ::testing::Test {
protected:
    PageStyle()
    {
        backend.signInAsNewUser("admin@veltaro.test", QStringLiteral("본사 관리자"), "admin");
        test::saveSite(QStringLiteral("한빛 신축공사"));
        qApp->setStyleSheet(appStyleSheetRules(StyleScope::window));
        router.setShellFactory(
            DesktopShell::factory(std::make_shared<FixedShellSession>(AuthService::currentProfile())));
        window.setCentralWidget(router.view());
        window.resize(AppWindow::openingSize);
        window.show();
    }
    ~PageStyle() override { qApp->setStyleSheet(appStyleSheetRules(StyleScope::all)); }

    QImage shot()
    {
        for (int i = 0; i < 3; ++i) {
            test::settle();
            test::waitUntil([this] {
                for (QProgressBar* bar : window.findChildren<QProgressBar*>())
                    if (bar->isVisible() && bar->maximum() == 0)
                        return false;
                return true;
            });
        }
        if (QWidget* focused = QApplication::focusWidget())
            focused->clearFocus(); // a blinking text cursor is not a difference
        test::settle();
        return window.grab().toImage();
    }

    // The window under the whole sheet on the application, the widgets' own rules taken off
    // for the while. What `build` makes is made under it: a widget sized by its looks when it
    // is made (the notice editor's text box) keeps that size through a change of sheets.
    QImage shotUnderTheWholeSheet(const std::function<void()>& build = {})
    {
        QHash<QWidget*, QString> own;
        for (QWidget* widget : window.findChildren<QWidget*>())
            if (!widget->styleSheet().isEmpty())
                own.insert(widget, widget->styleSheet());
        for (auto it = own.cbegin(); it != own.cend(); ++it)
            it.key()->setStyleSheet(QString());
        qApp->setStyleSheet(appStyleSheetRules(StyleScope::all));
        if (build)
            build();
        const QImage image = shot();
        qApp->setStyleSheet(appStyleSheetRules(StyleScope::window));
        for (auto it = own.cbegin(); it != own.cend(); ++it)
            it.key()->setStyleSheet(it.value());
        return image;
    }

    void expectTheSameLook(const QString& address)
    {
        SCOPED_TRACE(address.toStdString());
        router.go(address);
        expectTheSameLookNow();
    }

    void expectTheSameLookNow(const std::function<void()>& build = {})
    {
        const QImage scoped = shot();
        EXPECT_FALSE(scoped.isNull());
        EXPECT_TRUE(scoped == shotUnderTheWholeSheet(build));
    }

    test::EmbeddedBackend backend;
    bool signedIn = true;
    DesktopRouter router{desktopRoutes(), [this] { return signedIn; }};
    AppWindow window;
};

TEST_F(PageStyle, EveryPartsPageLooksAsUnderTheWholeSheet)
{
    // One page or more of each part, with the sidebar beside them.
    for (const char* address : {"/desktop",
                                "/desktop/forms",
                                "/desktop/photosheet",
                                "/desktop/notices",
                                "/desktop/doc-archive",
                                "/desktop/files",
                                "/desktop/calendar",
                                "/desktop/sites",
                                "/desktop/sites/new",
                                "/desktop/tbm",
                                "/desktop/council",
                                "/desktop/risk",
                                "/desktop/meeting",
                                "/desktop/qr",
                                "/desktop/shc",
                                "/desktop/action-reports",
                                "/desktop/users",
                                "/desktop/edu",
                                "/desktop/edu/status",
                                "/desktop/workplan",
                                "/desktop/heatindex/list",
                                "/desktop/ppe",
                                "/desktop/worklog",
                                "/desktop/dailycheck",
                                "/desktop/workers",
                                "/desktop/nowhere"})
        expectTheSameLook(QString::fromLatin1(address));
}

// The board's sheet holds only its own part's rules: what it shows beyond an empty list (a
// chosen notice, its importance, a ticked file, the editor) must look as before too.
TEST_F(PageStyle, TheNoticeBoardWithANoticeOpenAndItsEditorLookAsUnderTheWholeSheet)
{
    const QString id = NoticeService::createNotice(QStringLiteral("동절기 안전수칙"),
                                                   QStringLiteral("1. 결빙 구간 확인"), NoticeImportance::urgent, true);
    NoticeService::createNotice(QStringLiteral("일반 공지"), "", NoticeImportance::important, false);
    NoticeService::uploadAttachment(id, test::picked(QStringLiteral("점검표.xlsx"), QByteArray(1536, 'x')));
    NoticeService::uploadAttachment(id, test::picked(QStringLiteral("안내문.pdf"), "%PDF"));
    router.go(QStringLiteral("/desktop/notices"));
    auto* board = window.findChild<NoticeScreen*>();
    ASSERT_TRUE(board);
    ASSERT_TRUE(test::waitUntil([board] { return !board->isLoading() && board->notices().size() == 2; }));

    board->select(board->notices().first());
    ASSERT_TRUE(test::waitUntil([board] { return !board->isLoadingAttachments(); }));
    board->findChildren<QCheckBox*>().first()->click();
    expectTheSameLookNow();

    const auto openEditor = [board] {
        board->cancelEdit();
        board->startEdit(board->notices().first());
    };
    openEditor();
    expectTheSameLookNow(openEditor);
}

TEST_F(PageStyle, TheSignInPageAndTheSiteManagersHomeLookAsUnderTheWholeSheet)
{
    signedIn = false;
    expectTheSameLook(QStringLiteral("/login"));
    signedIn = true;
    const test::SiteRef site = test::saveSite(QStringLiteral("세종 행정타운"));
    backend.signInAsNewUser("manager@veltaro.test", QStringLiteral("박현장"), "site_manager", site.id);
    router.rebuildPages();
    expectTheSameLook(QStringLiteral("/desktop"));
}

} // namespace
} // namespace veltaro
