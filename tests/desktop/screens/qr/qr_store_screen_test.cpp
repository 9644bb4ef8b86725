/*
 * Runs the QR submission screen against a sample backend and reads back what it shows, prints and
 * stores. The screen tests store rows first and then call open(), which returns once the first
 * load has ended. Opening a row is a second asynchronous read: the list holds submissions without
 * their payload, and openRow() waits for the whole one. Signing in as another user or refusing
 * requests on the backend changes what later calls get, so the order of those steps matters. The
 * closing test checks, without a screen, how the long text view breaks text into pieces.
 */
#include "desktop/screens/qr/qr_store_screen.h"
#include "desktop/widgets/kit/sub_tab_bar.h"
#include "platform/embedded/embedded_project.h"
#include "platform/embedded/sqlite_db.h"
#include "platform/http/http_types.h"
#include "services/qr/qr_submission_pdf.h"
#include "support/dialogs.h"
#include "support/fake_print_service.h"
#include "support/fake_system_services.h"
#include "support/pdf_tools.h"
#include "support/photo_test_files.h"
#include "support/sample_sites.h"
#include "support/shown_text.h"
#include "support/site_ref.h"
#include "support/stored_rows.h"
#include "support/wait.h"
#include "theme/app_colors.h"
#include "theme/theme_roles.h"
#include "widgets/long_text_view.h"
#include "widgets/url_image.h"

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

namespace veltaro {
namespace {

using test::toastText;

// Members are built in the order written and destroyed in reverse, so the fake printer and system
// services are gone before the sample backend. A screen is a local of its test and therefore ends
// before all three.
class QrStoreScreenTest : public ::testing::Test {
protected:
    // The screen opens on the month of this date, March 2025, so rows stored with a March date are
    // listed without changing the month.
    test::SampleSites sample{QDateTime(QDate(2025, 3, 20), QTime(9, 0))};
    test::ScopedFakePrintService printer;
    test::ScopedFakeSystemServices system;

    // Stores one submission and returns what insertRow gives back, which the tests use as its id.
    // The defaults make a common checklist of 7 March 2025 without a payload, so a test names just
    // the fields it cares about.
    QString submit(const test::SiteRef& site, const QJsonObject& values)
    {
        QJsonObject row{{"site_id", site.id},      {"qr_type", "common"},
                        {"form_key", "scaffold"},  {"form_title", "비계 및 작업발판 점검표"},
                        {"writer_name", "김근로"}, {"created_at", "2025-03-07T01:00:00Z"}};
        // Inserting an existing key replaces its value, which is how a test overrides a default. A
        // QJsonValue::Null replaces it too, so the row is sent with a null and not with the
        // default name.
        for (auto it = values.begin(); it != values.end(); ++it)
            row.insert(it.key(), it.value());
        return test::insertRow("qr_submissions", row);
    }
    // The waits use EXPECT because a fatal ASSERT cannot be used in a function that returns a
    // value. After a timeout the test goes on, so the tests assert the list's size before they
    // rely on its rows.
    std::unique_ptr<QrStoreScreen> open()
    {
        auto screen = std::make_unique<QrStoreScreen>();
        screen->resize(1000, 720);
        // Visibility checks depend on this: isVisible() is false for a child as long as its window
        // is not shown.
        screen->show();
        EXPECT_TRUE(test::waitUntil([&] { return !screen->isLoading(); }));
        EXPECT_TRUE(test::waitUntilLaidOut(screen.get())); // the rows' titles are fitted to their width
        return screen;
    }
    // Opens a row and waits until the submission is read whole.
    static void openRow(QrStoreScreen& screen, int index)
    {
        screen.openRow(index);
        // Both halves are needed: an open that ended without a submission would satisfy the first
        // one alone.
        EXPECT_TRUE(test::waitUntil([&] { return !screen.isOpening() && screen.openSubmission(); }));
    }
    // Reads the display text of a column from the model, top to bottom, so rows that are not
    // scrolled into view count as well.
    static QStringList column(QAbstractItemModel* model, int c)
    {
        QStringList out;
        for (int r = 0; r < model->rowCount(); ++r)
            out << model->index(r, c).data().toString();
        return out;
    }
    // Collects the labels below root at any depth, leaving out those hidden inside it.
    // isVisibleTo(root) ignores whether root itself is on screen.
    static QStringList labelTexts(QWidget* root)
    {
        QStringList texts;
        for (QLabel* label : root->findChildren<QLabel*>())
            if (label->isVisibleTo(root))
                texts << label->text();
        return texts;
    }
};

TEST_F(QrStoreScreenTest, WithoutASiteNothingIsAsked)
{
    auto screen = open();
    EXPECT_EQ(screen->siteLabel()->text(), "(현장 미선택)");
    EXPECT_TRUE(screen->emptyLabel()->isVisible());
    EXPECT_EQ(screen->emptyLabel()->text(), "2025년 3월 제출물이 없습니다.");
    // The empty label would look the same after a query without results, so the recorded requests
    // are searched for one to the submissions table.
    for (const HttpRequest& r : sample.backend.requests())
        EXPECT_FALSE(test::isTableRequest(r, "qr_submissions"));
}

// Four rows are stored and two are listed at first: the attach row belongs to the second tab and
// the January row to another month. The steps build on each other, from the list through both
// kinds of detail to the tabs and months.
TEST_F(QrStoreScreenTest, ListDetailsAndMonths)
{
    const test::SiteRef site = test::SampleSites::addSite("한빛 현장");
    const QString ownPhoto = test::publicUrl("qr-files", "photo/1_a.jpg");
    const QString checklist = submit(
        site,
        {{"payload",
          QJsonObject{
              {"answers",
               QJsonArray{QJsonObject{{"no", 1},
                                      {"group", "작업발판"},
                                      {"text", "발판 고정"},
                                      {"result", "불량"},
                                      {"note", "교체 필요"}},
                          QJsonObject{{"no", 2}, {"group", "작업발판"}, {"text", "안전난간"}, {"result", "양호"}}}}}}});
    // The null writer shows up twice below: the title ends in empty brackets and the detail has no
    // writer field. Of the four photo entries one image remains, as the repeated address, the
    // other host and the text that is no address are dropped.
    const QString hazard = submit(
        site, {{"form_key", "hazard_register"},
               {"form_title", "위험요인 등록"},
               {"writer_name", QJsonValue::Null},
               {"created_at", "2025-03-08T01:00:00Z"},
               {"payload", QJsonObject{{"content", "개구부 덮개 없음"},
                                       {"location", "3층"},
                                       {"photos", QJsonArray{ownPhoto, "http://127.0.0.1:9/a.jpg", "x", ownPhoto}}}}});
    submit(site, {{"qr_type", "attach"}, {"form_title", "사다리 점검표"}, {"created_at", "2025-03-09T01:00:00Z"}});
    submit(site, {{"form_title", "1월 점검표"}, {"created_at", "2025-01-09T01:00:00Z"}});
    auto screen = open();
    EXPECT_EQ(screen->siteLabel()->text(), "한빛 현장");
    ASSERT_EQ(screen->submissions().size(), 2);
    // Newest first: the register of 8 March comes before the checklist of 7 March, which makes
    // them rows 0 and 1 for the rest of the test.
    EXPECT_EQ(screen->submissions().first().id, hazard);
    EXPECT_TRUE(labelTexts(screen->listRow(0)).contains(QrStoreScreen::rowTitle(screen->submissions().first())));
    EXPECT_TRUE(QrStoreScreen::rowTitle(screen->submissions().first()).endsWith("위험요인 등록()"));
    // The hour is converted here as well because it depends on the time zone of the machine: at
    // UTC+9, 01:00Z is shown as 10:00.
    EXPECT_TRUE(
        labelTexts(screen->listRow(1))
            .contains("제출 2025-03-07 "
                      + QDateTime::fromString("2025-03-07T01:00:00Z", Qt::ISODate).toLocalTime().toString("HH:mm")));
    test::saveShot(screen.get(), "qr_store_list.png");

    // A register: its card, photos (the project's own, each once) and note, no PDF.
    openRow(*screen, 0);
    QWidget* detail = screen->detailView();
    QLabel* badge = nullptr;
    // The badge is looked up by its text so that its theme role can be checked; if several labels
    // had that text, the last one found would be taken.
    for (QLabel* label : detail->findChildren<QLabel*>())
        if (label->text() == "위험요인")
            badge = label;
    ASSERT_TRUE(badge);
    EXPECT_EQ(roleOf(badge), "qrKindRegister");
    const QStringList texts = labelTexts(detail);
    for (const char* t :
         {"내용", "개구부 덮개 없음", "위치", "3층", "사진", "※ 이 제출물은 개선조치/건의함 화면에서 관리됩니다."})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(t))) << t;
    // A missing writer removes the field with its caption instead of leaving an empty value.
    EXPECT_FALSE(texts.contains("작성자"));
    EXPECT_EQ(detail->findChildren<UrlImage*>().size(), 1) << "a photo of another host is never fetched";
    EXPECT_EQ(screen->detailButton("PDF 미리보기"), nullptr);

    // A checklist: its answers and PDF.
    screen->backToList();
    openRow(*screen, 1);
    ASSERT_TRUE(screen->detailButton("PDF 미리보기"));
    QAbstractItemModel* answers = screen->answersModel();
    ASSERT_TRUE(answers);
    // Column 4 holds the notes. The second answer was stored without one and reads as an empty
    // string.
    EXPECT_EQ(column(answers, 4), (QStringList{"교체 필요", ""}));
    EXPECT_EQ(answers->index(0, 3).data(Qt::ForegroundRole).value<QColor>(), AppColors::error) << "불량 in red";
    // A good result sets no colour of its own, so the view's normal text colour applies.
    EXPECT_FALSE(answers->index(1, 3).data(Qt::ForegroundRole).isValid());
    test::saveShot(screen.get(), "qr_store_checklist.png");
    screen->detailButton("인쇄")->click();
    // The job reaches the fake printer after click() has returned, so its count is waited for
    // before first() is used.
    ASSERT_TRUE(test::waitUntil([&] { return printer->jobs.size() == 1; }));
    // The expected name is computed from the submission that is still open, so this must run
    // before the tab change closes it.
    EXPECT_EQ(printer->jobs.first().jobName, QrSubmissionPdf::fileName(screen->openSubmission().value()));
    const QString pdf = test::writeTestPdf("qr_store_checklist.pdf", printer->jobs.first().pdf);
    EXPECT_TRUE(test::pdfText(pdf).contains("발판 고정"));

    // Another tab closes the detail and lists that board.
    screen->tabs()->tab(1)->click();
    // The first tab listed two rows and this one has one, so the changed size shows that the new
    // list has arrived.
    ASSERT_TRUE(test::waitUntil([&] { return screen->submissions().size() == 1; }));
    EXPECT_FALSE(screen->openSubmission());
    EXPECT_EQ(screen->submissions().first().formTitle, "사다리 점검표");

    // January back to December, and forward again.
    screen->tabs()->tab(0)->click();
    // Lets the change of tab take effect before the month is moved.
    test::settle();
    // Two steps back lead from March over February to January. Each load is waited for before the
    // next step, so the checks see the month just asked for.
    screen->previousMonth();
    ASSERT_TRUE(test::waitUntil([&] { return !screen->isLoading(); }));
    screen->previousMonth();
    ASSERT_TRUE(test::waitUntil([&] { return !screen->isLoading(); }));
    EXPECT_EQ(screen->monthLabel()->text(), "2025년 1월");
    EXPECT_EQ(screen->submissions().size(), 1);
    screen->previousMonth();
    ASSERT_TRUE(test::waitUntil([&] { return !screen->isLoading(); }));
    // One step back from January must change the year as well as the month.
    EXPECT_EQ(screen->monthLabel()->text(), "2024년 12월");
    EXPECT_EQ(screen->emptyLabel()->text(), "2024년 12월 제출물이 없습니다.");
    screen->nextMonth();
    ASSERT_TRUE(test::waitUntil([&] { return !screen->isLoading(); }));
    // The month is kept as the date of its first day.
    EXPECT_EQ(screen->month(), QDate(2025, 1, 1));
}

// The default row of 7 March is newer than the kept one of 6 March, so index 0 is both the row
// opened and the row deleted.
TEST_F(QrStoreScreenTest, DeletingTheOpenSubmission)
{
    const test::SiteRef site = test::SampleSites::addSite("한빛 현장");
    const QString kept = submit(site, {{"created_at", "2025-03-06T01:00:00Z"}});
    submit(site, {{"payload", QJsonObject{}}});
    auto screen = open();
    openRow(*screen, 0);
    // A payload without answers still gives a table model with its headers, next to a label saying
    // that there are no items.
    EXPECT_TRUE(labelTexts(screen->detailView()).contains("점검 항목이 없습니다."));
    ASSERT_TRUE(screen->answersModel());
    EXPECT_EQ(screen->answersModel()->headerData(2, Qt::Horizontal).toString(), "점검 항목");

    // The answer is set up before deleteRow(), so that it is ready when the confirmation appears.
    test::answerNextDialog("actionButton");
    screen->deleteRow(0);
    ASSERT_TRUE(test::waitUntil([&] { return screen->submissions().size() == 1; }));
    // Deleting the submission that is open also closes its detail.
    EXPECT_FALSE(screen->openSubmission());
    EXPECT_EQ(screen->submissions().first().id, kept);

    // Reads of the table are refused from here on. The delete is confirmed again but must end in
    // its failure message rather than pass as done.
    sample.backend.refuseWhen([](const HttpRequest& r) { return test::isTableRequest(r, "qr_submissions", "GET"); });
    test::answerNextDialog("actionButton");
    screen->deleteRow(0);
    ASSERT_TRUE(test::waitUntil([&] { return toastText(screen.get()).startsWith("삭제 실패: "); }));
    sample.backend.refuseWhen({});
}

// A month that could not be read says so; it is never shown as a month without submissions.
TEST_F(QrStoreScreenTest, AFailedReadSaysSoInsteadOfAnEmptyMonth)
{
    const test::SiteRef site = test::SampleSites::addSite("한빛 현장");
    submit(site, {});
    // Set before open(), so that the very first load is the one that fails.
    sample.backend.refuseWhen([](const HttpRequest& r) { return test::isTableRequest(r, "qr_submissions", "GET"); });
    auto screen = open();
    ASSERT_TRUE(test::waitUntil([&] { return toastText(screen.get()).startsWith("불러오기 실패: "); }));
    sample.backend.refuseWhen({});
    // Leaving the month and coming back makes the screen read March again. There is no wait
    // between the steps, so April's answer may still be due when March is asked for, and the list
    // must end up with March's row.
    screen->nextMonth();
    screen->previousMonth();
    ASSERT_TRUE(test::waitUntil([&] { return !screen->isLoading() && screen->submissions().size() == 1; }));
}

// The signed-in user decides what the following calls may do: a worker may store for the own site
// but not for another, and a manager sees the submissions of the own site.
TEST_F(QrStoreScreenTest, AWorkerOfTheSiteSendsAndOnlyThatSiteReads)
{
    const test::SiteRef mine = test::SampleSites::addSite("A 현장");
    const test::SiteRef other = test::SampleSites::addSite("B 현장");
    sample.backend.signInAsNewUser("w@a", "김근로", "worker", mine.id);
    submit(mine, {});
    EXPECT_THROW(submit(other, {}), std::exception);
    sample.backend.signInAsNewUser("m@b", "B 관리자", "site_manager", other.id);
    {
        // The inner block destroys this screen before the next user signs in.
        auto screen = open();
        EXPECT_TRUE(screen->submissions().isEmpty());
        // The row of site A exists, as the last check shows. An empty answer here means that the
        // reader's rights hide it, not merely the screen's choice of site.
        EXPECT_TRUE(test::tableRows("qr_submissions").isEmpty());
    }
    sample.backend.signInAsNewUser("m@a", "A 관리자", "site_manager", mine.id);
    auto screen = open();
    ASSERT_EQ(screen->submissions().size(), 1);
}

// A submission stored before submissions had a size (or sent to a project without the
// bound): 20,000 answers open in a table that draws only what is on screen, and print
// bounded. The benchmark (benchmarks/qr) reports the time and memory of the same steps.
TEST_F(QrStoreScreenTest, ASubmissionOfTwentyThousandAnswersOpensAndPrints)
{
    const test::SiteRef site = test::SampleSites::addSite("한빛 현장");
    QJsonArray many;
    // Numbering starts at 1, so answer n stands in table row n - 1 and the last row, 19999, reads
    // "항목 20000".
    for (int i = 1; i <= 20000; ++i)
        many.append(QJsonObject{
            {"no", i}, {"group", "작업발판"}, {"text", QStringLiteral("항목 %1").arg(i)}, {"result", "양호"}});
    // Stored small through the normal way first, to get a valid row and its id; the large payload
    // then replaces the missing one.
    const QString id = submit(site, {{"form_title", "점검표"}});
    { // past the bound the project now refuses: written straight into its database
        // The block closes this separate connection before the screen reads. The statement is
        // declared after the database and is therefore destroyed first.
        embedded::SqliteDb db(sample.backend.shared()->dataDir() + "/veltaro.sqlite3");
        auto stored = db.prepare("UPDATE qr_submissions SET payload = ? WHERE id = ?");
        stored->bindAll(
            {QString::fromUtf8(QJsonDocument(QJsonObject{{"answers", many}}).toJson(QJsonDocument::Compact)), id});
        stored->step();
    }
    auto screen = open();
    ASSERT_EQ(screen->submissions().size(), 1);
    // The list leaves payloads out, so 20,000 answers cost nothing until the row is opened.
    EXPECT_TRUE(screen->submissions().first().payload.isEmpty());
    openRow(*screen, 0);
    ASSERT_TRUE(screen->answersModel());
    EXPECT_EQ(screen->answersModel()->rowCount(), 20000);
    // The counts are equal only if no label is hidden, so answers cannot sit in the detail as
    // invisible labels.
    EXPECT_EQ(screen->detailView()->findChildren<QLabel*>().size(), labelTexts(screen->detailView()).size());
    EXPECT_LT(screen->detailView()->findChildren<QWidget*>().size(), 60) << "no widget per answer";
    auto* table = screen->detailView()->findChild<QTableView*>("qrAnswers");
    ASSERT_TRUE(table);
    table->scrollToBottom();
    test::settle();
    EXPECT_EQ(table->model()->index(19999, 2).data().toString(), "항목 20000");

    screen->detailButton("인쇄")->click();
    ASSERT_TRUE(test::waitUntil([&] { return printer->jobs.size() == 1; }));
    const QString pdf = test::writeTestPdf("qr_store_20000.pdf", printer->jobs.first().pdf);
    // The printed list stops at 500 answers and says so, naming the full count.
    EXPECT_TRUE(test::pdfText(pdf).contains("점검 항목 20000개 중 앞의 500개만 인쇄했습니다."));
}

// Text at the server's bound (10,000 characters, here a report's content and a checklist's
// note) opens whole but is laid out only as far as it shows: the content in a view that lays
// out what is on screen, the answer's cell cut with the whole answer below on a click.
TEST_F(QrStoreScreenTest, TextAtItsBoundOpensWholeAndReachable)
{
    const test::SiteRef site = test::SampleSites::addSite("한빛 현장");
    QString longest;
    // Every 50th character is a space and the others run through Hangul syllables: i = 0 gives 가
    // and i = 49 a space. The last one, i = 9999, is a space too, so trimming the end would be
    // noticed.
    for (int i = 0; i < 10000; ++i)
        longest += i % 50 == 49 ? QChar(u' ') : QChar(char16_t(u'가' + i % 100));
    // This report keeps the default date of 7 March and the checklist below is of 8 March, so the
    // report is row 1 and the checklist row 0.
    submit(site,
           {{"form_key", "hazard_register"}, {"payload", QJsonObject{{"content", longest}, {"location", "2층"}}}});
    submit(site,
           {{"created_at", "2025-03-08T01:00:00Z"},
            {"payload",
             QJsonObject{{"answers", QJsonArray{QJsonObject{
                                         {"no", 1}, {"text", "발판"}, {"result", "불량"}, {"note", longest}}}}}}});
    auto screen = open();
    ASSERT_EQ(screen->submissions().size(), 2);

    openRow(*screen, 1);
    ASSERT_FALSE(screen->openSubmission()->isChecklist());
    auto* content = screen->detailView()->findChild<LongTextView*>();
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->fullText(), longest);
    // The view adds line breaks where it splits the text, so breaks are removed on both sides.
    // remove() changes the string in place, hence the copy of longest.
    EXPECT_EQ(content->toPlainText().remove(QLatin1Char('\n')), QString(longest).remove(QLatin1Char('\n')));
    EXPECT_LE(content->height(), 320) << "scrolls inside rather than growing the page";
    EXPECT_TRUE(labelTexts(screen->detailView()).contains("2층")) << "a short field stays a label";

    screen->backToList();
    openRow(*screen, 0);
    auto* table = screen->detailView()->findChild<QTableView*>("qrAnswers");
    ASSERT_NE(table, nullptr);
    const QModelIndex note = table->model()->index(0, 4);
    // The cut cell holds answerCellChars characters and an ellipsis, one character more than the
    // limit.
    EXPECT_EQ(note.data().toString(), longest.left(QrStoreScreen::answerCellChars) + QChar(u'…'));
    auto* whole = screen->detailView()->findChild<LongTextView*>("qrAnswerWhole");
    ASSERT_NE(whole, nullptr);
    EXPECT_FALSE(whole->isVisibleTo(screen->detailView()));
    // The signal is emitted directly, so the test need not know where the cell is drawn.
    emit table->clicked(note);
    EXPECT_TRUE(whole->isVisibleTo(screen->detailView()));
    EXPECT_EQ(whole->fullText(), longest);
    // Column 2 holds the short text "발판"; clicking it hides the view that the long note had
    // opened.
    emit table->clicked(table->model()->index(0, 2));
    EXPECT_FALSE(whole->isVisibleTo(screen->detailView())) << "a short answer is whole in its cell";
}

// Long text is broken into pieces of at most a paragraph, at a space where one is near, and
// nothing of it is lost.
TEST(LongTextView, PiecesKeepEveryCharacter)
{
    const int most = LongTextView::paragraphChars;
    const QString spaced = QString("가나다 ").repeated(500);
    // Without a space to break at, the text is cut at the limit itself: 3 * most + 7 characters
    // give three full pieces and one of 7.
    const QString solid(3 * most + 7, QChar(u'가'));
    const QString lines = QString("짧은 줄\n").repeated(20);
    // The samples cover text with spaces, without spaces, with its own line breaks, empty, and
    // shorter than one piece.
    for (const QString& text : {spaced, solid, lines, QString(), QString("한 줄")}) {
        const QString pieces = LongTextView::inPieces(text);
        EXPECT_EQ(QString(pieces).remove(QLatin1Char('\n')), QString(text).remove(QLatin1Char('\n')));
        for (const QString& piece : pieces.split(QLatin1Char('\n')))
            EXPECT_LE(piece.size(), most);
    }
    EXPECT_EQ(LongTextView::inPieces(solid).split(QLatin1Char('\n')).size(), 4);
    // The space stays at the end of the piece it closes, which is why removing the line breaks
    // gives the text back unchanged.
    EXPECT_TRUE(LongTextView::inPieces(spaced).split(QLatin1Char('\n')).first().endsWith(QLatin1Char(' ')))
        << "broken after a space, not inside a word";
}

} // namespace
} // namespace veltaro
