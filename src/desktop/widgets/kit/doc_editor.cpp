#include "desktop/widgets/kit/doc_editor.h"

#include "desktop/desktop_router.h"
#include "desktop/widgets/kit/form_guard.h"
#include "desktop/widgets/kit/kit_icons.h"
#include "desktop/widgets/kit/unsaved_question.h"
#include "models/accounts/profile.h"
#include "models/sites/site.h"
#include "platform/async/async.h"
#include "platform/async/together.h"
#include "platform/async/user_errors.h"
#include "platform/backend/backend_errors.h"
#include "platform/system/freed_memory.h"
#include "services/accounts/auth_service.h"
#include "services/accounts/profile_service.h"
#include "services/accounts/write_rights.h"
#include "services/kit/row_writes.h"
#include "theme/app_colors.h"
#include "theme/theme_roles.h"
#include "utils/responsive.h"
#include "widgets/controls.h"
#include "widgets/reading_order.h"
#include "widgets/svg_icon.h"
#include "widgets/toast.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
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
#include <QScrollArea>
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
      onClose_(std::move(onClose)), freshAccount_(std::make_shared<std::optional<Profile>>())
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    readOnlyBanner_ = new QLabel;
    setRole(readOnlyBanner_, "editorReadOnly");
    readOnlyBanner_->setTextFormat(Qt::PlainText);
    readOnlyBanner_->setWordWrap(true);
    readOnlyBanner_->hide();
    layout->addWidget(readOnlyBanner_);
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
    auto made = std::make_shared<QString>();
    std::function<void()> opening = [id = id_, create = std::move(create), made] { *made = id->ensure(create); };
    runAsync(
        this,
        [opening = withAccountRead(std::move(opening)), made] {
            opening();
            return *made;
        },
        [this, ready](const QString&) {
            showPrepared();
            forgetChanges();
            if (ready)
                ready();
        },
        [this, ready, onFailure](std::exception_ptr error) {
            showPrepared();
            forgetChanges();
            if (isRefusedForRights(error)) {
                // The save would be refused the same way: nothing typed here could be stored.
                if (readOnlyReason_.isEmpty())
                    makeReadOnly(noWriteRight);
            } else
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
        this, withAccountRead(std::move(load)),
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
    checkRights(*freshAccount_);
}

// ---- rights ----

void DocEditor::writesTo(const QString& table)
{
    writtenTable_ = table;
    // Read again with the opening's own reads (the same wave); an editor whose opening reads
    // nothing goes by the account as signed in until the server refuses it.
    accountToRead_ = AuthService::currentUserId().has_value();
    if (!preparing_)
        checkRights({});
}

namespace {
// The signed-in account as the server holds it now; none when it cannot be read (the
// profile as signed in still tells). Worker thread.
std::optional<Profile> readFreshAccount()
{
    try {
        return ProfileService::getCurrentProfile();
    } catch (...) {
        return std::nullopt;
    }
}
} // namespace

namespace {
// Whether the server answered that the account cannot reach what it wrote: refused for its
// rights, or the row hidden from it (not found, nothing changed). A cut connection is not.
bool refusedToThisAccount(const std::exception_ptr& error)
{
    if (isRefusedForRights(error))
        return true;
    try {
        std::rethrow_exception(error);
    } catch (const NoRowChangedError&) {
        return true;
    } catch (const PostgrestError& e) {
        return e.httpStatus() == 404;
    } catch (...) {
    }
    return false;
}
} // namespace

std::function<void()> DocEditor::withAccountRead(std::function<void()> opening)
{
    if (!accountToRead_)
        return opening;
    accountToRead_ = false;
    return [opening = std::move(opening), account = freshAccount_] {
        runTogether({opening, [account] { *account = readFreshAccount(); }});
    };
}

void DocEditor::recheckRightsAfterRefusal()
{
    if (writtenTable_.isEmpty() || !readOnlyReason_.isEmpty())
        return;
    runAsync(
        this, [] { return readFreshAccount(); },
        [this](const std::optional<Profile>& profile) {
            *freshAccount_ = profile;
            checkRights(profile);
        },
        [](std::exception_ptr) {});
}

void DocEditor::checkRights(const std::optional<Profile>& profile)
{
    if (writtenTable_.isEmpty() || !readOnlyReason_.isEmpty())
        return;
    const QString reason =
        WriteRights::refusal(profile ? profile : AuthService::currentProfile(), writtenTable_, site().id);
    if (!reason.isEmpty())
        makeReadOnly(reason);
}

void DocEditor::makeReadOnly(const QString& reason)
{
    readOnlyReason_ = reason;
    readOnlyBanner_->setText(readOnlyLead + reason);
    readOnlyBanner_->show();
    if (saveButton_) {
        saveButton_->setEnabled(false);
        saveButton_->hide();
    }
    for (QWidget* widget : stack_->findChildren<QWidget*>())
        holdReadOnly(widget);
}

// What only reads or moves between the pages of the document stays: the way back, page moves
// (property "browses") and scrolling.
void DocEditor::holdReadOnly(QWidget* widget) const
{
    if (!widget || widget == backButton_ || !stack_->isAncestorOf(widget))
        return;
    for (const QWidget* w = widget; w && w != this; w = w->parentWidget())
        if (w->property("browses").toBool())
            return;
    // Each changes only what is not so yet: the change is itself an event watched here.
    if (widget->acceptDrops())
        widget->setAcceptDrops(false);
    if (auto* line = qobject_cast<QLineEdit*>(widget)) {
        if (!line->isReadOnly())
            line->setReadOnly(true);
    } else if (auto* text = qobject_cast<QTextEdit*>(widget)) {
        if (!text->isReadOnly())
            text->setReadOnly(true);
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(widget)) {
        if (!plain->isReadOnly())
            plain->setReadOnly(true);
    } else if (auto* spin = qobject_cast<QAbstractSpinBox*>(widget)) {
        if (!spin->isReadOnly())
            spin->setReadOnly(true);
    } else if ((qobject_cast<QAbstractButton*>(widget) || qobject_cast<QComboBox*>(widget)
                || widget->property("formValue").isValid())
               && widget->isEnabled())
        widget->setEnabled(false);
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

bool DocEditor::hasUnsavedChanges() const { return !left_ && readOnlyReason_.isEmpty() && changes_.changed(); }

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
    // A page's scroll area is no stop of Tab, which would show no mark on it: what it holds is
    // (and the keys they leave still scroll it).
    if (event->type() == QEvent::Show)
        if (auto* area = qobject_cast<QScrollArea*>(watched);
            area && area->focusPolicy() != Qt::NoFocus && isAncestorOf(area))
            area->setFocusPolicy(Qt::NoFocus);
    // A read-only page keeps what is made on it later, and what its code enables again, read-only.
    if (!readOnlyReason_.isEmpty()
        && (event->type() == QEvent::Polish || event->type() == QEvent::EnabledChange
            || event->type() == QEvent::ReadOnlyChange))
        if (auto* widget = qobject_cast<QWidget*>(watched); widget && !widget->isWindow())
            holdReadOnly(widget);
    if (!isInputInside(this, watched, event))
        return false;
    changes_.noteInput(!preparing_ && !left_);
    // A question answered "저장" whose save was refused (a field to fill first): the person
    // goes on here.
    if (leaveAfterSave_ && !saving_)
        leaveAfterSave_.reset();
    return false;
}

bool DocEditor::focusNextPrevChild(bool next)
{
    return focusInReadingOrder(this, next) || QWidget::focusNextPrevChild(next);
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
    if (!readOnlyReason_.isEmpty()) {
        Toast::show(this, readOnlyLead + readOnlyReason_);
        return true;
    }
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
            // A refusal, or a row the account no longer reaches, may be the account's change
            // since it signed in (deactivated, moved): read-only from then on, saying why.
            if (refusedToThisAccount(error))
                recheckRightsAfterRefusal();
            if (onFailed)
                onFailed(error);
            else
                Toast::showFailure(this, QStringLiteral("저장"), error);
        });
}

void DocEditor::writeThenGo(SaveTask write, std::function<QString()> address)
{
    // Nothing to write from a page the account may only read: it just moves.
    if (!readOnlyReason_.isEmpty()) {
        const QString to = address();
        if (DesktopRouter* router = DesktopRouter::of(this); router && !to.isEmpty())
            router->go(to);
        return;
    }
    save(std::move(write), [this, address = std::move(address)] {
        const QString to = address();
        if (DesktopRouter* router = DesktopRouter::of(this); router && !to.isEmpty())
            router->go(to);
    });
}

void DocEditor::setSaving(bool saving)
{
    // Writes queue one after another; the editor saves until the last of them has ended, so
    // an earlier write's end does not free the buttons while a later save still runs.
    writesRunning_ += saving ? 1 : -1;
    saving = writesRunning_ > 0;
    if (saving == saving_)
        return;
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
