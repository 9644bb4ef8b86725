#include "desktop/screens/qr/qr_store_screen.h"
#include "desktop/widgets/core/sub_tab_bar.h"
#include "services/qr/qr_submission_pdf.h"
#include "support/dialogs.h"
#include "support/fake_print_service.h"
#include "support/fake_system_services.h"
#include "support/pdf_tools.h"
#include "support/photo_test_files.h"
#include "support/sample_sites.h"
#include "support/temp_dir.h"
#include "support/wait.h"
#include "support/shown_text.h"
#include "theme/theme_roles.h"
#include "widgets/toast.h"
#include "widgets/url_image.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QLabel>
#include <QPushButton>

namespace veltaro {
namespace {

using test::toastText;

class QrStoreScreenTest : public ::testing::Test {
protected:
    test::SampleSites sample{QDateTime(QDate(2025, 3, 20), QTime(9, 0))};
    test::ScopedFakePrintService printer;
    test::ScopedFakeSystemServices system;

    QString submit(const Site& site, const QJsonObject& values)
    {
        QJsonObject row{{"site_id", site.id}, {"qr_type", "common"}, {"form_key", "scaffold"},
                        {"form_title", "비계 및 작업발판 점검표"}, {"writer_name", "김근로"},
                        {"created_at", "2025-03-07T01:00:00Z"}};
        for (auto it = values.begin(); it != values.end(); ++it)
            row.insert(it.key(), it.value());
        return test::insertRow("qr_submissions", row);
    }
    std::unique_ptr<QrStoreScreen> open()
    {
        auto screen = std::make_unique<QrStoreScreen>();
        screen->resize(1000, 720);
        screen->show();
        EXPECT_TRUE(test::waitUntil([&] { return !screen->isLoading(); }));
        return screen;
    }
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
    for (const HttpRequest& r : sample.backend.requests())
        EXPECT_FALSE(test::isTableRequest(r, "qr_submissions"));
}

TEST_F(QrStoreScreenTest, ListDetailsAndMonths)
{
    const Site site = test::SampleSites::addSite("한빛 현장");
    const QString checklist = submit(site, {{"payload", QJsonObject{{"answers", QJsonArray{
        QJsonObject{{"no", 1}, {"group", "작업발판"}, {"text", "발판 고정"}, {"result", "불량"}, {"note", "교체 필요"}},
        QJsonObject{{"no", 2}, {"group", "작업발판"}, {"text", "안전난간"}, {"result", "양호"}}}}}}});
    const QString hazard = submit(site, {{"form_key", "hazard_register"}, {"form_title", "위험요인 등록"},
                                         {"writer_name", QJsonValue::Null}, {"created_at", "2025-03-08T01:00:00Z"},
                                         {"payload", QJsonObject{{"content", "개구부 덮개 없음"}, {"location", "3층"},
                                                                 {"photos", QJsonArray{"http://127.0.0.1:9/a.jpg", "x"}}}}});
    submit(site, {{"qr_type", "attach"}, {"form_title", "사다리 점검표"}, {"created_at", "2025-03-09T01:00:00Z"}});
    submit(site, {{"form_title", "1월 점검표"}, {"created_at", "2025-01-09T01:00:00Z"}});
    auto screen = open();
    EXPECT_EQ(screen->siteLabel()->text(), "한빛 현장");
    ASSERT_EQ(screen->submissions().size(), 2);
    EXPECT_EQ(screen->submissions().first().id, hazard);
    EXPECT_TRUE(labelTexts(screen->listRow(0)).contains(QrStoreScreen::rowTitle(screen->submissions().first())));
    EXPECT_TRUE(QrStoreScreen::rowTitle(screen->submissions().first()).endsWith("위험요인 등록()"));
    EXPECT_TRUE(labelTexts(screen->listRow(1)).contains("제출 2025-03-07 " +
                                                        QDateTime::fromString("2025-03-07T01:00:00Z", Qt::ISODate)
                                                            .toLocalTime().toString("HH:mm")));
    test::saveShot(screen.get(), "qr_store_list.png");

    // A register: its card, photos and note, no PDF.
    screen->openRow(0);
    QWidget* detail = screen->detailView();
    QLabel* badge = nullptr;
    for (QLabel* label : detail->findChildren<QLabel*>())
        if (label->text() == "위험요인")
            badge = label;
    ASSERT_TRUE(badge);
    EXPECT_EQ(roleOf(badge), "qrKindRegister");
    const QStringList texts = labelTexts(detail);
    for (const char* t : {"내용", "개구부 덮개 없음", "위치", "3층", "사진", "※ 이 제출물은 개선조치/건의함 화면에서 관리됩니다."})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(t))) << t;
    EXPECT_FALSE(texts.contains("작성자"));
    EXPECT_EQ(detail->findChildren<UrlImage*>().size(), 2);
    EXPECT_EQ(screen->detailButton("PDF 미리보기"), nullptr);

    // A checklist: its answers and PDF.
    screen->backToList();
    screen->openRow(1);
    ASSERT_TRUE(screen->detailButton("PDF 미리보기"));
    EXPECT_TRUE(labelTexts(screen->detailView()).contains("교체 필요"));
    for (QLabel* label : screen->detailView()->findChildren<QLabel*>())
        if (label->text() == "불량")
            EXPECT_EQ(roleOf(label), "qrAnswerFailed");
    test::saveShot(screen.get(), "qr_store_checklist.png");
    screen->detailButton("인쇄")->click();
    ASSERT_TRUE(test::waitUntil([&] { return printer->jobs.size() == 1; }));
    EXPECT_EQ(printer->jobs.first().jobName, QrSubmissionPdf::fileName(screen->openSubmission().value()));
    const QString pdf = test::writeTestPdf("qr_store_checklist.pdf", printer->jobs.first().pdf);
    EXPECT_TRUE(test::pdfText(pdf).contains("발판 고정"));

    // Another tab closes the detail and lists that board.
    screen->tabs()->tab(1)->click();
    ASSERT_TRUE(test::waitUntil([&] { return screen->submissions().size() == 1; }));
    EXPECT_FALSE(screen->openSubmission());
    EXPECT_EQ(screen->submissions().first().formTitle, "사다리 점검표");

    // January back to December, and forward again.
    screen->tabs()->tab(0)->click();
    test::settle();
    screen->previousMonth();
    ASSERT_TRUE(test::waitUntil([&] { return !screen->isLoading(); }));
    screen->previousMonth();
    ASSERT_TRUE(test::waitUntil([&] { return !screen->isLoading(); }));
    EXPECT_EQ(screen->monthLabel()->text(), "2025년 1월");
    EXPECT_EQ(screen->submissions().size(), 1);
    screen->previousMonth();
    ASSERT_TRUE(test::waitUntil([&] { return !screen->isLoading(); }));
    EXPECT_EQ(screen->monthLabel()->text(), "2024년 12월");
    EXPECT_EQ(screen->emptyLabel()->text(), "2024년 12월 제출물이 없습니다.");
    screen->nextMonth();
    ASSERT_TRUE(test::waitUntil([&] { return !screen->isLoading(); }));
    EXPECT_EQ(screen->month(), QDate(2025, 1, 1));
}

TEST_F(QrStoreScreenTest, DeletingTheOpenSubmission)
{
    const Site site = test::SampleSites::addSite("한빛 현장");
    const QString kept = submit(site, {{"created_at", "2025-03-06T01:00:00Z"}});
    submit(site, {{"payload", QJsonObject{}}});
    auto screen = open();
    screen->openRow(0);
    EXPECT_TRUE(labelTexts(screen->detailView()).contains("점검 항목이 없습니다."));
    EXPECT_TRUE(labelTexts(screen->detailView()).contains("점검 항목"));

    test::answerNextDialog("actionButton");
    screen->deleteRow(0);
    ASSERT_TRUE(test::waitUntil([&] { return screen->submissions().size() == 1; }));
    EXPECT_FALSE(screen->openSubmission());
    EXPECT_EQ(screen->submissions().first().id, kept);

    sample.backend.refuseWhen([](const HttpRequest& r) { return test::isTableRequest(r, "qr_submissions", "GET"); });
    test::answerNextDialog("actionButton");
    screen->deleteRow(0);
    ASSERT_TRUE(test::waitUntil([&] { return toastText(screen.get()).startsWith("삭제 실패: "); }));
    sample.backend.refuseWhen({});
}

TEST_F(QrStoreScreenTest, AWorkerOfTheSiteSendsAndOnlyThatSiteReads)
{
    const Site mine = test::SampleSites::addSite("A 현장");
    const Site other = test::SampleSites::addSite("B 현장");
    sample.backend.signInAsNewUser("w@a", "김근로", "worker", mine.id);
    submit(mine, {});
    EXPECT_THROW(submit(other, {}), std::exception);
    sample.backend.signInAsNewUser("m@b", "B 관리자", "site_manager", other.id);
    {
        auto screen = open();
        EXPECT_TRUE(screen->submissions().isEmpty());
        EXPECT_TRUE(test::tableRows("qr_submissions").isEmpty());
    }
    sample.backend.signInAsNewUser("m@a", "A 관리자", "site_manager", mine.id);
    auto screen = open();
    ASSERT_EQ(screen->submissions().size(), 1);
}

} // namespace
} // namespace veltaro
