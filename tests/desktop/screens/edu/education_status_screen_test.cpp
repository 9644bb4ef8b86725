/*
 * Runs the monthly safety-education screen against an embedded backend, a fixed clock in March
 * 2025 and a temporary Downloads folder. Each test stores sessions and attendees first, then opens
 * the screen, waits for its loading to end and reads the result from the rows, from labels found
 * by object name and from the toast. The tests cover the hours still owed per row, saving the PDF
 * and its failure, a month without sessions, and a late answer for a month that is no longer
 * chosen.
 */
#include "desktop/screens/edu/education_status_screen.h"
#include "platform/http/http_types.h"
#include "support/stored_rows.h"
#include "theme/app_theme.h"
#include "widgets/toast.h"

#include "support/fake_system_services.h"
#include "support/photo_test_files.h"
#include "support/sample_sites.h"
#include "support/temp_dir.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>

#include <atomic>
#include <memory>
#include <mutex>

namespace veltaro {
namespace {

using test::waitUntil;

// The fixture owns the screen, so the page pointers the tests hold stay valid until the test ends
// or another screen is opened. Members are destroyed in reverse order: the screen goes first,
// while the fake services, the folder and the backend it works with still exist.
class EducationStatusScreenTest : public ::testing::Test {
protected:
    // The manager has to be stored for the site before signing in under the same address.
    // Downloads point into the temporary folder, so a saved PDF never reaches the real one.
    void SetUp() override
    {
        fake->downloads = dir.path();
        site = test::SampleSites::addSite(QStringLiteral("한빛 현장"));
        sample.addManager(QStringLiteral("mgr@site.test"), QStringLiteral("김현장"), site.id);
        backend.signIn(QStringLiteral("mgr@site.test"));
    }

    // Returns the new row's id, which addAttendee() needs to tie a worker to the session. The
    // hours are free text, so a test can store a range such as "09:00 ~ 12:00" or a word without
    // any times.
    QString addLog(const QString& date, const QString& kind, const QString& hours, const QString& content)
    {
        return test::insertRow(QStringLiteral("education_logs"), {{"site_id", site.id},
                                                                  {"log_date", date},
                                                                  {"edu_category", kind},
                                                                  {"edu_hours", hours},
                                                                  {"session_content", content},
                                                                  {"company_name", "갑건설"}});
    }
    // The worker's own category is "hire" whatever the session's kind. The first test relies on
    // this: its rows must be judged by the session's kind, or the regular and changed-work
    // attendees would get the wrong remaining hours.
    void addAttendee(const QString& logId, const QString& name)
    {
        test::insertRow(
            QStringLiteral("worker_profiles"),
            {{"site_id", site.id}, {"worker_name", name}, {"education_log_id", logId}, {"edu_category", "hire"}});
    }

    // Sessions must be stored before this call, because the screen reads its month while opening.
    // The wait is an EXPECT since a function that returns a value cannot use ASSERT.
    EducationStatusScreen* open()
    {
        screen = std::make_unique<EducationStatusScreen>();
        screen->setStyleSheet(AppTheme::desktopTheme().styleSheet);
        screen->resize(1280, 800);
        screen->show();
        EXPECT_TRUE(waitUntil([this] { return !screen->isLoading(); }));
        return screen.get();
    }

    QString labelText(const char* name) const
    {
        auto* label = screen->findChild<QLabel*>(QLatin1String(name));
        return label ? label->text() : QStringLiteral("<none>");
    }

    // "Today" is in March 2025 (a second passes at every reading).
    test::SampleSites sample{QDateTime(QDate(2025, 3, 20), QTime(9, 0))};
    // A reference into sample, so it must stay declared after it.
    test::EmbeddedBackend& backend = sample.backend;
    test::SiteRef site;
    test::TempDir dir;
    test::ScopedFakeSystemServices fake;
    std::unique_ptr<EducationStatusScreen> screen;
};

// Five rows come from five March sessions: one worker attends both hire sessions and gets a single
// row, the regular session gives two, the changed-work session one, and the special session
// without attendees still gets one. The April session adds none.
TEST_F(EducationStatusScreenTest, AMonthShowsItsRowsAndSavesThePdf)
{
    const QString hire1 = addLog("2025-03-03", "hire", "09:00 ~ 12:00", "보호구 착용");
    const QString hire2 = addLog("2025-03-10", "hire", "13:00 ~ 18:00", "장비 점검");
    const QString regular = addLog("2025-03-12", "regular_worker", "09:00 ~ 17:00", "정기 안전교육");
    const QString vague = addLog("2025-03-14", "change", "오후", "작업 변경");
    addLog("2025-03-15", "special", "09:00 ~ 13:00", "");
    addLog("2025-04-01", "hire", "09:00 ~ 12:00", "다음 달");
    for (const QString& id : {hire1, hire2})
        addAttendee(id, QStringLiteral("김철수"));
    addAttendee(regular, QStringLiteral("박영희"));
    addAttendee(regular, QStringLiteral("이민수"));
    addAttendee(vague, QStringLiteral("최준호"));

    EducationStatusScreen* page = open();
    ASSERT_EQ(page->rows().size(), 5);
    EXPECT_EQ(labelText("monthLabel"), QStringLiteral("2025년 3월"));
    EXPECT_EQ(labelText("siteName"), QStringLiteral("한빛 현장"));
    const QList<QLabel*> remaining = page->findChildren<QLabel*>(QStringLiteral("remainingCell"));
    ASSERT_EQ(remaining.size(), 5);
    QStringList standings;
    for (QLabel* cell : remaining)
        standings << cell->text() + QLatin1Char(':') + cell->property("standing").toString();
    // The hire worker's 3 and 5 hours add up to 8, which is enough. The special session's 4 hours
    // leave 12 owed. The session timed only as "오후" counts as 0 hours, so its full 2 stay owed,
    // and it is also the first row checked below.
    EXPECT_EQ(standings,
              (QStringList{QStringLiteral("2시간:owed"), QStringLiteral("4시간:owed"), QStringLiteral("4시간:owed"),
                           QStringLiteral("충족:met"), QStringLiteral("12시간:owed")}));
    EXPECT_TRUE(page->findChild<QLabel*>(QStringLiteral("unknownTimeNote"))->isVisibleTo(page));
    EXPECT_EQ(page->findChildren<QLabel*>(QStringLiteral("completedCell")).first()->text(),
              QStringLiteral("0\n(시간 미상)"));
    QPushButton* download = page->findChild<QPushButton*>(QStringLiteral("downloadPdf"));
    EXPECT_TRUE(download->isEnabled());
    EXPECT_TRUE(page->findChild<QPushButton*>(QStringLiteral("previewPdf"))->isEnabled());
    test::saveShot(page, QStringLiteral("edu_status_month.png"));

    bool done = false;
    // Connected before the click, so the signal cannot be missed however soon the output ends.
    QObject::connect(page, &EducationStatusScreen::outputFinished, [&] { done = true; });
    download->click();
    // Checked before the event loop runs again: the screen must be busy as soon as the click
    // returns.
    EXPECT_TRUE(page->isBusy());
    EXPECT_FALSE(page->findChild<QToolButton*>(QStringLiteral("previousMonth"))->isEnabled())
        << "no month change while busy";
    ASSERT_TRUE(waitUntil([&] { return done; }));
    const QString path = QDir(dir.path()).filePath(QStringLiteral("2025-03 교육현황.pdf"));
    EXPECT_EQ(Toast::current(page)->text(), QStringLiteral("저장됨: ") + path);
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_FALSE(page->isBusy());
}

// A Downloads folder that cannot be written: the toast says so in Korean, without the
// system's English or the path.
TEST_F(EducationStatusScreenTest, AFailedSaveReadsAsAKoreanSentence)
{
    // One session is needed, since the download button is disabled for a month without rows.
    addAttendee(addLog("2025-03-03", "hire", "09:00 ~ 12:00", "보호구 착용"), QStringLiteral("김철수"));
    QFile blocker(QDir(dir.path()).filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    fake->downloads = blocker.fileName(); // a file where the folder should be
    EducationStatusScreen* page = open();
    bool done = false;
    QObject::connect(page, &EducationStatusScreen::outputFinished, [&] { done = true; });
    page->findChild<QPushButton*>(QStringLiteral("downloadPdf"))->click();
    ASSERT_TRUE(waitUntil([&] { return done; }));
    const QString text = Toast::current(page)->text();
    EXPECT_TRUE(text.startsWith(QStringLiteral("PDF 저장 실패: "))) << text.toStdString();
    // The prefix itself holds the Latin letters "PDF", so the search skips its first 10
    // characters, up to and including the colon. After that a Latin letter would mean system text,
    // and a slash would mean a path.
    EXPECT_FALSE(text.mid(10).contains(QRegularExpression(QStringLiteral("[A-Za-z/]")))) << text.toStdString();
}

// Only February has a session, so March opens empty and one step back finds a row. That session
// has no attendee, so its row carries the placeholder name and takes the company from the session.
TEST_F(EducationStatusScreenTest, AnEmptyMonthOffersNoPdf)
{
    addLog("2025-02-10", "hire", "09:00 ~ 12:00", "지난 달");
    EducationStatusScreen* page = open();
    EXPECT_TRUE(page->rows().isEmpty());
    EXPECT_EQ(labelText("eduStatusEmpty"), QStringLiteral("2025년 3월 교육 실시 내역이 없습니다."));
    EXPECT_FALSE(page->findChild<QPushButton*>(QStringLiteral("downloadPdf"))->isEnabled());
    EXPECT_FALSE(page->findChild<QPushButton*>(QStringLiteral("previewPdf"))->isEnabled());

    page->findChild<QToolButton*>(QStringLiteral("previousMonth"))->click();
    ASSERT_TRUE(waitUntil([&] { return !page->isLoading(); }));
    EXPECT_EQ(labelText("monthLabel"), QStringLiteral("2025년 2월"));
    EXPECT_EQ(page->rows().size(), 1);
    EXPECT_EQ(page->rows().first().name, QStringLiteral("(미배정)"));
    EXPECT_EQ(page->rows().first().company, QStringLiteral("갑건설"));
}

// March's answer, held back until April was chosen, never replaces April's rows.
TEST_F(EducationStatusScreenTest, AnAnswerForAnEarlierMonthIsDropped)
{
    addLog("2025-03-03", "hire", "09:00 ~ 12:00", "3월 교육");
    addLog("2025-04-03", "hire", "09:00 ~ 12:00", "4월 교육");
    // Locked before the screen exists, so the first read is sure to stop at it. The handler must
    // run on another thread than the test, which goes on while that read waits.
    std::mutex gate;
    gate.lock();
    std::atomic<bool> arrived{false};
    backend.intercept([&](const HttpRequest& r) -> std::optional<HttpResponse> {
        // exchange() returns false only for the first read of the table, so March's is held and
        // April's passes. The flag is set before the lock is tried, which lets the test see that
        // March's request has arrived.
        if (test::isTableRequest(r, QStringLiteral("education_logs")) && !arrived.exchange(true)) {
            std::lock_guard wait(gate); // the first (March) read waits for the test
        }
        return std::nullopt;
    });
    screen = std::make_unique<EducationStatusScreen>();
    screen->show();
    ASSERT_TRUE(waitUntil([&] { return arrived.load(); }));
    screen->nextMonth();
    ASSERT_TRUE(waitUntil([&] { return !screen->isLoading(); }));
    EXPECT_EQ(screen->rows().first().contents, QStringLiteral("4월 교육"));
    // Releases March's answer only after April's rows are on screen; settle() then gives it time
    // to arrive before the month and rows are checked again.
    gate.unlock();
    test::settle();
    // The handler refers to the local gate and flag, so it is removed before they go out of scope.
    backend.intercept({});
    EXPECT_EQ(screen->month(), QDate(2025, 4, 1));
    ASSERT_EQ(screen->rows().size(), 1);
    EXPECT_EQ(screen->rows().first().contents, QStringLiteral("4월 교육"));
}

} // namespace
} // namespace veltaro
