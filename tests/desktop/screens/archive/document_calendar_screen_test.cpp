/*
 * Checks the archive's month calendar, first through its pure helpers and then on a real screen
 * that talks to an embedded backend. The fixture fixes today at 10 March 2025, signs in an
 * administrator and saves a site. The screen tests put their documents into the archive before
 * they open the screen, because the month is read while it loads. They then drive it through its
 * own calls and named child widgets, and read the results from selection, panel, toast and files
 * on disk. Work that runs in the background is awaited before its results are checked. The last
 * test ties the theme's colours to those the document type gives.
 */
#include <gtest/gtest.h>

#include "desktop/screens/archive/archive_test_names.h"
#include "desktop/screens/archive/document_calendar_screen.h"
#include "models/archive/calendar_doc.h"
#include "services/archive/archive_entry.h"
#include "services/archive/document_archive_service.h"
#include "support/embedded_backend.h"
#include "support/fake_system_services.h"
#include "support/photo_test_files.h"
#include "support/pinned_clock.h"
#include "support/shown_text.h"
#include "support/site_ref.h"
#include "support/stored_rows.h"
#include "support/temp_dir.h"
#include "support/wait.h"
#include "theme/app_theme.h"
#include "theme/theme_roles.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>

namespace veltaro {
namespace {

using test::toastText;

// Builds a document in memory, so the file name checks need neither backend nor screen. An empty
// url becomes nullopt, the form in which a document has no PDF. The calls below leave the url at
// its default.
CalendarDoc doc(const QString& label, const QString& title, const QDate& day, const QString& url = "http://x/a.pdf")
{
    return CalendarDoc{.docType = "tbm",
                       .docLabel = label,
                       .docDate = QDateTime(day, QTime(0, 0)),
                       .title = title,
                       .pdfUrl = url.isEmpty() ? std::nullopt : std::optional(url)};
}

TEST(DocumentCalendarHelpers, GridRowsNamesAndHeadings)
{
    // Weeks start on Sunday, so 1 February 2026 needs no blank cells before it and 28 days fill
    // exactly 4 rows of 7. A month starting on a Saturday has 6 blanks first: 6 + 31 = 37 cells,
    // more than the 35 that 5 rows hold, hence 6. March 2025 is the same case.
    EXPECT_EQ(DocumentCalendarScreen::gridRows(QDate(2026, 2, 1)), 4) << "starts on a Sunday, 28 days";
    EXPECT_EQ(DocumentCalendarScreen::gridRows(QDate(2026, 8, 1)), 6) << "starts on a Saturday, 31 days";
    EXPECT_EQ(DocumentCalendarScreen::gridRows(QDate(2025, 3, 1)), 6);
    // The name is date, label and title joined by underscores. Slash, blank and brackets drop out
    // of the title, so "A/B 구간 (1)" becomes "AB구간1". Different titles can therefore end up with
    // one name, which the download has to cope with.
    EXPECT_EQ(DocumentCalendarScreen::fileNameFor(doc(kTbm, QStringLiteral("A/B 구간 (1)"), QDate(2025, 3, 7))),
              QStringLiteral("2025-03-07_TBM일지_AB구간1.pdf"));
    // Dots and slash vanish from the label, so "../x" leaves no path part behind. None of the
    // characters of this title survive, and the name then ends in a bare underscore instead of
    // failing.
    EXPECT_EQ(DocumentCalendarScreen::fileNameFor(doc(QStringLiteral("../x"), QStringLiteral("é…"), QDate(2025, 3, 7))),
              QStringLiteral("2025-03-07_x_.pdf"));
    EXPECT_EQ(DocumentCalendarScreen::dayHeading(QDate(2025, 3, 7)), QStringLiteral("3월 7일 (금)"));
}

// Each test gets its own backend, fake system dialogs, temporary folder and site. The screen is
// not a member, since the documents have to be archived before it opens.
struct CalendarScreen : ::testing::Test {
    test::EmbeddedBackend backend;
    test::ScopedFakeSystemServices system;
    test::TempDir folder;
    test::SiteRef site;

    CalendarScreen()
    {
        // Makes March 2025 the current month. The tests look for cells in that month without
        // navigating to it, so moving this date means moving their documents too.
        test::pinClock(QDateTime(QDate(2025, 3, 10), QTime(9, 0)));
        backend.signInAsNewUser("admin@veltaro.test", QStringLiteral("관리자"), "admin");
        site = test::saveSite(QStringLiteral("현장A"));
    }
    // The pinned clock is shared beyond this fixture, so it has to be released or later tests
    // would run at the same fixed time.
    ~CalendarScreen() override { test::unpinClock(); }

    // Stores one document under the fixture's site. A failed ASSERT leaves just this helper, and
    // the calling test carries on.
    void archive(const QString& type, const QString& id, const QString& title, const QDate& day)
    {
        // The source id is part of the bytes, so documents with the same title and day still
        // differ in content: t1 holds "%PDF-1.4 t1" and t2 holds "%PDF-1.4 t2". The download test
        // relies on that to tell the two files apart.
        ASSERT_TRUE(DocumentArchiveService::upsert({.docType = type,
                                                    .siteId = site.id,
                                                    .siteName = site.name,
                                                    .sourceDocId = id,
                                                    .title = title,
                                                    .workDate = day},
                                                   "%PDF-1.4 " + id.toUtf8()));
    }

    // Returns once the first load has ended, so callers can look up cells at once. The check is an
    // EXPECT because ASSERT needs a function that returns void.
    std::unique_ptr<DocumentCalendarScreen> open()
    {
        auto screen = std::make_unique<DocumentCalendarScreen>();
        screen->setStyleSheet(AppTheme::desktopTheme().styleSheet);
        screen->resize(1200, 800);
        screen->show();
        EXPECT_TRUE(test::waitUntil([&] { return !screen->isLoading(); }));
        return screen;
    }

    // Finds a cell by its date property, not by its position in the grid, which shifts with the
    // weekday the month starts on. Returns null when no cell carries that day.
    static QWidget* cellOf(QWidget* screen, const QDate& day)
    {
        for (QWidget* cell : screen->findChildren<QWidget*>("dayCell"))
            if (cell->property("day").toDate() == day)
                return cell;
        return nullptr;
    }
};

TEST_F(CalendarScreen, ADayShowsTwoChipsAndTheRestAsACount)
{
    // Five documents on one day: two are drawn as chips and the label counts the remainder, 5 - 2
    // = 3.
    for (int i = 0; i < 5; ++i)
        archive(kTbm, "t" + QString::number(i), "작업 " + QString::number(i), QDate(2025, 3, 7));
    archive(QStringLiteral("안전업무일지"), "w1", QStringLiteral("업무"), QDate(2025, 3, 3));
    auto screen = open();
    QWidget* busy = cellOf(screen.get(), QDate(2025, 3, 7));
    ASSERT_TRUE(busy);
    EXPECT_EQ(busy->findChildren<QLabel*>("docChip").size(), 2);
    EXPECT_EQ(busy->findChild<QLabel*>("moreDocs")->text(), QStringLiteral("외 3건"));
    // The clock is pinned to the 10th, so that is the cell expected to carry the special number
    // for today.
    EXPECT_TRUE(cellOf(screen.get(), QDate(2025, 3, 10))->findChild<QLabel*>("todayNumber"));

    screen->selectDay(QDate(2025, 3, 7));
    // The panel counts all five documents of the day, including the three that the cell folds into
    // its count.
    EXPECT_EQ(screen->findChild<QLabel*>("panelHeading")->text(), QStringLiteral("3월 7일 (금)  5건"));
    test::saveShot(screen.get(), "calendar_month.png");
}

TEST_F(CalendarScreen, SearchCoversTheMonthAndTypingOrTappingClearsTheSelection)
{
    // Three documents for one search: the first can match by its type but not by its title, the
    // second has the word in its title, and the third has it in neither. A hit count of 2 shows
    // that both fields are searched.
    archive(kTbm, "t1", QStringLiteral("아침 회의"), QDate(2025, 3, 3));
    archive(QStringLiteral("사진대지"), "p1", QStringLiteral("tbm 사진"), QDate(2025, 3, 20));
    archive(QStringLiteral("교육일지"), "e1", QStringLiteral("교육"), QDate(2025, 3, 20));
    auto screen = open();
    screen->selectDay(QDate(2025, 3, 20));
    // Selects both documents of the 20th.
    screen->toggleAllInPanel();
    EXPECT_EQ(screen->selection().size(), 2);
    // Going to today moves the selected day to the 10th, yet the two documents picked on the 20th
    // stay selected. That differs from the search and the day tap further down, which clear the
    // selection.
    screen->goToday();
    ASSERT_TRUE(test::waitUntil([&] { return !screen->isLoading(); }));
    EXPECT_EQ(screen->selection().size(), 2) << "\"오늘\" keeps the selection";
    EXPECT_EQ(screen->selectedDay(), QDate(2025, 3, 10));

    // The mixed case shows that the search ignores case. No wait follows, so the hits have to be
    // there as soon as the text is set. They span the 3rd and the 20th although the 10th is the
    // selected day.
    screen->findChild<QLineEdit*>("calendarSearch")->setText("TbM");
    EXPECT_TRUE(screen->selection().isEmpty());
    const QList<CalendarDoc> found = screen->panelDocs();
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found.first().dayKey(), "2025-03-20") << "newest day first";
    EXPECT_EQ(screen->findChildren<QLabel*>("tileDate").size(), 2);
    EXPECT_EQ(screen->findChild<QLabel*>("panelHeading")->text(), QStringLiteral("'TbM' 검색  2건"));
    test::saveShot(screen.get(), "calendar_search.png");

    // Selects the two hits again, so that the empty selection after the day tap is a real change.
    // The tap also ends the search by emptying its field.
    screen->toggleAllInPanel();
    screen->selectDay(QDate(2025, 3, 3));
    EXPECT_TRUE(screen->selection().isEmpty());
    EXPECT_TRUE(screen->findChild<QLineEdit*>("calendarSearch")->text().isEmpty());
}

TEST_F(CalendarScreen, DownloadsKeepEveryDocumentAndSkipThoseWithoutAPdf)
{
    // Same type, title and day, so both documents map to the same file name.
    archive(kTbm, "t1", QStringLiteral("A/B 구간 (1)"), QDate(2025, 3, 7));
    archive(kTbm, "t2", QStringLiteral("A/B 구간 (1)"), QDate(2025, 3, 7));
    archive(kTbm, "t3", QStringLiteral("없는 PDF"), QDate(2025, 3, 7));
    // Blanks the link in the stored row after archiving and before the screen loads. An empty link
    // counts as no PDF, so t3 gets a label where the others get a tick box.
    test::updateRows("document_archive", "source_doc_id", "t3", QJsonObject{{"pdf_url", ""}});
    auto screen = open();
    screen->selectDay(QDate(2025, 3, 7));
    EXPECT_EQ(screen->findChildren<QCheckBox*>("docTick").size(), 2);
    EXPECT_EQ(screen->findChildren<QLabel*>("noPdf").size(), 1);
    screen->toggleAllInPanel();
    EXPECT_EQ(screen->selection().size(), 2) << "the document without a PDF is left out";

    system->folderToChoose = folder.path();
    // Shared by the three awaited actions below. It has to go back to false before each of them,
    // or the wait would end at once on the signal of the previous one.
    bool finished = false;
    QObject::connect(screen.get(), &DocumentCalendarScreen::actionFinished, [&] { finished = true; });
    screen->downloadSelected();
    ASSERT_TRUE(test::waitUntil([&] { return finished; }));
    EXPECT_EQ(toastText(screen.get()), QStringLiteral("다운로드 완료: 2건\n저장 위치: ") + folder.path());
    const QString name = QStringLiteral("2025-03-07_TBM일지_AB구간1");
    // The second document with the same name gets " (2)" before the extension instead of
    // overwriting the first.
    QFile first(QDir(folder.path()).filePath(name + ".pdf"));
    QFile second(QDir(folder.path()).filePath(name + " (2).pdf"));
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    ASSERT_TRUE(second.open(QIODevice::ReadOnly));
    EXPECT_NE(first.readAll(), second.readAll()) << "both documents are kept";

    // A 404 counts as failed.
    test::removeObjects("documents", {DocumentArchiveService::storageKey(site.id, kTbm, "t1")});
    finished = false;
    // The selection outlives the first download: both documents are tried again, and t1, whose
    // stored object is gone, makes it 1 saved and 1 failed.
    screen->downloadSelected();
    ASSERT_TRUE(test::waitUntil([&] { return finished; }));
    EXPECT_EQ(toastText(screen.get()), QStringLiteral("다운로드 완료: 1건 / 실패 1건\n저장 위치: ") + folder.path());

    // Finds a panel document by whether it has a PDF and, if so, by a part of its link. The link
    // is read only when a PDF is wanted, because pdfUrl may be empty otherwise. With no match it
    // returns a blank document.
    const auto find = [&](bool withPdf, const QString& urlPart) {
        for (const CalendarDoc& d : screen->panelDocs())
            if (d.hasPdf() == withPdf && (!withPdf || d.pdfUrl->contains(urlPart)))
                return d;
        return CalendarDoc{};
    };
    finished = false;
    // The link of t1 is still in its row but the object behind it was removed above, so the
    // preview fails with the server's status.
    screen->preview(find(true, "/t1.pdf"));
    ASSERT_TRUE(test::waitUntil([&] { return finished; }));
    EXPECT_EQ(toastText(screen.get()), QStringLiteral("미리보기 실패: HTTP 404"));
    EXPECT_FALSE(screen->isBusy());
    // Without a PDF there is nothing to fetch, and the message is expected as soon as the call
    // returns.
    screen->preview(find(false, {}));
    EXPECT_EQ(toastText(screen.get()), QStringLiteral("이 서류는 저장된 PDF가 없습니다."));
}

// The sheet carries one hue per document type; it must stay the one the document itself names.
TEST(CalendarDocHues, ChipsAndTileNamesCarryTheHueOfTheirType)
{
    // Pairs the stored type with the kind name the style sheet selects on. "edu" has no hue of its
    // own here and goes under "other".
    const QList<QPair<QString, QString>> kinds{
        {"tbm", "tbm"},   {"ra_meeting", "raMeeting"}, {"safety_work", "safetyWork"}, {"heat_index", "heatIndex"},
        {"edu", "other"},
    };
    for (const auto& [type, kind] : kinds) {
        const QColor hue = CalendarDoc::fromMap({{"doc_type", type}, {"doc_date", "2025-03-07"}}).color();
        for (const char* role : {"calendarDocChip", "calendarTypeName"}) {
            QLabel label(QStringLiteral("TBM"));
            setRole(&label, role);
            label.setProperty("docKind", kind);
            // Qt applies style sheet rules when a widget is polished, which normally waits until
            // it is shown. Role and kind must be set before this, as the rules match on them, and
            // the colour can be read from the palette only after it.
            label.ensurePolished();
            EXPECT_EQ(label.palette().color(label.foregroundRole()), hue) << type.toStdString() << " " << role;
        }
    }
}

} // namespace
} // namespace veltaro
