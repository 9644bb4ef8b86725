/*
 * Runs the roster dialog against the fixture's backend, from loading the list to the answer it
 * gives. The fixture stores four workers, three of them on the site under test, and open() hands
 * back a dialog that has finished loading. The tests then press its buttons and compare what the
 * dialog shows with the rows stored in the backend. A refusal has to be set up before the click
 * whose write should fail, because it applies to the next roster write.
 */
#include "desktop/widgets/kit/sign_pad.h"
#include "desktop/widgets/sites/tbm_worker_pick_dialog.h"
#include "platform/http/http_types.h"
#include "support/stored_rows.h"
#include "widgets/toast.h"

#include "support/mouse_events.h"
#include "support/photo_test_files.h"
#include "support/sample_sites.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>

namespace veltaro {
namespace {

using test::waitUntil;

const QString kTable = QStringLiteral("tbm_workers");

class TbmWorkerPickDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Stored as 김, 이, 박, the reverse of the order the dialog should show, so a list that kept
        // the stored order would fail. The fourth row belongs to the other site: it counts in the
        // table but must stay out of the roster, which is why the tests see 4 rows and 3 entries.
        id["a"] =
            test::insertRow(kTable, {{"site_id", site}, {"work_type", "형틀"}, {"name", "김"}, {"signature", "iVBOR"}});
        id["b"] = test::insertRow(kTable, {{"site_id", site}, {"work_type", "철근"}, {"name", "이"}});
        id["c"] = test::insertRow(kTable, {{"site_id", site}, {"name", "박"}});
        id["x"] = test::insertRow(kTable, {{"site_id", otherSite}, {"name", "다른 현장"}});
    }

    // The wait ends on a failed load too, which the load failure test relies on. The dialog
    // belongs to the fixture's parent widget, so a test need not delete it and may open a second
    // one.
    TbmWorkerPickDialog* open()
    {
        auto* dialog = new TbmWorkerPickDialog(site, &parent);
        dialog->show();
        EXPECT_TRUE(waitUntil([&] { return !dialog->isLoading(); }));
        return dialog;
    }

    // Toasts are looked up by window, so any widget inside the dialog would do. No toast reads as
    // an empty string, which lets a test compare without a null check.
    static QString toastOf(QWidget* w)
    {
        Toast* t = Toast::current(w->window());
        return t ? t->text() : QString();
    }

    static QJsonObject rowNamed(const QString& name) { return test::rowWhere(kTable, "name", name); }

    // The next write to the roster answers 500; the one after goes through.
    void refuseNextWrite()
    {
        // The count is shared, so copies of the handler use up the same single refusal. It is
        // taken last in the condition: reads of the roster and requests to other tables leave it
        // alone. fetch_sub gives the value before the subtraction, so the first write sees 1 and
        // is refused, the second sees 0 and passes.
        auto left = std::make_shared<std::atomic<int>>(1);
        backend.refuseWhen([left](const HttpRequest& r) {
            return test::isTableRequest(r, kTable) && r.method != "GET" && left->fetch_sub(1) > 0;
        });
    }

    // Must stay first: the backend reference and both site ids are initialised from it. The parent
    // widget comes last, so it and its dialogs are destroyed while the backend still exists.
    test::SampleSites sample{QDateTime(QDate(2025, 6, 1), QTime(9, 0))};
    test::EmbeddedBackend& backend = sample.backend;
    const QString site = sample.addSite(QStringLiteral("현장 1")).id;
    const QString otherSite = sample.addSite(QStringLiteral("현장 2")).id;
    QMap<QString, QString> id; // stored ids by the test's short names
    QWidget parent;
};

TEST_F(TbmWorkerPickDialogTest, TicksSelectAllAndAnswers)
{
    TbmWorkerPickDialog* dialog = open();
    QStringList order;
    for (const TbmWorker& w : dialog->roster())
        order << w.name;
    EXPECT_EQ(order, (QStringList{"박", "이", "김"})) << "no work type first, then 철근, then 형틀";
    EXPECT_EQ(dialog->editSignButton(id["a"])->text(), QStringLiteral("수정"));
    EXPECT_EQ(dialog->editSignButton(id["b"])->text(), QStringLiteral("등록"));

    dialog->findChild<QCheckBox*>("tick-" + id["a"])->click();
    dialog->findChild<QCheckBox*>("tick-" + id["c"])->click();
    EXPECT_EQ(dialog->selectAllState(), Qt::PartiallyChecked);
    EXPECT_EQ(dialog->insertButton()->text(), QStringLiteral("선택 넣기 (2)"));
    test::saveShot(dialog, "tbm_worker_pick_dialog.png");

    // From a partial state the toggle ticks the rest instead of clearing; only a fully ticked list
    // is cleared.
    dialog->toggleAll();
    EXPECT_EQ(dialog->selectAllState(), Qt::Checked);
    EXPECT_EQ(dialog->tickedCount(), 3);
    dialog->toggleAll();
    EXPECT_EQ(dialog->selectAllState(), Qt::Unchecked);
    EXPECT_EQ(dialog->insertButton()->text(), QStringLiteral("선택 넣기 (0)"));
    EXPECT_FALSE(dialog->insertButton()->isEnabled());

    // Ticked as 김 then 박, against the roster order, so an answer in click order would fail.
    dialog->setTicked(id["a"], true);
    dialog->setTicked(id["c"], true);
    dialog->insertButton()->click();
    ASSERT_TRUE(dialog->answer());
    QStringList answered;
    for (const TbmWorker& w : *dialog->answer())
        answered << w.id.value_or(QString());
    EXPECT_EQ(answered, (QStringList{id["c"], id["a"]})) << "roster order";
}

// The answer has two empty forms: a present but empty list asks for a blank row, while no answer
// at all means the dialog was cancelled.
TEST_F(TbmWorkerPickDialogTest, BlankRowAnswersAnEmptyListEvenWithTicks)
{
    TbmWorkerPickDialog* dialog = open();
    dialog->setTicked(id["a"], true);
    dialog->blankRowButton()->click();
    ASSERT_TRUE(dialog->answer());
    EXPECT_TRUE(dialog->answer()->isEmpty());

    TbmWorkerPickDialog* other = open();
    other->cancelButton()->click();
    EXPECT_FALSE(other->answer());
}

TEST_F(TbmWorkerPickDialogTest, RegistersNewEntries)
{
    TbmWorkerPickDialog* dialog = open();
    dialog->nameField()->setText(QStringLiteral("   "));
    dialog->registerButton()->click();
    EXPECT_EQ(test::tableRows(kTable).size(), 4) << "a blank name does nothing";
    EXPECT_EQ(toastOf(dialog), QString());

    // The surrounding spaces must be gone in storage, since the row is looked up as 최 below.
    dialog->nameField()->setText(QStringLiteral(" 최 "));
    dialog->registerButton()->click();
    ASSERT_TRUE(waitUntil([&] { return dialog->roster().size() == 4 && !dialog->isLoading(); }));
    EXPECT_EQ(test::tableRows(kTable).size(), 5);
    const QJsonObject row = rowNamed(QStringLiteral("최"));
    EXPECT_EQ(row.value("site_id").toString(), site);
    EXPECT_EQ(row.value("work_type").toString(), "");
    EXPECT_TRUE(row.value("signature").isNull());
    EXPECT_EQ(dialog->roster().at(1).name, QStringLiteral("최")) << "sorts among the entries without a work type";
    EXPECT_EQ(dialog->nameField()->text(), QString());
    EXPECT_EQ(dialog->tickedCount(), 0);

    // With a signature drawn first.
    dialog->signButton()->click();
    SignPadDialog* pad = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (pad = dialog->findChild<SignPadDialog*>()) && pad->isVisible(); }));
    // A stroke is drawn before the pad is confirmed, so there is a signature to hold.
    test::drag(pad->canvas(), {QPointF(50, 50), QPointF(200, 150)});
    for (QPushButton* b : pad->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("입력"))
            b->click();
    EXPECT_TRUE(dialog->hasHeldSignature());
    EXPECT_EQ(dialog->signButton()->text(), QStringLiteral("서명됨"));
    refuseNextWrite();
    dialog->workTypeField()->setText(QStringLiteral("전기"));
    dialog->nameField()->setText(QStringLiteral("정"));
    dialog->registerButton()->click();
    ASSERT_TRUE(waitUntil([&] { return toastOf(dialog).startsWith(QStringLiteral("명단 등록 실패: ")); }));
    EXPECT_EQ(dialog->nameField()->text(), QStringLiteral("정")) << "fields and signature stay after a failure";
    EXPECT_TRUE(dialog->hasHeldSignature());
    EXPECT_TRUE(dialog->registerButton()->isEnabled());
    // Nothing is typed or signed again: the one refusal is used up, so the kept fields and
    // signature go through.
    dialog->registerButton()->click();
    ASSERT_TRUE(waitUntil([&] { return dialog->roster().size() == 5 && !dialog->isLoading(); }));
    EXPECT_FALSE(rowNamed(QStringLiteral("정")).value("signature").toString().isEmpty());
}

TEST_F(TbmWorkerPickDialogTest, ResignFailureLeavesTheList)
{
    TbmWorkerPickDialog* dialog = open();
    refuseNextWrite();
    dialog->editSignButton(id["b"])->click();
    SignPadDialog* pad = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (pad = dialog->findChild<SignPadDialog*>()) && pad->isVisible(); }));
    test::drag(pad->canvas(), {QPointF(50, 50), QPointF(200, 150)});
    for (QPushButton* b : pad->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("입력"))
            b->click();
    ASSERT_TRUE(waitUntil([&] { return toastOf(dialog).startsWith(QStringLiteral("서명 저장 실패: ")); }));
    // Index 1 is 이 in the order 박, 이, 김. Neither the shown list nor the stored row may have taken
    // the signature.
    EXPECT_FALSE(dialog->roster().at(1).hasSignature());
    EXPECT_TRUE(rowNamed(QStringLiteral("이")).value("signature").isNull());
}

TEST_F(TbmWorkerPickDialogTest, LoadFailureIsShownInTheList)
{
    // Returning nullopt leaves requests to other tables to the backend; only the roster fails.
    backend.intercept([](const HttpRequest& r) -> std::optional<HttpResponse> {
        if (!test::isTableRequest(r, kTable))
            return std::nullopt;
        return HttpResponse{500, {{"Content-Type", "application/json"}}, R"({"message":"down"})"};
    });
    TbmWorkerPickDialog* dialog = open();
    EXPECT_EQ(dialog->loadError(), QStringLiteral("서버 오류로 요청을 처리하지 못했습니다 (HTTP 500)"))
        << "the backend's English text never reaches the list";
    EXPECT_TRUE(dialog->selectAllBox()->parentWidget()->isHidden());
}

} // namespace
} // namespace veltaro
