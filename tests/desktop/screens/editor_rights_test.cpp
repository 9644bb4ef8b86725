// An editor whose document the account's rights will not let it save says so as it opens and
// stays read-only, so nothing is typed in vain: a worker, a site manager of another site and
// an account deactivated while it was signed in. The rights are the access rules the servers
// enforce; the server still refuses on its own.

#include "desktop/widgets/kit/doc_editor.h"
#include "models/accounts/profile.h"
#include "models/sites/site.h"
#include "platform/embedded/embedded_project.h"
#include "platform/http/http_types.h"
#include "services/accounts/auth_service.h"
#include "services/accounts/write_rights.h"
#include "support/editor_bench.h"
#include "support/keys.h"
#include "support/wait.h"
#include "widgets/toast.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QUrl>

#include <string>

namespace veltaro {
namespace {

using test::EditorCase;

// Deactivates `userId` as the administrator would, behind the signed-in account's back.
void deactivate(test::EmbeddedBackend& backend, const QString& userId)
{
    const QJsonObject session = backend.project().openAdministratorSession();
    HttpRequest request;
    request.method = "PATCH";
    request.url = QUrl(QString::fromLatin1(EmbeddedProject::kOrigin) + "/rest/v1/profiles?id=eq." + userId);
    request.setHeader("apikey", backend.project().anonKey());
    request.setHeader("Authorization", "Bearer " + session.value("access_token").toString().toUtf8());
    request.setHeader("Content-Type", "application/json");
    request.body = R"({"is_active":false})";
    ASSERT_EQ(backend.project().send(request).status / 100, 2);
}

struct Account {
    const char* name;
    // Signs the account in, once the editor's document is stored.
    std::function<void(test::EditorBench&)> signIn;
    QString reason;
    // Editors this account may write all the same (the worker app's heat-index days).
    QStringList writes;
    // Editors that read nothing of their own as they open a stored document, so learn of the
    // change only from the server's first refusal.
    QStringList toldAtFirstSave;
};

const Account kAccounts[] = {
    {"Worker",
     [](test::EditorBench& bench) {
         bench.backend.signInAsNewUser("worker@veltaro.test", QStringLiteral("김근로"), "worker", bench.site.id);
     },
     QStringLiteral("근로자 계정은 이 문서를 저장할 수 없습니다."),
     {QStringLiteral("HeatIndexEditor")}},
    {"ManagerOfAnotherSite",
     [](test::EditorBench& bench) {
         const test::SiteRef other = test::SampleSites::addSite(QStringLiteral("두리 신축공사"));
         bench.backend.signInAsNewUser("other@veltaro.test", QStringLiteral("이소장"), "site_manager", other.id);
     },
     QStringLiteral("다른 현장의 문서라 저장할 수 없습니다."),
     {}},
    {"DeactivatedSinceSignIn",
     [](test::EditorBench& bench) {
         const QString id = bench.backend.signInAsNewUser("manager@veltaro.test", QStringLiteral("박소장"),
                                                          "site_manager", bench.site.id);
         deactivate(bench.backend, id);
     },
     QStringLiteral("비활성화된 계정이라 저장할 수 없습니다."),
     {},
     {QStringLiteral("PhotoSheetWrite"), QStringLiteral("WorkPlanWrite"), QStringLiteral("PpeLedgerWrite")}},
};

struct RightsCase {
    EditorCase editor;
    Account account;
};

void PrintTo(const RightsCase& c, std::ostream* out) { *out << c.editor.name << " as " << c.account.name; }

QList<RightsCase> rightsCases()
{
    QList<RightsCase> cases;
    for (const Account& account : kAccounts)
        for (const EditorCase& editor : test::everyEditor())
            cases.append({editor, account});
    return cases;
}

// A request that changes what is stored: a table's or a bucket's write, or a save. (Reading a
// day whole is a function called by POST.)
bool writes(const HttpRequest& r)
{
    const QString path = r.url.path();
    if (r.method == "GET" || r.method == "HEAD" || path.startsWith(QStringLiteral("/auth/"))
        || path.endsWith(QStringLiteral("/error_logs")))
        return false;
    return !path.startsWith(QStringLiteral("/rest/v1/rpc/")) || path.endsWith(QStringLiteral("/save_document"))
           || path.endsWith(QStringLiteral("/replace_children"));
}

struct EditorRights : ::testing::TestWithParam<RightsCase> {};

TEST_P(EditorRights, AnEditorTheAccountMayNotSaveOpensReadOnlyWithTheReason)
{
    const RightsCase& c = GetParam();
    test::EditorBench bench;
    const test::OpenEditor open = c.editor.prepare(bench.site);
    ASSERT_TRUE(test::settle());
    c.account.signIn(bench);
    const qsizetype sentBefore = bench.backend.requests().size();
    DocEditor* editor = open(&bench.window);
    editor->resize(bench.window.size());
    editor->show();
    ASSERT_TRUE(test::waitUntil([&] { return !editor->isPreparing(); }));
    ASSERT_TRUE(test::settle());

    // Another site's documents reach a site manager only through an editor given their site:
    // one opened by its id alone comes from a list of its own site.
    if (editor->site().id.isEmpty() && c.account.reason == QStringLiteral("다른 현장의 문서라 저장할 수 없습니다.")) {
        delete editor;
        GTEST_SKIP() << "opened by its id alone";
    }
    if (c.account.toldAtFirstSave.contains(QLatin1String(c.editor.name))) {
        ASSERT_TRUE(editor->saveButton());
        editor->saveButton()->click();
        ASSERT_TRUE(test::waitUntil([&] { return !editor->readOnlyReason().isEmpty(); }, 5000))
            << (Toast::current(editor->window()) ? Toast::current(editor->window())->text().toStdString() : "-");
        ASSERT_TRUE(test::settle());
    }
    if (c.account.writes.contains(QLatin1String(c.editor.name))) {
        EXPECT_TRUE(editor->readOnlyReason().isEmpty()) << editor->readOnlyReason().toStdString();
        delete editor;
        return;
    }
    // Said as it opens, above the page, and "저장" is gone.
    EXPECT_EQ(editor->readOnlyReason(), c.account.reason);
    ASSERT_TRUE(editor->readOnlyBanner());
    EXPECT_TRUE(editor->readOnlyBanner()->isVisible());
    EXPECT_EQ(editor->readOnlyBanner()->text(), DocEditor::readOnlyLead + c.account.reason);
    if (editor->saveButton())
        EXPECT_FALSE(editor->saveButton()->isVisible());

    // Nothing can be typed in, ticked or pressed but the way back.
    for (QWidget* w : editor->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(editor))
            continue;
        if (auto* line = qobject_cast<QLineEdit*>(w))
            EXPECT_TRUE(line->isReadOnly()) << line->placeholderText().toStdString();
        else if (auto* text = qobject_cast<QPlainTextEdit*>(w))
            EXPECT_TRUE(text->isReadOnly());
        else if (auto* rich = qobject_cast<QTextEdit*>(w))
            EXPECT_TRUE(rich->isReadOnly());
        else if (auto* button = qobject_cast<QAbstractButton*>(w); button && button != editor->backButton()) {
            bool browses = false;
            for (const QWidget* p = button; p && p != editor; p = p->parentWidget())
                browses = browses || p->property("browses").toBool();
            EXPECT_TRUE(!button->isEnabled() || browses) << button->text().toStdString();
        }
    }
    if (auto* field = editor->findChild<QLineEdit*>(); field && field->isVisible()) {
        const QString before = field->text();
        field->setFocus();
        test::typeText(QStringLiteral("입력"));
        EXPECT_EQ(field->text(), before);
    }
    // Ctrl+S and leaving ask nothing and write nothing.
    const qsizetype sentBeforeKeys = bench.backend.requests().size();
    test::pressKey(Qt::Key_S, {}, Qt::ControlModifier);
    EXPECT_FALSE(editor->hasUnsavedChanges());
    ASSERT_TRUE(test::settle());
    const QList<HttpRequest> sent = bench.backend.requests();
    const bool savedOnce = c.account.toldAtFirstSave.contains(QLatin1String(c.editor.name));
    for (qsizetype i = savedOnce ? sentBeforeKeys : sentBefore; i < sent.size(); ++i)
        EXPECT_FALSE(writes(sent.at(i))) << "a write was sent: " << sent.at(i).method.toStdString() << " "
                                         << sent.at(i).url.path().toStdString();
    delete editor;
    ASSERT_TRUE(test::settle());
}

INSTANTIATE_TEST_SUITE_P(EveryEditor, EditorRights, ::testing::ValuesIn(rightsCases()),
                         [](const ::testing::TestParamInfo<RightsCase>& info) {
                             return std::string(info.param.editor.name) + "_" + info.param.account.name;
                         });

// The rights are the rules as declared: each account and table as the servers decide it.
TEST(WriteRights, FollowTheDeclaredRules)
{
    Profile manager;
    manager.role = UserRole::siteManager;
    manager.siteId = QStringLiteral("site-a");
    manager.isActive = true;
    Profile worker = manager;
    worker.role = UserRole::worker;
    Profile admin = manager;
    admin.role = UserRole::admin;
    admin.siteId.reset();
    Profile homeless = manager;
    homeless.siteId.reset();
    Profile deleted = manager;
    deleted.deleted = true;
    const struct {
        const char* what;
        std::optional<Profile> profile;
        QString table;
        QString site;
        QString reason;
    } cases[] = {
        {"manager, own site", manager, "tbm_logs", "site-a", ""},
        {"manager, own site by default", manager, "tbm_logs", "", ""},
        {"manager, other site", manager, "tbm_logs", "site-b", "다른 현장의 문서라 저장할 수 없습니다."},
        {"manager without a site", homeless, "tbm_logs", "site-a", "현장이 지정되지 않은 계정이라 저장할 수 없습니다."},
        {"manager without a site, a new document", homeless, "tbm_logs", "",
         "현장이 지정되지 않은 계정이라 저장할 수 없습니다."},
        {"worker", worker, "tbm_logs", "site-a", "근로자 계정은 이 문서를 저장할 수 없습니다."},
        {"worker, the worker app's heat-index days", worker, "heat_index_logs", "site-a", ""},
        {"worker, a day of another site", worker, "heat_index_logs", "site-b",
         "다른 현장의 문서라 저장할 수 없습니다."},
        {"manager, the administrator's own table", manager, "notice_attachments", "",
         "이 문서는 관리자만 저장할 수 있습니다."},
        {"administrator, any site", admin, "tbm_logs", "site-b", ""},
        {"deleted account", deleted, "tbm_logs", "site-a", "비활성화된 계정이라 저장할 수 없습니다."},
        {"no profile: nothing to tell", std::nullopt, "tbm_logs", "site-a", ""},
        {"no rule known: the server decides", manager, "no_such_table", "site-a", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WriteRights::refusal(c.profile, c.table, c.site), c.reason) << c.what;
}

} // namespace
} // namespace veltaro
