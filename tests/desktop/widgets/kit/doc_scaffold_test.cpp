/*
 * Exercises the document editor's load, create and save cycle, the id holder beneath it, and the
 * print-or-save output run. ProbeEditor exposes the protected steps of the scaffold, and each test
 * hands it lambdas that fail, block or count on demand. Work is started by a call and finishes
 * later, so the tests wait on isPreparing, isSaving or a counter before they look at toasts and
 * results. DocumentId carries the row's id from the first successful create into later saves,
 * which is what keeps a retry from making a second row. The output tests replace the printer and
 * the folder choice with fakes and answer each dialog in advance.
 */
#include <gtest/gtest.h>

#include "desktop/widgets/kit/doc_editor.h"
#include "desktop/widgets/kit/doc_output.h"
#include "models/sites/site.h"
#include "services/photosheet/photo_sheet_service.h"
#include "support/dialogs.h"
#include "support/embedded_backend.h"
#include "support/fake_print_service.h"
#include "support/fake_system_services.h"
#include "support/shown_text.h"
#include "support/temp_dir.h"
#include "support/wait.h"
#include "widgets/toast.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <atomic>
#include <future>
#include <thread>

namespace veltaro {
namespace {

using test::toastText;

// An editor on the scaffold that shows what it loaded and saves through a given task.
class ProbeEditor : public DocEditor {
public:
    // The header's save action is saveNow, so a click on saveButton() and a direct call take the
    // same path.
    ProbeEditor(std::optional<QString> id, std::function<void()> onClose = {})
        : DocEditor(Site{.id = "site-1", .name = QStringLiteral("현장")}, std::move(id), std::move(onClose))
    {
        auto* content = new QWidget;
        auto* layout = new QVBoxLayout(content);
        layout->addWidget(buildHeader(QStringLiteral("작성"), {}, [this] { saveNow(); }));
        layout->addWidget(shown = new QLabel);
        setContent(content);
    }

    // A load that throws never reaches the label: the callback runs with the loaded text only, and
    // the failure shows in hasLoadFailed() and a toast.
    void open(std::function<QString()> load)
    {
        loadOnOpen<QString>(std::move(load), [this](QString text) { shown->setText(text); });
    }
    void openNew(std::function<QString()> create) { createOnOpen(std::move(create), {}); }
    // The counter goes up only when the editor is told that its save succeeded. A task that ran
    // but failed, or whose editor was left, does not change it.
    void saveNow()
    {
        save(task, [this] { ++saved; });
    }

    QLabel* shown = nullptr;
    SaveTask task;
    int saved = 0;
};

TEST(DocEditorScaffold, AfterAFailedLoadSaveIsRefusedUntilAReloadSucceeds)
{
    // Both counters are declared before the editor, so they outlive it and the lambdas that hold
    // references to them.
    std::atomic<int> loads{0};
    std::atomic<int> saves{0};
    ProbeEditor editor(QStringLiteral("doc-1"));
    editor.show();
    editor.task = [&](DocumentId&) { ++saves; };
    // The first call throws and the second returns text. reload() runs this same function again,
    // so it needs no argument.
    editor.open([&]() -> QString {
        if (++loads == 1)
            throw std::runtime_error("연결 끊김");
        return QStringLiteral("저장된 내용");
    });
    ASSERT_TRUE(test::waitUntil([&] { return !editor.isPreparing(); }));
    EXPECT_TRUE(editor.hasLoadFailed());
    EXPECT_EQ(toastText(&editor), QStringLiteral("불러오기 실패: 연결 끊김"));

    // The refusal comes at once and the task is not started. The final count of one save covers
    // this click too: had it written, the count would be 2.
    editor.saveButton()->click();
    EXPECT_EQ(toastText(&editor), DocEditor::refusedAfterFailedLoad);
    EXPECT_FALSE(editor.isSaving());

    editor.reload();
    ASSERT_TRUE(test::waitUntil([&] { return !editor.isPreparing(); }));
    EXPECT_FALSE(editor.hasLoadFailed());
    EXPECT_EQ(editor.shown->text(), QStringLiteral("저장된 내용"));
    editor.saveButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return editor.saved == 1; }));
    EXPECT_EQ(saves, 1) << "nothing was written while the form stood empty";
}

// The row is created by the first save, whose later step fails: the retry updates that row.
TEST(DocEditorScaffold, ANewIdIsKeptAsSoonAsTheCreateAnswers)
{
    test::EmbeddedBackend backend;
    backend.signInAsNewUser("admin@veltaro.test", QStringLiteral("관리자"), "admin");
    ProbeEditor editor(std::nullopt);
    editor.show();
    // ensure() creates the sheet only while there is no id yet. On the retry it returns the stored
    // id, and only the update runs again.
    editor.task = [](DocumentId& id) {
        const QString sheetId = id.ensure([] { return PhotoSheetService::createSheet({.title = QString()}).id; });
        PhotoSheetService::updateSheet(sheetId, {{"title", QStringLiteral("제목")}});
    };
    // Only PATCH requests on photo_sheets are refused, so the create goes through and the update
    // after it fails. That leaves a row in the backend and a failed save in the editor.
    backend.refuseWhen([](const HttpRequest& r) { return test::isTableRequest(r, "photo_sheets", "PATCH"); });
    editor.saveNow(); // no load: the editor is ready at once
    ASSERT_TRUE(test::waitUntil([&] { return !editor.isSaving(); }));
    EXPECT_TRUE(toastText(&editor).startsWith(QStringLiteral("저장 실패: ")));
    // The id must be there although the save failed; if it were set only on success, the retry
    // would create a second sheet.
    ASSERT_TRUE(editor.docId());

    backend.refuseWhen({});
    editor.saveNow();
    ASSERT_TRUE(test::waitUntil([&] { return editor.saved == 1; }));
    const QList<PhotoSheet> sheets = PhotoSheetService::listSheets();
    ASSERT_EQ(sheets.size(), 1) << "a retried save never makes a second header";
    EXPECT_EQ(sheets.first().id, *editor.docId());
    EXPECT_EQ(sheets.first().title, QStringLiteral("제목"));
}

TEST(DocEditorScaffold, ASaveFinishesAfterItsEditorIsLeftButAnswersNobody)
{
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> written{false};
    int closed = 0;
    // Held by pointer so that the editor can be destroyed while its save is still blocked.
    auto editor = std::make_unique<ProbeEditor>(QStringLiteral("doc-1"), [&] { ++closed; });
    editor->show();
    // The task outlives the editor, so it holds its own copy of the future and touches nothing of
    // the editor. It refers to the local flag, which is why the test must wait for the write
    // before it returns.
    editor->task = [released, &written](DocumentId&) {
        released.wait();
        written = true;
    };
    editor->saveNow();
    ASSERT_TRUE(editor->isSaving());
    editor->backButton()->click();
    editor->backButton()->click();
    EXPECT_EQ(closed, 1) << "leaving runs the close action once";
    // The order matters: the editor goes first and the task is released afterwards, so the write
    // is sure to happen with no editor left.
    editor.reset(); // the list drops the editor
    release.set_value();
    ASSERT_TRUE(test::waitUntil([&] { return written.load(); }));
}

TEST(DocEditorScaffold, AnEditorThatLeftGetsNoAnswerOfItsSave)
{
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> written{false};
    ProbeEditor editor(QStringLiteral("doc-1"));
    editor.show();
    editor.task = [released, &written](DocumentId&) {
        released.wait();
        written = true;
    };
    editor.saveNow();
    editor.leave();
    release.set_value();
    // Waiting for the write alone would be too early, as the editor may not have handled the end
    // of the save yet. Once isSaving() is false as well, a count of 0 means the answer was
    // dropped.
    ASSERT_TRUE(test::waitUntil([&] { return written.load() && !editor.isSaving(); }));
    EXPECT_EQ(editor.saved, 0);
}

// The row the opening could not make is made by the next save, or by a page that needs it
// (photos), once the cause is gone; what was typed meanwhile is kept.
TEST(DocEditorScaffold, AFailedCreateOnOpenSaysSoAndTheNextSaveMakesTheRow)
{
    std::atomic<int> creates{0};
    std::atomic<bool> refused{true};
    ProbeEditor editor(std::nullopt);
    editor.show();
    QString written;
    // This task reads the id but never calls ensure(), so the row has to exist before the task
    // runs. The save makes it with the function given to openNew.
    editor.task = [&written](DocumentId& id) { written = id.value().value_or(QString()); };
    // The refusal is thrown before the counter moves, so failed attempts use no number and the
    // first success is "row-1".
    editor.openNew([&]() -> QString {
        if (refused)
            throw std::runtime_error("거부됨");
        return QStringLiteral("row-%1").arg(++creates);
    });
    ASSERT_TRUE(test::waitUntil([&] { return !editor.isPreparing(); }));
    EXPECT_FALSE(editor.docId());
    EXPECT_EQ(toastText(&editor), QStringLiteral("초기화 실패: 거부됨\n") + DocEditor::createdAtSave);

    editor.saveNow();
    ASSERT_TRUE(test::waitUntil([&] { return !editor.isSaving(); }));
    EXPECT_EQ(toastText(&editor), QStringLiteral("저장 실패: 거부됨")) << "still refused: said, nothing stored";
    EXPECT_EQ(editor.saved, 0);

    refused = false;
    editor.saveNow();
    ASSERT_TRUE(test::waitUntil([&] { return editor.saved == 1; }));
    EXPECT_EQ(written, QStringLiteral("row-1")) << "the save wrote the row it made";
    editor.saveNow();
    ASSERT_TRUE(test::waitUntil([&] { return editor.saved == 2; }));
    EXPECT_EQ(creates, 1) << "one row, however often it is saved";
}

TEST(DocumentIdHolder, ConcurrentCallersCreateOneRow)
{
    DocumentId id;
    std::atomic<int> creates{0};
    std::promise<void> go;
    std::shared_future<void> start = go.get_future().share();
    std::vector<std::thread> callers;
    // Sized up front so that each thread writes to its own element and the vector never
    // reallocates under them.
    std::vector<QString> answers(8);
    for (int i = 0; i < 8; ++i)
        callers.emplace_back([&, i] {
            // All callers wait at this gate, so that their ensure() calls overlap as much as
            // possible. One runs the create and the other seven get its "row-1".
            start.wait();
            answers[i] = id.ensure([&] { return QStringLiteral("row-%1").arg(++creates); });
        });
    go.set_value();
    for (std::thread& caller : callers)
        caller.join();
    EXPECT_EQ(creates, 1);
    for (const QString& answer : answers)
        EXPECT_EQ(answer, QStringLiteral("row-1"));
    EXPECT_EQ(id.value(), QStringLiteral("row-1"));
}

struct DocOutputRun : ::testing::Test {
    test::ScopedFakePrintService printer;
    test::ScopedFakeSystemServices system;
    test::TempDir folder;
    QWidget page;
    // The page is the parent of the dialogs and the place where toasts are looked up, so it is
    // shown before any run.
    DocOutputRun() { page.show(); }
};

TEST_F(DocOutputRun, PrintsOrSavesOrDoesNothing)
{
    std::atomic<int> builds{0};
    auto build = [&] {
        ++builds;
        return QByteArray("%PDF-1.4 stub");
    };

    // The answer is set up before run() is called, since run() is what opens the dialog.
    test::answerNextDialog("cancelButton");
    DocOutput::run(&page, build, QStringLiteral("3월 7일 문서.pdf"));
    EXPECT_EQ(builds, 0);

    test::answerNextDialog("printButton");
    DocOutput::run(&page, build, QStringLiteral("3월 7일 문서.pdf"));
    ASSERT_TRUE(test::waitUntil([&] { return printer->jobs.size() == 1; }));
    EXPECT_EQ(printer->jobs.first().pdf, "%PDF-1.4 stub");

    // A cancelled folder choice builds nothing and says nothing.
    test::answerNextDialog("pdfButton");
    DocOutput::run(&page, build, QStringLiteral("3월 7일 문서.pdf"));
    // Still 1 from the print job above: the folder is asked for before the document is built, so
    // backing out costs no build.
    EXPECT_EQ(builds, 1);
    EXPECT_TRUE(toastText(&page).isEmpty());

    system->folderToChoose = folder.path();
    test::answerNextDialog("pdfButton");
    DocOutput::run(&page, build, QStringLiteral("3월 7일 문서.pdf"));
    // The toast is waited for before the file is opened, because the file is written after run()
    // has returned. Only its beginning is compared.
    ASSERT_TRUE(test::waitUntil([&] { return toastText(&page).startsWith(QStringLiteral("저장됨: ")); }));
    QFile saved(folder.file(QStringLiteral("3월 7일 문서.pdf")));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), "%PDF-1.4 stub");
}

TEST_F(DocOutputRun, AFailedBuildIsAnOutputFailure)
{
    test::answerNextDialog("printButton");
    DocOutput::run(
        &page, []() -> QByteArray { throw std::runtime_error("글꼴 없음"); }, QStringLiteral("x.pdf"));
    // The exception from the build reaches the user as a toast with its message, and the printer
    // gets no job.
    ASSERT_TRUE(test::waitUntil([&] { return !toastText(&page).isEmpty(); }));
    EXPECT_EQ(toastText(&page), QStringLiteral("출력 실패: 글꼴 없음"));
    EXPECT_TRUE(printer->jobs.isEmpty());
}

} // namespace
} // namespace veltaro
