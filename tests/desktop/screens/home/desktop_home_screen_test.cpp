/*
 * Tests the desktop home page against an embedded backend with a fixed clock. The administrator's
 * overview shows count cards and shortcuts, and the site manager gets a dashboard drawn on a
 * scaled canvas. The first two tests check the cards without a backend. The others share a fixture
 * that stores sites, opens the screen in a host window and waits for its reads to arrive through
 * the event loop. Rows and the signed-in user have to be in place before the screen is opened,
 * because the page takes its role and starts its reads then. What HomeStart keeps from a sign-in
 * outlasts a window, so the tests that use it forget it at their end.
 */
#include "desktop/desktop_router.h"
#include "desktop/desktop_routes.h"
#include "desktop/pending_page.h"
#include "desktop/screens/home/desktop_home_screen.h"
#include "desktop/screens/home/site_manager_home.h"
#include "services/home/home_memo_service.h"
#include "services/home/home_start.h"
#include "services/sites/site_scope.h"
#include "support/mouse_events.h"
#include "support/photo_test_files.h"
#include "support/request_waves.h"
#include "support/sample_sites.h"
#include "support/stored_rows.h"
#include "support/wait.h"
#include "widgets/elided_label.h"
#include "widgets/toast.h"

#include "theme/app_colors.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QDir>
#include <QGraphicsView>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

using namespace veltaro;

namespace {
// Drops the callback it is given, so no tick can run the jobs. A job call that a test counts
// therefore comes from the screen's own start.
class NoTimer final : public RepeatingTimer {
public:
    void start(int, std::function<void()>) override {}
    void stop() override {}
};

// Counts the runs. The counter is atomic so that the test can poll it whichever thread the job
// runs on.
class CountingGenerator final : public AutoLogJob {
public:
    void generateDue() override { ++calls; }
    std::atomic<int> calls{0};
};

// Answers "carried over" whatever sites it is asked about, which gives the administrator's test a
// fixed outcome whose toast text it can compare.
class FixedFill final : public AutoAttendanceJob {
public:
    AutoAttendanceOutcome runIfDue(const QStringList&) override { return {AutoAttendanceMode::carriedOver, 0}; }
};

// Member order matters: sample is built first because backend and site come from it, and host is
// declared last so that the window and its screen are destroyed while the backend still exists.
class HomeScreenTest : public ::testing::Test {
protected:
    // Runs after the member initialisers, so this is the second site; the one in `site` was added
    // first.
    void SetUp() override { sample.addSite("두번째 현장"); }
    // The host owns the screen, so the returned pointer is good until the next open() or the end
    // of the test. A second call replaces the host and deletes the earlier screen with it. Without
    // arguments both jobs are null.
    DesktopHomeScreen* open(std::shared_ptr<AutoLogJob> generator = nullptr,
                            std::shared_ptr<AutoAttendanceJob> fill = nullptr)
    {
        host = std::make_unique<QWidget>();
        host->resize(1192, 860);
        // The site list is a function and not a fixed value: it reads `site` when the screen asks
        // for it.
        auto* screen =
            new DesktopHomeScreen({std::move(generator), std::move(fill), [this] { return QStringList{site}; }},
                                  std::make_unique<NoTimer>(), host.get());
        // The host has no layout, so the screen is given its size by hand, and before show() so
        // that the first frame already has it.
        screen->resize(host->size());
        host->show();
        return screen;
    }
    static void insert(const char* table, const QJsonObject& row) { test::insertRow(table, row); }

    // Fixes "today" at Thursday 5 March 2026; the dates of the memos, plans and permits below are
    // chosen around that day.
    test::SampleSites sample{QDateTime(QDate(2026, 3, 5), QTime(18, 0)), QStringLiteral("박관리")};
    test::EmbeddedBackend& backend = sample.backend;
    QString site = sample.addSite("한빛 아파트 신축공사").id;
    std::unique_ptr<QWidget> host;
};
} // namespace

TEST(HomeStatTest, ValuesOfCountsAndTheirLook)
{
    EXPECT_EQ(statValueText(12), "12");
    // A missing count becomes "…", while zero is a real count and keeps its digit.
    EXPECT_EQ(statValueText(std::nullopt), "…");
    // Three counts go in and four entries come out: the last one is the fixed word "정상", which
    // depends on none of them.
    const QList<HomeStat> stats = homeStats({3, std::nullopt, 0});
    ASSERT_EQ(stats.size(), 4);
    EXPECT_EQ(stats[3].value, "정상");

    // What the card shows: size and colour as drawn under the program's style sheet.
    const auto look = [](const HomeStat& stat) {
        StatCard card(stat);
        QLabel* value = card.valueLabel();
        // Style sheet rules reach a widget when it is polished, normally at its first show. This
        // card is not shown, so without the call the font and colour read below could be the
        // unstyled ones.
        value->ensurePolished();
        return std::pair{value->font().pixelSize(), value->palette().color(value->foregroundRole())};
    };
    EXPECT_EQ(look(stats[1]), std::pair(16, AppColors::hint)) << "a failed count shows small and pale";
    // The third count is 0 and still gets the large look, so the small one is tied to a missing
    // value and not to a falsy one.
    EXPECT_EQ(look(stats[2]), std::pair(26, AppColors::text));
    EXPECT_EQ(look(stats[3]), std::pair(16, AppColors::primary));
}

// A card draws its own white face with rounded corners, its icon and its name; a name
// longer than the card ends before the card's padding, and the value stays a label.
TEST(HomeStatTest, ACardDrawsItsFaceAndKeepsALongNameInside)
{
    StatCard card({QStringLiteral("아주 긴 통계 이름이 카드의 폭을 넘어가는 경우"), QStringLiteral("7"),
                   QStringLiteral("group")});
    card.resize(card.sizeHint());
    QImage face(card.size(), QImage::Format_ARGB32_Premultiplied);
    // Pixels that the card doesn't paint keep alpha 0, which is how the corner check below tells
    // them from the white face.
    face.fill(Qt::transparent);
    // DrawChildren without DrawWindowBackground: the widget's default background would otherwise
    // fill the whole rectangle, corners included.
    card.render(&face, {}, {}, QWidget::DrawChildren);
    EXPECT_EQ(face.pixelColor(0, 0).alpha(), 0) << "rounded corners";
    EXPECT_EQ(face.pixelColor(face.width() / 2, face.height() - 8), QColor(Qt::white));
    // Looks for one fully opaque pixel that isn't white. Half-transparent pixels, such as those
    // that smooth the corners, don't count as ink. QRect's bottom() and right() are the last row
    // and column inside, hence the <=.
    const auto inked = [&](const QRect& region) {
        for (int y = region.top(); y <= region.bottom(); ++y)
            for (int x = region.left(); x <= region.right(); ++x)
                if (face.pixelColor(x, y) != QColor(Qt::white) && face.pixelColor(x, y).alpha() == 255)
                    return true;
        return false;
    };
    EXPECT_TRUE(inked(QRect(20, 20, 20, 20))) << "the icon";
    // The name begins at x = 48: 20 of padding, 20 of icon and a gap of 8.
    EXPECT_TRUE(inked(QRect(48, 20, 80, 20))) << "the name";
    // The 19 rightmost columns lie inside the 20 pixel padding, and the 50 rows from the top take
    // in the whole line of the name.
    EXPECT_FALSE(inked(QRect(face.width() - 19, 0, 19, 50))) << "nothing in the right padding";
    EXPECT_EQ(card.valueLabel()->text(), QStringLiteral("7"));
    EXPECT_GE(card.valueLabel()->y(), 20 + 20 + 14) << "the value under the icon's row";
}

TEST_F(HomeScreenTest, AdministratorSeesCountsAndShortcutsAndTheJobsStart)
{
    // One live row and one with deleted_at set. The third card has to show 2, so the count doesn't
    // filter on deleted_at; the tests that store no rows here expect 0.
    insert("safety_work_logs", {{"site_id", site}, {"log_date", "2026-03-04"}});
    insert("safety_work_logs", {{"site_id", site}, {"log_date", "2026-03-05"}, {"deleted_at", "2026-03-05T10:00:00"}});
    auto generator = std::make_shared<CountingGenerator>();
    DesktopHomeScreen* screen = open(generator, std::make_shared<FixedFill>());
    EXPECT_EQ(screen->siteManagerHome(), nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return !screen->loading(); }));

    QStringList values;
    for (StatCard* card : screen->statCards())
        values << card->valueLabel()->text();
    EXPECT_EQ(values, QStringList({"2", "1", "2", "정상"})) << "deleted work logs are counted too";
    QStringList shortcuts;
    // Shortcuts are compared by accessible name, and comparing lists checks their order as well as
    // their presence.
    for (QWidget* card : screen->shortcutCards())
        shortcuts << card->accessibleName();
    EXPECT_EQ(shortcuts, QStringList({"ID/PW 생성", "현장 관리", "서류 작성", "QR코드", "QR저장", "공지", "자료실",
                                      "서류 조회", "시스템 모니터링"}));
    // The jobs' results are waited for separately, because the end of loading says only that the
    // counts have arrived.
    EXPECT_TRUE(test::waitUntil([&] { return generator->calls == 1; }));
    EXPECT_TRUE(test::waitUntil([&] { return Toast::current(host.get()) != nullptr; }));
    // The text comes from FixedFill's "carried over" outcome.
    EXPECT_EQ(Toast::current(host.get())->text(), "출역현황 전일 명단 반영");
    test::saveShot(host.get(), "home_administrator.png");
}

// The first frame is the overview itself: cards and shortcuts, the counts "…" until read.
TEST_F(HomeScreenTest, AdministratorsOverviewIsBuiltBeforeItsCountsArrive)
{
    DesktopHomeScreen* screen = open();
    // Reads the labels anew on each call, so the same lambda serves before and after the counts
    // arrive.
    const auto values = [&] {
        QStringList texts;
        for (StatCard* card : screen->statCards())
            texts << card->valueLabel()->text();
        return texts;
    };
    // No event loop has run since open() returned, so the counts can't have been delivered yet,
    // however fast the worker was.
    ASSERT_TRUE(screen->loading()) << "the counts are read on a worker and arrive through the event loop";
    EXPECT_EQ(values(), QStringList({"…", "…", "…", "정상"}));
    EXPECT_EQ(screen->shortcutCards().size(), 9);
    EXPECT_TRUE(screen->statCards().first()->isVisible());

    ASSERT_TRUE(test::waitUntil([&] { return !screen->loading(); }));
    EXPECT_EQ(values(), QStringList({"2", "1", "0", "정상"}));
    QLabel* count = screen->statCards().first()->valueLabel();
    // The look changes from the 16 pixels of "…" to the 26 of a count; polishing makes sure the
    // new style is applied before the font is read.
    count->ensurePolished();
    EXPECT_EQ(count->font().pixelSize(), 26) << "a count that arrives takes the count's look";
}

// Counts read beside the profile (a sign-in, or a remembered one at a start) are in the
// first frame: the home asks for none of its own.
TEST_F(HomeScreenTest, CountsReadWithTheProfileAreInTheFirstFrame)
{
    HomeStart::signIn(test::SampleSites::adminEmail, test::EmbeddedBackend::password);
    // Clears the record of the requests made by the sign-in, so that what is inspected below was
    // sent by the home page.
    backend.waves().reset();
    DesktopHomeScreen* screen = open();
    // Checked without waiting: the counts have to be there as soon as the screen is constructed.
    EXPECT_FALSE(screen->loading());
    QStringList values;
    for (StatCard* card : screen->statCards())
        values << card->valueLabel()->text();
    EXPECT_EQ(values, QStringList({"2", "1", "0", "정상"}));
    QLabel* count = screen->statCards().first()->valueLabel();
    count->ensurePolished();
    EXPECT_EQ(count->font().pixelSize(), 26);
    // Gives a late request time to go out; without it the loop below could pass simply by looking
    // too early.
    test::settle();
    // The check relies on counts being read with HEAD requests; other methods may appear in the
    // list.
    for (const test::WaveCountingTransport::Sent& sent : backend.waves().sent())
        EXPECT_NE(sent.method, "HEAD") << "a count read again: " << sent.path.toStdString();
    // Drops what the sign-in left behind, so that the next home opened reads for itself.
    HomeStart::forget();
}

// A count is taller than "…". The paint of the first frame may already wait in the event
// loop when the counts arrive: the cards are laid out again before it, not after.
TEST_F(HomeScreenTest, ArrivingCountsAreLaidOutBeforeTheNextPaint)
{
    DesktopHomeScreen* screen = open();
    ASSERT_TRUE(screen->loading());
    const auto heights = [&] {
        QList<int> cards;
        for (StatCard* card : screen->statCards())
            cards << card->height();
        return cards;
    };
    const QList<int> waiting = heights();
    QList<int> onArrival;
    // Sender and receiver live in one thread, so the lambda runs inside the emit and records the
    // heights at that very moment, before control goes back to the event loop.
    QObject::connect(screen, &DesktopHomeScreen::statsLoaded, screen, [&] { onArrival = heights(); });
    ASSERT_TRUE(test::waitUntil([&] { return !screen->loading(); }));
    test::settle();
    EXPECT_NE(heights().first(), waiting.first()) << "a count needs more room than \"…\"";
    // The heights at the signal are already the final ones. Had the layout been left to a later
    // event, onArrival would still equal `waiting`.
    EXPECT_EQ(onArrival, heights());
}

// Signed in through the login page, the dashboard arrives with the profile and is laid out
// before the page has its size: the canvas still grows to the page once it is shown.
TEST_F(HomeScreenTest, DashboardReadAtSignInFitsThePageItIsShownIn)
{
    // Only creates the account; the sign-in on the next line is what brings the profile and the
    // dashboard.
    backend.createUser("mgr@site", "김현장", "site_manager", site);
    HomeStart::signIn("mgr@site", test::EmbeddedBackend::password);

    DesktopHomeScreen* screen = open();
    SiteManagerHome* home = screen->siteManagerHome();
    ASSERT_NE(home, nullptr);
    EXPECT_FALSE(home->loading()) << "the dashboard came with the sign-in";
    // Lets the pending resize and layout events run, as the canvas gets its final scale from them.
    test::settle();
    const QSize area = home->findChild<QGraphicsView*>()->viewport()->size();
    // The smaller of the two ratios is the largest scale at which the whole canvas fits, so one
    // side touches the viewport and the other may leave room.
    const double fit = std::min(area.width() / double(SiteManagerHome::canvasWidth),
                                area.height() / double(SiteManagerHome::canvasHeight));
    EXPECT_NEAR(home->canvasScale(), fit, 0.001);
    EXPECT_GT(home->canvasScale(), 1.0);
    HomeStart::forget();
}

TEST_F(HomeScreenTest, SiteManagerSeesTheDashboardAndKeepsMemos)
{
    // The two third figures, 1500000 and 1200000, add up to the 2700000 expected below as used;
    // adding up all six would give 4200000.
    insert("safety_health_costs",
           {{"site_id", site},
            {"year_month", "2026-02"},
            {"appropriated_amount", 12000000},
            {"category_amounts", QJsonArray{QJsonArray{1000000, 500000, 1500000}, QJsonArray{0, 0, 1200000}}}});
    // The explicit QJsonValue keeps the nesting. Braces around a lone QJsonArray could be taken as
    // a copy of it, which would leave a flat list of two numbers.
    insert("environmental_costs", {{"site_id", site},
                                   {"year_month", "2026-02"},
                                   {"appropriated_amount", 4000000},
                                   {"leaf_amounts", QJsonArray{QJsonValue(QJsonArray{300000, 200000})}}});
    // The two periods are written differently, a range with a shortened end and a single dotted
    // day. Both include 5 March, and each has to give one row on the dashboard.
    insert("work_plan_logs",
           {{"site_id", site}, {"work_name", "지하 1층 터파기"}, {"work_period", "2026-03-01 ~ 03-20"}});
    insert("work_permit_logs", {{"site_id", site}, {"work_name", "용접 작업"}, {"work_period", "2026.03.05"}});
    backend.signInAsNewUser("mgr@site", "김현장", "site_manager", site);
    // Written after the sign-in, so they are stored as this manager's. One memo has no day, one is
    // for today, one for tomorrow and one for an earlier month.
    HomeMemoService::add("important", "안전점검 준비");
    HomeMemoService::add("daily", "레미콘 타설", QDate(2026, 3, 5));
    HomeMemoService::add("daily", "철근 반입", QDate(2026, 3, 6));
    HomeMemoService::add("daily", "2월 메모", QDate(2026, 2, 10));

    auto generator = std::make_shared<CountingGenerator>();
    DesktopHomeScreen* screen = open(generator);
    SiteManagerHome* home = screen->siteManagerHome();
    ASSERT_NE(home, nullptr);
    // The count cards belong to the administrator's overview, so a manager's screen has none.
    EXPECT_TRUE(screen->statCards().isEmpty());
    ASSERT_TRUE(test::waitUntil([&] { return !home->loading(); }));
    EXPECT_TRUE(test::waitUntil([&] { return generator->calls == 1; })) << "the jobs start for site managers too";
    EXPECT_DOUBLE_EQ(home->data().safetyHealth.used, 2700000);
    EXPECT_EQ(home->data().plans.size(), 1);
    EXPECT_EQ(home->data().permits.size(), 1);
    EXPECT_GT(home->canvasScale(), 1.0) << "the canvas grows to the page";

    // Blank input adds nothing and keeps the field's text.
    home->todayField()->setText("   ");
    home->addDaily(home->todayField(), home->todayDate());
    EXPECT_EQ(home->todayField()->text(), "   ");

    home->todayField()->setText(" 비계 점검 ");
    // Emitting the signal stands for pressing Enter in the field. The spaces around the text have
    // to be gone from the stored memo.
    emit home->todayField()->returnPressed();
    // The list grows from one to two when the write has come back, with the new memo last; index 1
    // is valid only after this wait.
    ASSERT_TRUE(test::waitUntil([&] { return home->data().memos.today.size() == 2; }));
    EXPECT_EQ(home->data().memos.today[1].content, "비계 점검");
    EXPECT_TRUE(home->todayField()->text().isEmpty());

    // Starring doesn't move the memo: it stays in today's column and appears among the important
    // ones too, which go from one to two.
    home->toggleFavorite(home->data().memos.today[0]);
    ASSERT_TRUE(test::waitUntil([&] { return home->data().memos.important.size() == 2; }));
    EXPECT_TRUE(home->data().memos.today[0].isFavorite);
    EXPECT_EQ(home->canvas()->findChildren<QToolButton*>("starOn").size(), 1);
    test::saveShot(host.get(), "home_site_manager.png");

    home->deleteMemo(home->data().memos.important[1].id); // the starred daily memo, removed from the card
    ASSERT_TRUE(test::waitUntil([&] { return home->data().memos.important.size() == 1; }));
    EXPECT_EQ(home->data().memos.today.size(), 1) << "it leaves its day column as well";
}

namespace {
// The row (a frame named homeRow) that holds a label with `text`.
QWidget* rowWithText(QWidget* canvas, const QString& text)
{
    // Matches part of a label's text, then climbs its parents up to the canvas. A matching label
    // outside any homeRow is passed over and the search goes on; null means that no row shows the
    // text.
    for (QLabel* label : canvas->findChildren<QLabel*>()) {
        if (!label->text().contains(text))
            continue;
        for (QWidget* w = label; w && w != canvas; w = w->parentWidget())
            if (w->objectName() == QStringLiteral("homeRow"))
                return w;
    }
    return nullptr;
}

// A click on the graphics view that holds the scaled canvas, as a person makes it.
void clickThroughCanvas(SiteManagerHome* home, QWidget* row)
{
    auto* view = home->findChild<QGraphicsView*>();
    ASSERT_TRUE(view);
    // The row's centre goes from row to canvas coordinates, which serve as scene coordinates, and
    // mapFromScene then applies the view's scale and offset. At scale 1.5 a point 100 from the
    // canvas's left edge lies 150 from it on screen.
    const QPoint inCanvas = row->mapTo(home->canvas(), row->rect().center());
    test::click(view->viewport(), view->mapFromScene(QPointF(inCanvas)));
}
} // namespace

TEST_F(HomeScreenTest, RowsOfTheScaledCanvasOpenWhatTheyShow)
{
    insert("work_plan_logs",
           {{"site_id", site}, {"work_name", "지하 1층 터파기"}, {"work_period", "2026-03-01 ~ 03-20"}});
    backend.signInAsNewUser("mgr@site", "김현장", "site_manager", site);
    HomeMemoService::add("daily", "2월 메모", QDate(2026, 2, 10));

    DesktopRouter router(desktopRoutes(), [] { return true; });
    QWidget* view = router.view();
    view->resize(1192, 860);
    view->show();
    router.go(QStringLiteral("/desktop"));
    SiteManagerHome* home = nullptr;
    // The page is looked up on each try because the router may not have built it yet, and the
    // month's row is awaited because rows follow the data.
    ASSERT_TRUE(test::waitUntil([&] {
        home = view->findChild<SiteManagerHome*>();
        return home && !home->loading() && rowWithText(home->canvas(), "월 메모모음");
    }));

    // The page may still rebuild its rows (a reload on becoming active): each try finds
    // the row again.
    QDialog* month = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        if (QWidget* row = rowWithText(home->canvas(), "2월 메모모음"))
            clickThroughCanvas(home, row);
        // The dialog is recognised by its title and has to be visible, so a closed one that still
        // exists doesn't count.
        for (QDialog* d : home->findChildren<QDialog*>())
            if (d->isVisible() && d->windowTitle() == QStringLiteral("2026년 2월 메모"))
                month = d;
        return month != nullptr;
    }));
    month->close();

    // The plan's editor is pushed over the home page (the address stays "/desktop").
    QWidget* homePage = router.currentPage();
    ASSERT_TRUE(test::waitUntil([&] {
        // Clicks only while the home page is still current, so a further try can't click again
        // after the editor has opened.
        if (QWidget* plan = rowWithText(home->canvas(), "지하 1층 터파기"); plan && router.currentPage() == homePage)
            clickThroughCanvas(home, plan);
        return router.currentPage() != homePage;
    }));
    QWidget* opened = router.currentPage();
    // Accepts either a PendingPage that carries the screen's name or the screen itself. endsWith
    // is used because className() includes the namespace.
    auto* pending = qobject_cast<PendingPage*>(opened);
    EXPECT_TRUE(pending ? pending->screen() == QStringLiteral("WorkPlanWrite")
                        : QString::fromLatin1(opened->metaObject()->className()).endsWith("WorkPlanWrite"))
        << opened->metaObject()->className();
}

TEST_F(HomeScreenTest, LongImportantMemosKeepTheirCloseButtonAndEndInAnEllipsis)
{
    backend.signInAsNewUser("mgr@site", "김현장", "site_manager", site);
    // 300 characters without a space can't be wrapped at a word, while the second memo has spaces
    // throughout; both have to be cut in the same way.
    HomeMemoService::add("important", QString(300, QChar(u'가')));
    HomeMemoService::add("important", QStringLiteral("콘크리트 타설 전 거푸집 동바리 점검 ").repeated(8));
    SiteManagerHome* home = open()->siteManagerHome();
    ASSERT_TRUE(test::waitUntil([&] { return !home->loading(); }));
    const QList<ElidedLabel*> memos = home->canvas()->findChildren<ElidedLabel*>("importantMemo");
    ASSERT_EQ(memos.size(), 2);
    for (ElidedLabel* memo : memos) {
        QWidget* row = memo->parentWidget();
        auto* close = row->findChild<QToolButton*>();
        ASSERT_TRUE(close);
        EXPECT_TRUE(row->isVisible()) << "the rows are shown once the page says it is loaded";
        EXPECT_LE(row->width(), row->parentWidget()->width()) << "and placed in their list";
        EXPECT_LE(close->geometry().right(), row->width()) << "the × stays on the card";
        EXPECT_GT(close->geometry().left(), memo->geometry().left());
        // The label's text holds the cut lines joined by line breaks, so the number of lines and
        // the closing "…" can be read from it directly.
        const QStringList lines = memo->text().split('\n');
        EXPECT_EQ(lines.size(), 2) << memo->text().toStdString();
        EXPECT_TRUE(lines.last().endsWith(QChar(0x2026))) << memo->text().toStdString();
        // Measured with the label's own font against its inner width, so a line that would run
        // past the edge is caught even though its text looks right.
        for (const QString& line : lines)
            EXPECT_LE(memo->fontMetrics().horizontalAdvance(line), memo->contentsRect().width());
    }
}

// A display name at its bound (10,000 characters, which every account may give itself) keeps
// the home page as wide as the window: the greeting and the manager's header cut it.
// A site name at its 60-character bound: the header line still ends with the day, the name
// is what gives way.
TEST_F(HomeScreenTest, ALongSiteNameLeavesTheHeaderItsDate)
{
    const QString longName = QStringLiteral(
        "한빛종합건설 부산광역시 해운대구 우동 초고층 주상복합 신축공사 제2공구 B현장 지하주차장 및 부대토목공사 구");
    const QString longSite = sample.addSite(longName).id;
    // The manager is given the long-named site and not the fixture's, so that its name is the one
    // in the header.
    backend.signInAsNewUser("mgr@long", "박현장", "site_manager", longSite);
    DesktopHomeScreen* screen = open();
    SiteManagerHome* home = screen->siteManagerHome();
    ASSERT_NE(home, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return !home->loading(); }));
    auto* header = home->canvas()->findChild<QLabel*>(QStringLiteral("siteManagerHeader"));
    ASSERT_NE(header, nullptr);
    EXPECT_TRUE(header->text().contains(QStringLiteral("2026-03-05(목)")));
    EXPECT_TRUE(header->text().contains(QStringLiteral("…")));
    // A label's size hint is the room its text needs, so a hint no wider than the label means that
    // the date at the end is drawn in full.
    EXPECT_LE(header->sizeHint().width(), header->width()) << "nothing is cut at the right edge";
}

TEST_F(HomeScreenTest, ADisplayNameAtItsBoundKeepsThePageInTheWindow)
{
    // 9993 characters with a marker at the very end: a label that holds the marker was given the
    // uncut name.
    const QString name = QString(9990, QChar(u'가')) + QStringLiteral("이름끝");
    for (const char* role : {"admin", "site_manager"}) {
        backend.signInAsNewUser(QStringLiteral("long-%1@site").arg(role), name, role, site);
        DesktopHomeScreen* screen = open();
        // An administrator has no site manager's home and waits for the counts alone; for a
        // manager the dashboard has to be loaded as well.
        ASSERT_TRUE(test::waitUntil([&] {
            return !screen->loading() && (!screen->siteManagerHome() || !screen->siteManagerHome()->loading());
        }));
        // Runs the layout events that the new texts have posted, so the size hints below are up to
        // date.
        QCoreApplication::processEvents();
        EXPECT_LE(screen->minimumSizeHint().width(), 1366) << role;
        for (QLabel* label : screen->findChildren<QLabel*>()) {
            EXPECT_FALSE(label->text().contains("이름끝")) << role;
            EXPECT_LE(label->minimumSizeHint().width(), 1366) << role << " " << label->text().left(40).toStdString();
        }
    }
}
