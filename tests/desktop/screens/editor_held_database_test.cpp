// Another process holds the database while a person saves, or the server refuses a save as
// more than one request may write: every editor's "저장", "임시저장" and page move that writes
// must say so in Korean on a bar that stays until it is closed, keep what was typed, and stay
// where it is. And a new document whose row is made when its
// editor opens: when that fails (the database held, the disk full), the editor says so and
// keeps what is typed; once the cause is gone its "저장" makes the row and stores the form.
#include "constants/edu/edu_kind.h"
#include "desktop/screens/edu/education_log_write_screen.h"
#include "desktop/screens/photosheet/photo_sheet_write.h"
#include "desktop/screens/risk/ra_meeting_write.h"
#include "desktop/screens/tbm/ra_tbm_write.h"
#include "desktop/screens/tbm/safety_council_write.h"
#include "desktop/widgets/kit/doc_editor.h"
#include "desktop/widgets/kit/shc_page_nav.h"
#include "platform/embedded/embedded_project.h"
#include "platform/embedded/rest_error.h"
#include "platform/http/http_types.h"
#include "platform/http/network_error.h"
#include "support/editor_bench.h"
#include "support/locked_database.h"
#include "support/request_waves.h"
#include "support/stored_rows.h"
#include "support/wait.h"
#include "widgets/toast.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

namespace veltaro {
namespace {

using test::EditorCase;

const QString kTyped = QStringLiteral("보존 확인 12");
const QString kBusy = QStringLiteral("다른 작업이 데이터베이스를 쓰고 있습니다");
const QString kTooLarge = QStringLiteral("한 번에 저장할 수 있는 양을 넘었습니다");
const QString kTypedAtOpening = QStringLiteral("여는 중 실패 후 입력");

EmbeddedOptions heldSoonAnswered()
{
    EmbeddedOptions options;
    options.busyTimeoutMs = 100; // the wait for the lock is the project's, not what is tested
    return options;
}

struct EditorHeldDatabase : ::testing::TestWithParam<EditorCase>, test::EditorBench {
    EditorHeldDatabase() : EditorBench(heldSoonAnswered()) {}

    static QLineEdit* firstTypingField(QWidget* editor)
    {
        for (QLineEdit* field : editor->findChildren<QLineEdit*>())
            if (field->isVisible() && field->isEnabled() && !field->isReadOnly() && field->maxLength() > 100
                && !field->validator() && field->inputMask().isEmpty())
                return field;
        return nullptr;
    }

    static bool triedToWrite(const QList<test::WaveCountingTransport::Sent>& requests)
    {
        return std::any_of(requests.begin(), requests.end(), [](const test::WaveCountingTransport::Sent& r) {
            return r.method != "GET" && r.method != "HEAD" && !r.path.startsWith(QStringLiteral("/auth/"));
        });
    }

    void everyWriteFails(const std::function<std::function<void()>()>& refuse, const QString& cause);

    // Editors whose freshly opened document has nothing a save would write: no file to reorder.
    static QStringList nothingToWriteWhenOpened()
    {
        return {"SafetyHealthCostProofScreen", "EnvCostProofScreen", "SafetyHealthCostPhotoScreen"};
    }

    // The writing actions the editor offers, by what a person reads on them.
    static QList<std::pair<QString, QPushButton*>> writingActions(DocEditor* editor)
    {
        QList<std::pair<QString, QPushButton*>> actions;
        if (editor->saveButton())
            actions.append({QStringLiteral("저장"), editor->saveButton()});
        for (QPushButton* button : editor->findChildren<QPushButton*>())
            if (button->text() == QStringLiteral("임시저장"))
                actions.append({QStringLiteral("임시저장"), button});
        return actions;
    }
};

// Presses every writing action of the editor once `refuse` (which answers how to stop) makes
// writes fail, and checks what each failure leaves: `cause` on a bar that stays, the form.
void EditorHeldDatabase::everyWriteFails(const std::function<std::function<void()>()>& refuse, const QString& cause)
{
    const test::OpenEditor open = GetParam().prepare(site);
    DocEditor* editor = open(&window);
    editor->resize(window.size());
    editor->show();
    ASSERT_TRUE(test::waitUntil([&] { return !editor->isPreparing(); }));
    test::settle();
    QLineEdit* field = firstTypingField(editor);
    if (field)
        field->setText(kTyped);

    int writes = 0;
    QList<std::pair<QString, QPushButton*>> actions = writingActions(editor);
    ASSERT_FALSE(actions.isEmpty()) << GetParam().name << " offers no save";
    // The statement's first page stores what was typed before it moves on: a write too.
    if (auto* nav = editor->findChild<ShcPageNav*>(); nav && editor->inherits("veltaro::CostUsageEditor"))
        actions.append({QStringLiteral("다음"), nav->nextButton()});

    const std::function<void()> stopRefusing = refuse();
    for (const auto& [label, button] : actions) {
        SCOPED_TRACE(label.toStdString());
        if (Toast* old = Toast::current(&window))
            old->dismiss();
        test::settle();
        ASSERT_TRUE(button->isEnabled());
        const qsizetype sent = backend.waves().sent().size();
        button->click();
        ASSERT_TRUE(test::waitUntil([&] { return Toast::current(&window) && !editor->isSaving(); }))
            << GetParam().name << ": nothing said after a failed " << label.toStdString();
        test::settle();
        if (!triedToWrite(backend.waves().sent().mid(sent)))
            continue; // refused before writing (an empty form): nothing failed
        ++writes;
        Toast* toast = Toast::current(&window);
        ASSERT_TRUE(toast);
        EXPECT_TRUE(toast->text().contains(QStringLiteral("실패")) && toast->text().contains(cause))
            << GetParam().name << ": " << toast->text().toStdString();
        EXPECT_TRUE(toast->findChild<QPushButton*>(QStringLiteral("toastClose")))
            << "a failure stays until it is closed: " << toast->text().toStdString();
        EXPECT_FALSE(editor->hasLeft()) << "a failed " << label.toStdString() << " stays in the editor";
        if (field) {
            EXPECT_EQ(field->text(), kTyped);
        }
    }
    if (nothingToWriteWhenOpened().contains(GetParam().name))
        EXPECT_EQ(writes, 0) << "writes now: take it off the list";
    else
        EXPECT_GT(writes, 0) << GetParam().name << " wrote nothing";
    stopRefusing();
    delete editor;
    test::settle();
}

TEST_P(EditorHeldDatabase, EveryWriteSaysSoOnABarThatStaysAndKeepsTheForm)
{
    everyWriteFails(
        [this]() -> std::function<void()> {
            auto lock = std::make_shared<test::LockedDatabase>(
                QDir(backend.dataDir()).filePath(EmbeddedProject::kDatabaseFile));
            return [lock] { lock->release(); };
        },
        kBusy);
}

// Every write reaches the same project opened once more with bounds no write fits in, as a
// server refuses a request past its bounds (54000).
TEST_P(EditorHeldDatabase, EveryWriteTooLargeForTheServerSaysSoAndKeepsTheForm)
{
    everyWriteFails(
        [this]() -> std::function<void()> {
            EmbeddedOptions nothingFits;
            // Below zero: not even a write of no rows (a statement's empty lines) fits.
            nothingFits.writeBounds = {.rowsPerWrite = -1, .opsPerSave = -1};
            std::shared_ptr<EmbeddedProject> bounded = EmbeddedProject::open(backend.dataDir(), nothingFits);
            backend.intercept([bounded](const HttpRequest& r) -> std::optional<HttpResponse> {
                if (r.method == "GET" || r.method == "HEAD" || !test::pathOf(r).startsWith(QStringLiteral("/rest/")))
                    return std::nullopt;
                return bounded->send(r);
            });
            return [this] { backend.intercept({}); };
        },
        kTooLarge);
}

INSTANTIATE_TEST_SUITE_P(EveryEditor, EditorHeldDatabase, ::testing::ValuesIn(test::everyEditor()),
                         [](const ::testing::TestParamInfo<EditorCase>& info) { return info.param.name; });

// ---- the opening ----

struct NewEditor {
    const char* name;
    const char* table;
    const char* column; // where the typed text is stored
    std::function<DocEditor*(const test::SiteRef& site, QWidget* window)> open;
    // Puts the typed text in its field and picks what a save needs.
    std::function<void(DocEditor* editor)> fill;
};

QList<NewEditor> newEditors()
{
    return {
        {"RaTbmWrite", "tbm_logs", "work_name",
         [](const test::SiteRef& s, QWidget* w) -> DocEditor* {
             return new RaTbmWrite(
                 s, std::nullopt, [] {}, w);
         },
         [](DocEditor* e) {
             static_cast<RaTbmWrite*>(e)->field(QStringLiteral("work_name"))->setText(kTypedAtOpening);
         }},
        {"SafetyCouncilWrite", "safety_council_logs", "place",
         [](const test::SiteRef& s, QWidget* w) -> DocEditor* {
             return new SafetyCouncilWrite(
                 s, std::nullopt, [] {}, w);
         },
         [](DocEditor* e) { static_cast<SafetyCouncilWrite*>(e)->placeField()->setText(kTypedAtOpening); }},
        {"RaMeetingWrite", "ra_meeting_logs", "place",
         [](const test::SiteRef& s, QWidget* w) -> DocEditor* {
             return new RaMeetingWrite(
                 s, std::nullopt, [] {}, w);
         },
         [](DocEditor* e) { static_cast<RaMeetingWrite*>(e)->placeField()->setText(kTypedAtOpening); }},
        {"PhotoSheetWrite", "photo_sheets", "title",
         [](const test::SiteRef& s, QWidget* w) -> DocEditor* {
             return new PhotoSheetWrite(
                 s, std::nullopt, [] {}, w);
         },
         [](DocEditor* e) { static_cast<PhotoSheetWrite*>(e)->titleField()->setText(kTypedAtOpening); }},
        {"EducationLogWriteScreen", "education_logs", "instructor",
         [](const test::SiteRef&, QWidget* w) -> DocEditor* { return new EducationLogWriteScreen(std::nullopt, w); },
         [](DocEditor* e) {
             auto* log = static_cast<EducationLogWriteScreen*>(e);
             log->chooseKind(EduKind::all().first().code);
             log->instructorField()->setText(kTypedAtOpening);
         }},
    };
}

// The answer lost: every write reaches the project and is applied, and its answer never
// comes back, as when a connection drops right after the server committed.
enum class Fault { heldDatabase, fullDisk, answerLost };

const char* faultName(Fault fault)
{
    switch (fault) {
    case Fault::heldDatabase: return "HeldDatabase";
    case Fault::fullDisk: return "FullDisk";
    case Fault::answerLost: return "AnswerLost";
    }
    return "";
}

struct Case {
    NewEditor editor;
    Fault fault;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.editor.name << ' ' << faultName(c.fault); }

QList<Case> cases()
{
    QList<Case> all;
    for (const NewEditor& editor : newEditors())
        for (Fault fault : {Fault::heldDatabase, Fault::fullDisk, Fault::answerLost})
            all.append({editor, fault});
    return all;
}

struct EditorOpeningFailure : ::testing::TestWithParam<Case>, test::EditorBench {
    EditorOpeningFailure() : EditorBench(heldSoonAnswered()) {}
    ~EditorOpeningFailure() override { backend.intercept({}); }

    // Every write of the tables answers as a full disk does.
    void fillTheDisk()
    {
        backend.intercept([](const HttpRequest& r) -> std::optional<HttpResponse> {
            if (r.method == "GET" || r.method == "HEAD" || !test::pathOf(r).startsWith(QStringLiteral("/rest/")))
                return std::nullopt;
            return EmbeddedProject::diskFullResponse(r);
        });
    }

    void loseTheAnswers()
    {
        backend.intercept([this](const HttpRequest& r) -> std::optional<HttpResponse> {
            if (r.method == "GET" || r.method == "HEAD" || !test::pathOf(r).startsWith(QStringLiteral("/rest/")))
                return std::nullopt;
            backend.project().send(r);
            throw NetworkError(NetworkFailure::unreachable);
        });
    }
};

TEST_P(EditorOpeningFailure, SaysSoKeepsWhatIsTypedAndTheSaveMakesTheRowOnceTheCauseIsGone)
{
    const Case c = GetParam();
    std::optional<test::LockedDatabase> lock;
    if (c.fault == Fault::heldDatabase)
        lock.emplace(QDir(backend.dataDir()).filePath(EmbeddedProject::kDatabaseFile));
    else if (c.fault == Fault::fullDisk)
        fillTheDisk();
    else
        loseTheAnswers();
    const qsizetype rowsBefore = test::tableRows(c.editor.table).size();

    DocEditor* editor = c.editor.open(site, &window);
    editor->resize(window.size());
    editor->show();
    ASSERT_TRUE(test::waitUntil([&] { return !editor->isPreparing() && Toast::current(&window); }));
    test::settle();
    const QString opening = Toast::current(&window)->text();
    EXPECT_TRUE(opening.startsWith(QStringLiteral("초기화 실패: ")) && opening.endsWith(DocEditor::createdAtSave))
        << opening.toStdString();
    const QString cause = c.fault == Fault::heldDatabase ? kBusy
                          : c.fault == Fault::fullDisk   ? embedded::kDiskFullText
                                                         : QStringLiteral("서버에 연결할 수 없습니다");
    EXPECT_TRUE(opening.contains(cause)) << opening.toStdString();
    EXPECT_FALSE(editor->docId());
    c.editor.fill(editor);

    // Still held: the save says so and keeps the form. (Some saves commit a syllable being
    // composed first, and start a moment later.)
    const auto said = [&](const QString& start) {
        return Toast::current(&window) && Toast::current(&window)->text().startsWith(start) && !editor->isSaving();
    };
    editor->saveButton()->click();
    EXPECT_TRUE(test::waitUntil([&] { return said(QStringLiteral("저장 실패: ")); }))
        << Toast::current(&window)->text().toStdString();
    EXPECT_FALSE(editor->hasLeft());

    if (lock)
        lock->release();
    backend.intercept({});
    editor->saveButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return editor->docId() && !editor->isSaving(); }))
        << (Toast::current(&window) ? Toast::current(&window)->text().toStdString() : "");
    test::settle();
    const QJsonObject stored = test::storedRow(c.editor.table, *editor->docId());
    EXPECT_EQ(stored.value(c.editor.column).toString(), kTypedAtOpening) << "what was typed while the row was missing";
    EXPECT_EQ(test::tableRows(c.editor.table).size(), rowsBefore + 1)
        << "one row, whether the opening or the save made it";
    delete editor;
    test::settle();
}

INSTANTIATE_TEST_SUITE_P(NewDocuments, EditorOpeningFailure, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.editor.name) + faultName(info.param.fault);
                         });

} // namespace
} // namespace veltaro
