#include "desktop/widgets/kit/doc_editor.h"

#include "desktop/desktop_router.h"
#include "desktop/widgets/kit/form_guard.h"
#include "desktop/widgets/kit/kit_icons.h"
#include "desktop/widgets/kit/unsaved_question.h"
#include "models/sites/site.h"
#include "platform/async/async.h"
#include "platform/system/freed_memory.h"
#include "theme/app_colors.h"
#include "theme/theme_roles.h"
#include "utils/responsive.h"
#include "widgets/controls.h"
#include "widgets/svg_icon.h"
#include "widgets/toast.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QShowEvent>
#include <QStackedWidget>
#include <QTextEdit>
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
    std::lock_guard creating(creating_);
    if (const std::optional<QString> known = value())
        return *known;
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
    stack_->addWidget(preparing);
    layout->addWidget(stack_);
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
}

DocEditor::~DocEditor()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        QTimer::singleShot(0, app, &returnFreedMemory);
}

void DocEditor::setContent(QWidget* content)
{
    stack_->addWidget(content);
    if (!preparing_)
        stack_->setCurrentWidget(content);
}

QWidget* DocEditor::buildHeader(const QString& heading, const QList<QPushButton*>& actions,
                                std::function<void()> onSave)
{
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    backButton_ =
        iconButton(kitIcon(KitIcon::chevronLeft, AppColors::text, 22), QStringLiteral("목록"), [this] { leave(); });
    row->addWidget(backButton_);
    auto* title = new QLabel(heading);
    setRole(title, "editorHeading");
    row->addWidget(title);
    row->addStretch(1);
    for (QPushButton* action : actions) {
        actions_.append(action);
        row->addWidget(action);
    }
    saveButton_ = new QPushButton(svgIcon(QStringLiteral("save"), Qt::white, 18), QStringLiteral("저장"));
    saveButton_->setCursor(Qt::PointingHandCursor);
    setRole(saveButton_, "editorSave");
    saveAction_ = std::move(onSave);
    connect(saveButton_, &QPushButton::clicked, this, [this] { saveAction_(); });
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

void DocEditor::createOnOpen(std::function<QString()> create, std::function<void()> ready, OnError onFailure)
{
    create_ = create;
    runAsync(
        this, [id = id_, create = std::move(create)] { return id->ensure(create); },
        [this, ready](const QString&) {
            showPrepared();
            forgetChanges();
            if (ready)
                ready();
        },
        [this, ready, onFailure](std::exception_ptr error) {
            showPrepared();
            forgetChanges();
            Toast::showFailure(this,
                               failureMessage(QStringLiteral("초기화"), error) + QLatin1Char('\n') + createdAtSave);
            if (onFailure)
                onFailure(error);
            if (ready)
                ready();
        });
}

void DocEditor::withDocId(std::function<void(const QString& id)> use)
{
    if (const std::optional<QString> known = docId()) {
        use(*known);
        return;
    }
    if (!create_)
        return;
    runAsync(
        this, [id = id_, create = create_] { return id->ensure(create); }, [use](const QString& id) { use(id); },
        [this](std::exception_ptr error) { Toast::showFailure(this, QStringLiteral("생성"), error); });
}

void DocEditor::startLoad(std::function<void()> load, std::function<void()> apply)
{
    runAsync(
        this, std::move(load),
        [this, apply = std::move(apply)] {
            loadFailed_ = false;
            apply();
            showPrepared();
            forgetChanges();
        },
        [this](std::exception_ptr error) {
            failLoad(error);
            showPrepared();
        });
}

void DocEditor::showPrepared()
{
    preparing_ = false;
    if (stack_->count() > 1)
        stack_->setCurrentIndex(stack_->count() - 1);
}

void DocEditor::reload()
{
    if (!retryLoad_)
        return;
    preparing_ = true;
    stack_->setCurrentIndex(0);
    retryLoad_();
}

void DocEditor::leave() { requestLeave({}); }

void DocEditor::requestLeave(std::function<void()> elsewhere)
{
    if (left_)
        return;
    // The field being typed in lets go first: a syllable half composed is committed, and a
    // field that stores when it is left (a photo caption) stores now.
    if (QWidget* focused = QApplication::focusWidget(); focused && isAncestorOf(focused))
        focused->clearFocus();
    if (!hasUnsavedChanges()) {
        leaveNow(std::move(elsewhere));
        return;
    }
    // An editor without a save of its own has nowhere to put the work: 버리기 only.
    const UnsavedOffer offer = saveAction_ ? UnsavedOffer::saveOrDiscard : UnsavedOffer::discardOnly;
    switch (UnsavedQuestion::instance().ask(this, offer)) {
    case UnsavedChoice::cancel: return;
    case UnsavedChoice::discard:
        changes_.discard();
        leaveNow(std::move(elsewhere));
        return;
    case UnsavedChoice::save:
        leaveAfterSave_ = std::move(elsewhere);
        if (saveAction_)
            saveAction_();
        return;
    }
}

void DocEditor::leaveNow(std::function<void()> elsewhere)
{
    if (left_)
        return;
    if (!elsewhere && leaveAfterSave_)
        elsewhere = *leaveAfterSave_;
    leaveAfterSave_.reset();
    left_ = true;
    if (elsewhere)
        elsewhere();
    else if (onClose_)
        onClose_();
}

bool DocEditor::hasUnsavedChanges() const { return !left_ && changes_.changed(); }

void DocEditor::leaveEditorsIn(QWidget* scope, std::function<void()> proceed)
{
    leaveFormsIn(scope, std::move(proceed));
}

bool DocEditor::unsavedIn(const QWidget* scope) { return unsavedFormsIn(scope); }

void DocEditor::forgetChanges() { changes_.forget(); }

QStringList DocEditor::formState() const
{
    QStringList state;
    // The page shown once prepared; the busy page holds nothing.
    for (int i = 1; i < stack_->count(); ++i)
        collectFormState(stack_->widget(i), state);
    return state;
}

bool DocEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (!isInputInside(this, watched, event))
        return false;
    changes_.noteInput(!preparing_ && !left_);
    // A question answered "저장" whose save was refused (a field to fill first): the person
    // goes on here.
    if (leaveAfterSave_ && !saving_)
        leaveAfterSave_.reset();
    return false;
}

void DocEditor::leaveSaying(const QString& message)
{
    if (left_)
        return;
    Toast::show(window(), message);
    leave();
}

void DocEditor::adoptDocId(const QString& id)
{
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
    if (isVisible())
        refit();
}

void DocEditor::refit()
{
    const Responsive measured = Responsive::of(this);
    if (fittedWide_ == measured.isTablet())
        return;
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

bool DocEditor::refusesWrites()
{
    if (loadFailed_)
        refuseSave();
    return loadFailed_;
}

void DocEditor::save(SaveTask task, std::function<void()> onSaved, OnError onFailed)
{
    runWrite(std::move(task), std::move(onSaved), std::move(onFailed), true);
}

void DocEditor::writeBeside(SaveTask task, std::function<void()> onDone, OnError onFailed)
{
    runWrite(std::move(task), std::move(onDone), std::move(onFailed), false);
}

void DocEditor::runWrite(SaveTask task, std::function<void()> onDone, OnError onFailed, bool storesForm)
{
    if (refusesWrites()) {
        leaveAfterSave_.reset();
        return;
    }
    setSaving(true);
    auto saved = std::make_shared<const QStringList>(storesForm ? changes_.state() : QStringList());
    const quint64 inputsAtStart = changes_.inputs();
    runAsyncOn(
        veltaro::savePool(), this,
        [task = std::move(task), id = id_, create = storesForm ? create_ : std::function<QString()>()] {
            // A new document whose row the opening could not create gets it now.
            if (create)
                id->ensure(create);
            task(*id);
        },
        [this, saved, inputsAtStart, storesForm, onDone = std::move(onDone)] {
            setSaving(false);
            // What was typed while the save ran is still to be saved; otherwise the form is as
            // saved (rows it removed may linger until their deferred deletion). A write beside
            // the form leaves it as unsaved as it was.
            if (storesForm)
                changes_.savedAs(*saved, inputsAtStart);
            if (left_)
                return;
            QPointer<DocEditor> alive(this);
            if (onDone)
                onDone();
            if (storesForm && alive && !left_ && leaveAfterSave_)
                leaveNow({});
        },
        [this, storesForm, onFailed = std::move(onFailed)](std::exception_ptr error) {
            setSaving(false);
            if (storesForm)
                leaveAfterSave_.reset();
            if (left_)
                return;
            if (onFailed)
                onFailed(error);
            else
                Toast::showFailure(this, QStringLiteral("저장"), error);
        });
}

void DocEditor::writeThenGo(SaveTask write, std::function<QString()> address)
{
    save(std::move(write), [this, address = std::move(address)] {
        const QString to = address();
        if (DesktopRouter* router = DesktopRouter::of(this); router && !to.isEmpty())
            router->go(to);
    });
}

void DocEditor::setSaving(bool saving)
{
    saving_ = saving;
    for (const QPointer<QPushButton>& action : std::as_const(actions_))
        if (action)
            action->setEnabled(!saving);
    if (saveButton_)
        saveButton_->setVisible(!saving);
    if (savingBar_)
        savingBar_->setVisible(saving);
    emit savingChanged(saving);
}

} // namespace veltaro

#include "moc_doc_editor.cpp"
