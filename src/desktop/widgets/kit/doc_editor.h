#pragma once

#include "desktop/widgets/kit/form_guard.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace veltaro {

class Responsive;
struct Profile;
struct Site;

// The id of the document an editor writes, shared with the editor's background saves. It is
// kept as soon as the row is created, even when the rest of that save fails, so a retried
// save updates the row instead of making a second one. Thread-safe.
class DocumentId {
public:
    explicit DocumentId(std::optional<QString> id = std::nullopt);

    std::optional<QString> value() const;
    // The id; when there is none yet, `create` inserts the row and answers its id. Callers
    // queue here, so two of them never create two rows.
    QString ensure(const std::function<QString()>& create);

private:
    std::mutex creating_;
    mutable std::mutex valueMutex_;
    std::optional<QString> id_;
};

// The frame every document editor stands on:
// - a busy bar until the editor is prepared: its row created at once for a new document
//   (createOnOpen), or what it holds read (loadOnOpen); a row that could not be created then
//   is created by the next save (or withDocId), so what was typed meanwhile is kept;
// - after a failed load, "저장" is refused with a message until a reload succeeds, so an
//   empty form never overwrites stored rows;
// - a save is one background task that finishes even when the user leaves; its answer is
//   shown only while this editor is still shown;
// - an optional header: back button "목록", heading, the editor's actions, and a filled "저장"
//   that becomes a busy bar while saving (the actions are disabled meanwhile);
// - leaving (the back button, the sidebar, a sub-tab, signing out, closing the window) with
//   changes not yet saved asks first: 저장 / 저장 안 함 / 취소 (UnsavedQuestion);
// - an account whose rights will not let it write the document (writesTo) gets it read-only
//   from the start, with the reason above the page.
class DocEditor : public QWidget, public UnsavedForm {
    Q_OBJECT
public:
    using OnError = std::function<void(std::exception_ptr)>;
    // A save's work. Runs on a worker thread: it captures values, never widgets.
    using SaveTask = std::function<void(DocumentId& id)>;

    static inline const QString refusedAfterFailedLoad =
        QStringLiteral("내용을 불러오지 못해 저장할 수 없습니다. 다시 불러온 뒤 저장하세요.");
    static inline const QString reloadLabel = QStringLiteral("다시 불러오기");
    // After an opening insert failed, beside its reason.
    static inline const QString createdAtSave = QStringLiteral("입력한 내용은 저장할 때 함께 만듭니다.");
    // Before the reason of an editor the account may only read.
    static inline const QString readOnlyLead = QStringLiteral("읽기 전용 — ");
    // When the server refused the opening insert for the account's rights and the rules say no more.
    static inline const QString noWriteRight = QStringLiteral("이 계정에는 이 문서를 저장할 권한이 없습니다.");

    // Once the editor and its widgets are gone, the style forgets them and what they freed
    // goes back to the system.
    ~DocEditor() override;

    const Site& site() const { return *site_; }
    std::optional<QString> docId() const { return id_->value(); }
    bool isPreparing() const { return preparing_; }
    bool isSaving() const { return saving_; }
    bool hasLoadFailed() const { return loadFailed_; }
    bool hasLeft() const { return left_; }
    QToolButton* backButton() const { return backButton_; }
    QPushButton* saveButton() const { return saveButton_; }
    // Why the account may only read this document ("" while it may write): shown above the
    // page, every input read-only and every button but the way back and the page moves off.
    const QString& readOnlyReason() const { return readOnlyReason_; }
    QLabel* readOnlyBanner() const { return readOnlyBanner_; }

    // Runs the close action once; with unsaved changes, only after the question (저장 leaves
    // once that save succeeded, 취소 stays). Saves under way still finish; their answers are
    // dropped.
    void leave();
    // Whether the form differs from what was last loaded or saved. A form nobody has touched
    // since has none, whatever its async parts filled in meanwhile.
    bool hasUnsavedChanges() const override;
    // Leaves for `elsewhere` (none: the close action), asking first as leave() does.
    void requestLeave(std::function<void()> elsewhere) override;
    // leaveFormsIn and unsavedFormsIn (form_guard.h), for the callers that know the editor.
    static void leaveEditorsIn(QWidget* scope, std::function<void()> proceed);
    static bool unsavedIn(const QWidget* scope);
    // Leaves with `message` (e.g. "저장 완료") shown on the window, where it outlives this
    // editor: the host usually deletes the editor on leaving.
    void leaveSaying(const QString& message);
    // Reads the document again after a failed load, with the reader given to loadOnOpen.
    void reload();

signals:
    void savingChanged(bool saving);

protected:
    // `id`: the stored document's id, none for a new one.
    DocEditor(const Site& site, std::optional<QString> id, std::function<void()> onClose, QWidget* parent = nullptr);

    // The editor's page, shown once it is prepared.
    void setContent(QWidget* content);
    // Back button, heading, `actions` and "저장" (which calls `onSave`), for the content's top.
    QWidget* buildHeader(const QString& heading, const QList<QPushButton*>& actions, std::function<void()> onSave);
    // An outlined header button with a green icon, e.g. "PDF 다운로드".
    static QPushButton* outlinedButton(const QString& icon, const QString& label);

    // Inserts the new document's row at once (`create` answers its id) and then shows the
    // content; `ready` runs either way. A failed insert shows "초기화 실패: " and the reason on
    // a bar that stays, saying the save will make the row (`onFailure`, when given, runs too).
    void createOnOpen(std::function<QString()> create, std::function<void()> ready, OnError onFailure = {});
    // Hands the document's id to `use`: at once when its row exists, else once the row is
    // created (the opening's insert again); a failure says "생성 실패: " and runs nothing.
    void withDocId(std::function<void(const QString& id)> use);
    // Reads what the document holds and hands it to `apply`, then shows the content. A failure
    // shows "불러오기 실패: " and refuses "저장" until reload() succeeds.
    template <typename Data>
    void loadOnOpen(std::function<Data()> load, std::function<void(Data)> apply);
    // Shows the content of an editor that has nothing to fetch.
    void showPrepared();
    // Takes the id of a stored document the load found (a day's log looked up by its date);
    // an editor that already has an id keeps it.
    void adoptDocId(const QString& id);
    // The table whose row "저장" puts (its children follow the row's rights): once prepared, an
    // editor the account may not write says so and stays read-only. The account is read again
    // as the editor opens, so one deactivated or moved since signing in is told too.
    void writesTo(const QString& table);

    // Lays the editor out for its window: runs when the editor is shown and again whenever
    // the window crosses the wide/narrow line (Responsive::isTablet). Wide or narrow is
    // decided here, never in the constructor, where the editor has no window yet.
    virtual void fitWindow(const Responsive& window);

    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Tab and Shift+Tab follow the page as it reads (readingOrderStops), rows made or rebuilt
    // late included, and leave the editor only past its last or first control.
    bool focusNextPrevChild(bool next) override;

    // What the form holds, compared to tell unsaved changes. By default the values of its
    // inputs: text fields, choices, ticks, and the "formValue" property that a widget holding
    // a value of its own (a seal, a signature) keeps; widgets marked with the property
    // "formStateSkip" are left out with what they hold, but for their own "formValue". An
    // editor adds what it keeps
    // outside its inputs.
    virtual QStringList formState() const;

    // Runs `task` in the background (saves run one after another). `onSaved`, or `onFailed`
    // (default: "저장 실패: " and the error), runs only while this editor is still shown.
    void save(SaveTask task, std::function<void()> onSaved, OnError onFailed = {});
    // A write that does not store the form (records made by an import, a file written): it
    // queues with the saves and shows the busy bar as they do, but what the form holds stays
    // as unsaved as it was, so leaving afterwards still asks.
    void writeBeside(SaveTask task, std::function<void()> onDone, OnError onFailed = {});
    // A page change of a paged document: `write` stores the form first, and the page at
    // `address` (asked once the row exists) opens only when it is stored. A failed write keeps
    // this page with the form as typed and says "저장 실패: " on a bar that stays until the
    // person acts.
    void writeThenGo(SaveTask write, std::function<QString()> address);
    // For a load that built part of the form before it failed (called from loadOnOpen's
    // `apply`): "불러오기 실패: " with "다시 불러오기", and "저장" refused until a reload succeeds.
    void failLoad(std::exception_ptr error);
    // After a failed load, or in an editor the account may only read: shows the refusal
    // "저장" gets and answers true. Every other write of the form (output, a page change) asks
    // first, so the defaults never reach the stored row.
    bool refusesWrites();

private:
    // Runs `load` in the background, then `apply` on this editor while it lives, or the
    // failure path of a load.
    void startLoad(std::function<void()> load, std::function<void()> apply);
    void runWrite(SaveTask task, std::function<void()> onDone, OnError onFailed, bool storesForm);
    void setSaving(bool saving);
    void refuseSave();
    void refit();
    // Runs `elsewhere` (none: the close action) and marks the editor left; a leave that waited
    // for a save goes where the person asked.
    void leaveNow(std::function<void()> elsewhere);
    void forgetChanges();
    // Reads the rights of `profile` (none: as signed in) on the table writesTo named, once
    // prepared; a refusal makes the editor read-only.
    void checkRights(const std::optional<Profile>& profile);
    // `opening` with the account's read beside it, once (runTogether: the same wave).
    std::function<void()> withAccountRead(std::function<void()> opening);
    // After the server refused a save or did not find its row: reads the account again, and
    // when its rights no longer let it write, says why, read-only from then on.
    void recheckRightsAfterRefusal();
    void makeReadOnly(const QString& reason);
    // Makes `widget`, inside the page, read-only: inputs read-only, other controls disabled.
    void holdReadOnly(QWidget* widget) const;

    std::unique_ptr<const Site> site_;
    std::shared_ptr<DocumentId> id_;
    std::function<void()> onClose_;
    std::function<void()> retryLoad_;
    std::function<QString()> create_;
    std::function<void()> saveAction_;
    FormChanges changes_{[this] { return formState(); }};
    // Set by "저장" of the question until that save ends: where leaving goes (none: the
    // close action).
    std::optional<std::function<void()>> leaveAfterSave_;
    bool preparing_ = true;
    bool saving_ = false;
    int writesRunning_ = 0;
    bool loadFailed_ = false;
    bool left_ = false;
    std::optional<bool> fittedWide_;
    QString writtenTable_;
    bool accountToRead_ = false;
    QString readOnlyReason_;
    // The account as read again while opening; none until it answers (or when it cannot).
    std::shared_ptr<std::optional<Profile>> freshAccount_;

    QStackedWidget* stack_ = nullptr;
    QToolButton* backButton_ = nullptr;
    QPushButton* saveButton_ = nullptr;
    QProgressBar* savingBar_ = nullptr;
    QLabel* readOnlyBanner_ = nullptr;
    QList<QPointer<QPushButton>> actions_;
};

template <typename Data>
void DocEditor::loadOnOpen(std::function<Data()> load, std::function<void(Data)> apply)
{
    retryLoad_ = [this, load, apply] { loadOnOpen<Data>(load, apply); };
    // Filled on the worker, read back on this editor's thread after the load's answer arrives.
    auto data = std::make_shared<std::optional<Data>>();
    startLoad([load, data] { data->emplace(load()); }, [apply, data] { apply(std::move(**data)); });
}

} // namespace veltaro
