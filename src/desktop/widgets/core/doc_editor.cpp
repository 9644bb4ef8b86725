/*
 * Provides the frame of a document editor: a busy page until the content is ready, a header with
 * back and save buttons, and saves that run off the GUI thread. createOnOpen and startLoad both
 * end in showPrepared, which swaps the busy page for the content. Background tasks share the
 * DocumentId rather than reach into the editor, so creation and saves agree on one id. A failed
 * load sets loadFailed_, which makes save refuse until a load succeeds, and left_ lets the editor
 * close only once.
 */
#include "desktop/widgets/core/doc_editor.h"

#include "desktop/widgets/core/kit_icons.h"
#include "models/core/site.h"
#include "platform/async/async.h"
#include "platform/system/freed_memory.h"
#include "theme/app_colors.h"
#include "theme/theme_roles.h"
#include "utils/responsive.h"
#include "widgets/controls.h"
#include "widgets/svg_icon.h"
#include "widgets/toast.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QResizeEvent>
#include <QShowEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace veltaro {

// ---- DocumentId ----

DocumentId::DocumentId(std::optional<QString> id) : id_(std::move(id)) {}

std::optional<QString> DocumentId::value() const
{
    std::lock_guard lock(valueMutex_);
    return id_;
}

QString DocumentId::ensure(const std::function<QString()>& create)
{
    // Held while create runs, so of two threads asking at once one creates the document and the
    // other waits, then finds its id.
    std::lock_guard creating(creating_);
    if (const std::optional<QString> known = value())
        return *known;
    // Runs without valueMutex_, so value() need not wait for it. If it throws, id_ stays unset and
    // the next ensure tries again.
    const QString made = create();
    std::lock_guard lock(valueMutex_);
    id_ = made;
    return made;
}

// ---- DocEditor ----

DocEditor::DocEditor(const Site& site, std::optional<QString> id, std::function<void()> onClose, QWidget* parent)
    : QWidget(parent), site_(std::make_unique<const Site>(site)), id_(std::make_shared<DocumentId>(std::move(id))),
      onClose_(std::move(onClose))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    stack_ = new QStackedWidget;
    auto* preparing = new QWidget;
    (new QVBoxLayout(preparing))->addWidget(busyBar(120), 0, Qt::AlignCenter);
    // The busy page must stay at index 0: reload returns to it by number, and showPrepared takes a
    // count above 1 to mean that content exists.
    stack_->addWidget(preparing);
    layout->addWidget(stack_);
}

DocEditor::~DocEditor()
{
    // The child widgets still exist at this point, so the call waits for the event loop, by which
    // time they are gone. The application is the context because this object would cancel the
    // timer by dying.
    if (QCoreApplication* app = QCoreApplication::instance())
        QTimer::singleShot(0, app, &returnFreedMemory);
}

void DocEditor::setContent(QWidget* content)
{
    stack_->addWidget(content);
    // Content that arrives during preparation stays hidden until showPrepared; content that
    // arrives later is shown at once.
    if (!preparing_)
        stack_->setCurrentWidget(content);
}

QWidget* DocEditor::buildHeader(const QString& heading, const QList<QPushButton*>& actions,
                                std::function<void()> onSave)
{
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    backButton_ = iconButton(kitIcon(KitIcon::chevronLeft, AppColors::text, 22), QStringLiteral("목록"),
                             [this] { leave(); });
    row->addWidget(backButton_);
    auto* title = new QLabel(heading);
    setRole(title, "editorHeading");
    row->addWidget(title);
    row->addStretch(1);
    // These buttons and the save button are collected in actions_, so that setSaving can disable
    // them together.
    for (QPushButton* action : actions) {
        actions_.append(action);
        row->addWidget(action);
    }
    saveButton_ = new QPushButton(svgIcon(QStringLiteral("save"), Qt::white, 18), QStringLiteral("저장"));
    saveButton_->setCursor(Qt::PointingHandCursor);
    setRole(saveButton_, "editorSave");
    connect(saveButton_, &QPushButton::clicked, this, [onSave = std::move(onSave)] { onSave(); });
    pressOnSaveKey(this, saveButton_);
    actions_.append(saveButton_);
    row->addWidget(saveButton_);
    savingBar_ = busyBar(60);
    savingBar_->hide();
    row->addWidget(savingBar_);
    return header;
}

QPushButton* DocEditor::outlinedButton(const QString& icon, const QString& label)
{
    auto* button = new QPushButton(svgIcon(icon, AppColors::documentAccent, 18), label);
    button->setCursor(Qt::PointingHandCursor);
    setRole(button, "editorAction");
    return button;
}

// Runs `ready` after a failure too, following onFailure, so the editor opens even when no document
// could be created. The id is then still unset, and a later ensure can create it.
void DocEditor::createOnOpen(std::function<QString()> create, std::function<void()> ready, OnError onFailure)
{
    runAsync(
        this, [id = id_, create = std::move(create)] { return id->ensure(create); },
        [this, ready](const QString&) {
            showPrepared();
            if (ready)
                ready();
        },
        [this, ready, onFailure](std::exception_ptr error) {
            showPrepared();
            if (onFailure)
                onFailure(error);
            if (ready)
                ready();
        });
}

// `load` runs on a worker thread and must not touch widgets; `apply` runs back on the GUI thread,
// before showPrepared, so the content is filled in by the time it appears.
void DocEditor::startLoad(std::function<void()> load, std::function<void()> apply)
{
    runAsync(
        this, std::move(load),
        [this, apply = std::move(apply)] {
            loadFailed_ = false;
            apply();
            showPrepared();
        },
        [this](std::exception_ptr error) {
            failLoad(error);
            showPrepared();
        });
}

void DocEditor::showPrepared()
{
    preparing_ = false;
    // The last page is the content added most recently. With only the busy page present nothing
    // switches, and setContent does it later because preparing_ is already false.
    if (stack_->count() > 1)
        stack_->setCurrentIndex(stack_->count() - 1);
}

void DocEditor::reload()
{
    if (!retryLoad_)
        return;
    // Set again so that a setContent during the retry does not uncover the content early.
    // retryLoad_ has to end in showPrepared, or the busy page stays.
    preparing_ = true;
    stack_->setCurrentIndex(0);
    retryLoad_();
}

void DocEditor::leave()
{
    if (left_)
        return;
    // Set before the callback, so a leave() from within it returns at once. Nothing is touched
    // after onClose_, which may dispose of the editor.
    left_ = true;
    if (onClose_)
        onClose_();
}

void DocEditor::leaveSaying(const QString& message)
{
    if (left_)
        return;
    // Shown on the window, as the editor itself is about to close, and before leave(), after which
    // window() may no longer be callable.
    Toast::show(window(), message);
    leave();
}

void DocEditor::adoptDocId(const QString& id)
{
    // An id that is already known wins: with "a" stored, adopting "b" keeps "a".
    id_->ensure([&] { return id; });
}

void DocEditor::fitWindow(const Responsive&) {}

void DocEditor::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    refit();
}

void DocEditor::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A hidden editor may not have its final size yet; showEvent measures it instead.
    if (isVisible())
        refit();
}

void DocEditor::refit()
{
    const Responsive measured = Responsive::of(this);
    if (fittedWide_ == measured.isTablet())
        return;
    // Stored before the call, so a resize caused by fitWindow that stays in the same width class
    // stops at the check above. Resizing within one class never calls fitWindow again.
    fittedWide_ = measured.isTablet();
    fitWindow(measured);
}

void DocEditor::refuseSave()
{
    Toast::showPersistent(this, refusedAfterFailedLoad, {.actionLabel = reloadLabel, .action = [this] { reload(); }});
}

void DocEditor::failLoad(std::exception_ptr error)
{
    loadFailed_ = true;
    Toast::showPersistent(this, failureMessage(QStringLiteral("불러오기"), error),
                          {.actionLabel = reloadLabel, .action = [this] { reload(); }});
}

// To be asked before a write: after a failed load the fields may not hold the stored document, and
// saving them could overwrite it. Besides answering, it shows the reload offer.
bool DocEditor::refusesWrites()
{
    if (loadFailed_)
        refuseSave();
    return loadFailed_;
}

void DocEditor::save(SaveTask task, std::function<void()> onSaved, OnError onFailed)
{
    if (refusesWrites())
        return;
    setSaving(true);
    // The task gets the DocumentId itself, not a copied id, so a first save can create the
    // document through ensure, and the shared pointer keeps it alive if the editor goes first.
    runAsyncOn(
        veltaro::savePool(), this, [task = std::move(task), id = id_] { task(*id); },
        [this, onSaved = std::move(onSaved)] {
            // Ends the saving state first, so the buttons work again even if onSaved or onFailed
            // starts another save. An editor already left gets neither callback.
            setSaving(false);
            if (!left_ && onSaved)
                onSaved();
        },
        [this, onFailed = std::move(onFailed)](std::exception_ptr error) {
            setSaving(false);
            if (left_)
                return;
            if (onFailed)
                onFailed(error);
            else
                Toast::showFailure(this, QStringLiteral("저장"), error);
        });
}

void DocEditor::setSaving(bool saving)
{
    saving_ = saving;
    for (const QPointer<QPushButton>& action : std::as_const(actions_))
        if (action)
            action->setEnabled(!saving);
    // Both pointers are tested because an editor can save without having built a header.
    if (saveButton_)
        saveButton_->setVisible(!saving);
    if (savingBar_)
        savingBar_->setVisible(saving);
    // Emitted last, so listeners find the buttons already in their new state.
    emit savingChanged(saving);
}

} // namespace veltaro

#include "moc_doc_editor.cpp"
