/*
 * Checks the administrator's monitoring page against rows written straight into the embedded
 * backend: the account, site and storage figures, the backup note, and the error log with its
 * clearing. Each fixture test prepares its rows or refusals first, then calls open(), which builds
 * the page and waits for its first load. Labels are read by object name and compared with the
 * stored data. Refusals set on the backend produce the failed delete and the failed read, and are
 * lifted again before the test goes on or ends.
 */
#include "desktop/screens/admin/system_monitor_screen.h"
#include "platform/backend/backend.h"
#include "support/stored_rows.h"
#include "theme/app_theme.h"
#include "widgets/toast.h"

#include "support/dialogs.h"
#include "support/photo_test_files.h"
#include "support/sample_sites.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QPushButton>

#include <memory>

namespace veltaro {
namespace {

using test::waitUntil;

QString textOf(QWidget* root, const char* name)
{
    auto* label = root->findChild<QLabel*>(QLatin1String(name));
    return label ? label->text() : QStringLiteral("<none>");
}

class SystemMonitorScreenTest : public ::testing::Test {
protected:
    // Builds a new page on each call and deletes the one before, so a pointer from an earlier call
    // is dead afterwards. Store rows and set refusals before calling, or the first load will not
    // meet them. A load that never ends is reported as a failure, but the page is still returned.
    SystemMonitorScreen* open()
    {
        screen = std::make_unique<SystemMonitorScreen>();
        screen->setStyleSheet(AppTheme::desktopTheme().styleSheet);
        screen->resize(1200, 800);
        screen->show();
        EXPECT_TRUE(waitUntil([this] { return !screen->isLoading(); }));
        return screen.get();
    }

    // An empty context or user is stored as JSON null, not as an empty string, which lets a test
    // reach the page's fallback texts.
    void logError(const QString& context, const QString& message, const QString& severity, const QString& user,
                  const QString& at)
    {
        test::insertRow(QStringLiteral("error_logs"),
                        {{"context", context.isEmpty() ? QJsonValue() : QJsonValue(context)},
                         {"message", message},
                         {"severity", severity},
                         {"user_name", user.isEmpty() ? QJsonValue() : QJsonValue(user)},
                         {"created_at", at}});
    }

    // Members are destroyed in reverse order: the page goes first, and the backend inside the
    // sample outlives it. The reference below needs the sample to be declared before it.
    test::SampleSites sample{QDateTime(QDate(2026, 3, 5), QTime(9, 0))};
    test::EmbeddedBackend& backend = sample.backend;
    std::unique_ptr<SystemMonitorScreen> screen;
};

TEST(SystemMonitorSizes, BytesReadAsTheirUnit)
{
    // The pairs sit on both sides of each change of unit. The unit is chosen from the byte count
    // before rounding: 1048575 is one byte short of a megabyte, so it stays in KB, and 1023.999
    // rounds to "1024.0 KB". Bytes have no decimals, KB and MB one, GB two.
    const QList<std::pair<qint64, QString>> cases{
        {0, "0 B"},
        {1023, "1023 B"},
        {1024, "1.0 KB"},
        {1536, "1.5 KB"},
        {1048575, "1024.0 KB"},
        {1048576, "1.0 MB"},
        {1073741823, "1024.0 MB"},
        {1073741824, "1.00 GB"},
        {5LL * 1073741824, "5.00 GB"},
    };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(SystemMonitorScreen::sizeText(bytes), text) << bytes;
}

TEST_F(SystemMonitorScreenTest, AnEmptyLogShowsGreenZeroWithoutClearing)
{
    // Written as a raw row because the active flag has to be null, the case the caption below is
    // about.
    test::insertRow(QStringLiteral("profiles"), {{"id", "00000000-0000-4000-8000-0000000000bb"},
                                                 {"email", "n@x.test"},
                                                 {"display_name", "미정"},
                                                 {"role", "worker"},
                                                 {"is_active", QJsonValue()}});
    const QString off =
        backend.createUser(QStringLiteral("off@x.test"), QStringLiteral("끈 계정"), QStringLiteral("worker"));
    test::updateRows("profiles", "id", off, {{"is_active", false}});
    test::SampleSites::addSite(QStringLiteral("한빛 현장"));
    sample.addManager(QStringLiteral("m@x.test"), QStringLiteral("현장"));

    SystemMonitorScreen* page = open();
    // The four are the sample's administrator, the account with the null flag, the one switched
    // off and the manager. Only the one switched off counts as inactive, which leaves three
    // active.
    EXPECT_EQ(textOf(page, "usersFigure"), QStringLiteral("4"));
    EXPECT_EQ(textOf(page, "usersCaption"), QStringLiteral("활성 3 · 비활성 1")) << "a null flag counts active";
    EXPECT_EQ(textOf(page, "sitesFigure"), QStringLiteral("1"));
    EXPECT_EQ(textOf(page, "storageFigure"), QStringLiteral("0 B"));
    EXPECT_EQ(textOf(page, "adminCount"), QStringLiteral("1"));
    EXPECT_EQ(textOf(page, "managerCount"), QStringLiteral("1"));
    EXPECT_EQ(textOf(page, "noErrors"), QStringLiteral("기록된 오류가 없습니다."));
    QLabel* badge = page->findChild<QLabel*>(QStringLiteral("weekBadge"));
    EXPECT_EQ(badge->text(), QStringLiteral("최근 7일 0건"));
    // The property repeats the zero in a form that does not depend on the wording; with entries in
    // the week it reads "some".
    EXPECT_EQ(badge->property("count").toString(), QStringLiteral("none"));
    EXPECT_FALSE(page->findChild<QPushButton*>(QStringLiteral("clearErrors"))->isVisibleTo(page));
}

// On the embedded project nobody backs the data up but the office: the note says where the
// folder is, and claims no daily backup.
TEST_F(SystemMonitorScreenTest, TheBackupNoteTellsWhatHoldsForTheProjectInUse)
{
    SystemMonitorScreen* page = open();
    QStringList shown;
    for (QLabel* line : page->findChildren<QLabel*>(QStringLiteral("backupLine")))
        shown << line->text();
    EXPECT_EQ(textOf(page, "backupTitle"), QStringLiteral("이 컴퓨터의 데이터 폴더"));
    EXPECT_TRUE(shown.contains(QDir::toNativeSeparators(Backend::embeddedDataDir()))) << shown.join('|').toStdString();
    EXPECT_FALSE(Backend::embeddedDataDir().isEmpty());
    EXPECT_FALSE(shown.join(' ').contains(QStringLiteral("매일 자동 백업"))) << shown.join('|').toStdString();

    Backend::setEmbeddedDataDir(QString()); // as on a hosted project
    // The old page is dropped and a new one built after the folder is cleared, so the title below
    // belongs to the changed state.
    screen.reset();
    page = open();
    EXPECT_EQ(textOf(page, "backupTitle"), QStringLiteral("Supabase 자동 백업"));
}

TEST_F(SystemMonitorScreenTest, ErrorsListWithTheirSignsAndClearAfterConfirming)
{
    logError(QStringLiteral("계정 생성"), QStringLiteral("이미 등록된 아이디입니다"), QStringLiteral("error"),
             QStringLiteral("김현장"), QStringLiteral("2026-03-04T23:30:00Z"));
    logError({}, QStringLiteral("경고 내용"), QStringLiteral("warning"), {}, QStringLiteral("2026-03-05T00:10:00Z"));
    // Lies more than a month before the other two entries: it is listed, giving three rows, but
    // stays out of the seven-day badge, which counts two.
    logError(QStringLiteral("오래된 일"), QStringLiteral("지난달"), QStringLiteral("error"), {},
             QStringLiteral("2026-02-01T00:00:00Z"));

    SystemMonitorScreen* page = open();
    ASSERT_EQ(page->recentErrors().size(), 3);
    QLabel* badge = page->findChild<QLabel*>(QStringLiteral("weekBadge"));
    EXPECT_EQ(badge->text(), QStringLiteral("최근 7일 2건"));
    EXPECT_EQ(badge->property("count").toString(), QStringLiteral("some"));
    const QList<QFrame*> rows = page->findChildren<QFrame*>(QStringLiteral("errorRow"));
    ASSERT_EQ(rows.size(), 3);
    // Rows run from newest to oldest, not in the order of insertion: the warning of 00:10 on 5
    // March comes before the error of 23:30 the evening before.
    EXPECT_TRUE(rows.at(0)->findChild<QLabel*>(QStringLiteral("warningSign")));
    // This entry was stored without context and user. The context falls back to a general word,
    // and the detail is the bare message, without the name and the dot that the next row carries.
    EXPECT_EQ(textOf(rows.at(0), "errorContext"), QStringLiteral("오류"));
    EXPECT_EQ(textOf(rows.at(0), "errorDetail"), QStringLiteral("경고 내용"));
    // The expected text is converted to local time here as well, so the check holds in whatever
    // time zone the tests run.
    EXPECT_EQ(textOf(rows.at(0), "errorTime"),
              QDateTime::fromString(QStringLiteral("2026-03-05T00:10:00Z"), Qt::ISODate)
                  .toLocalTime()
                  .toString("MM.dd HH:mm"));
    EXPECT_TRUE(rows.at(1)->findChild<QLabel*>(QStringLiteral("errorSign")));
    EXPECT_EQ(textOf(rows.at(1), "errorContext"), QStringLiteral("계정 생성"));
    EXPECT_EQ(textOf(rows.at(1), "errorDetail"), QStringLiteral("김현장 · 이미 등록된 아이디입니다"));
    QPushButton* clear = page->findChild<QPushButton*>(QStringLiteral("clearErrors"));
    EXPECT_TRUE(clear->isVisibleTo(page));
    test::saveShot(page, QStringLiteral("system_monitor_errors.png"));

    // The answer is prepared before the click, because the click is what brings the dialog up.
    test::answerNextDialog("cancelButton");
    clear->click();
    test::settle();
    EXPECT_EQ(test::tableRows(QStringLiteral("error_logs")).size(), 3);

    // Only the DELETE is refused. Reads of the same table still work, so the three entries that
    // remain are due to the failed deletion and not to a failed load.
    backend.refuseWhen(
        [](const HttpRequest& r) { return test::isTableRequest(r, QStringLiteral("error_logs"), "DELETE"); });
    test::onNextDialog<QDialog>([](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("오류 기록 비우기"));
        d->findChild<QPushButton*>(QStringLiteral("actionButton"))->click();
    });
    clear->click();
    ASSERT_TRUE(waitUntil([&] { return Toast::current(page) != nullptr; }));
    EXPECT_TRUE(Toast::current(page)->text().startsWith(QStringLiteral("삭제 실패: ")));
    EXPECT_EQ(page->recentErrors().size(), 3);
    backend.refuseWhen({});

    test::answerNextDialog("actionButton");
    clear->click();
    // Waits for the load to end as well as for the empty list, since the label checked below
    // belongs to the finished page.
    ASSERT_TRUE(waitUntil([&] { return !page->isLoading() && page->recentErrors().isEmpty(); }));
    EXPECT_EQ(test::tableRows(QStringLiteral("error_logs")).size(), 0);
    EXPECT_EQ(textOf(page, "noErrors"), QStringLiteral("기록된 오류가 없습니다."));
}

TEST_F(SystemMonitorScreenTest, AFailedReadOfTheErrorsReplacesThePage)
{
    // The page reads this table in more than one way. The request with a lower bound on created_at
    // is let through and the other GET is refused, so the load error comes from the read without
    // that bound alone.
    backend.refuseWhen([](const HttpRequest& r) {
        return test::isTableRequest(r, QStringLiteral("error_logs"), "GET")
               && !test::queryOf(r).contains(QStringLiteral("created_at=gte"));
    });
    SystemMonitorScreen* page = open();
    ASSERT_TRUE(page->loadError());
    QLabel* error = page->findChild<QLabel*>(QStringLiteral("monitorLoadError"));
    EXPECT_TRUE(error->isVisibleTo(page));
    EXPECT_EQ(error->text(), QStringLiteral("불러오기 실패: ") + *page->loadError());
    // The text is meant for the person at the screen, so the name of an exception type must not
    // show through.
    EXPECT_FALSE(page->loadError()->contains(QStringLiteral("Exception")));
    backend.refuseWhen({});
}

} // namespace
} // namespace veltaro
