/*
 * Builds small widgets and adds keyboard and typing behaviour to existing ones. The builders
 * return widgets without a parent, for the caller to place. The behaviours live in child objects
 * or in connections bound to a widget, so they end with it and the caller keeps no handle. Text
 * over a limit is handled in two steps: the edit's signal notes it, then a zero-delay timer
 * corrects the field once the other listeners have run, and a toast explains why.
 */
#include "widgets/controls.h"

#include "theme/theme_roles.h"
#include "widgets/toast.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <memory>
#include <utility>

namespace veltaro {

namespace {
// The stop of one text area (limitTyping), its child: a later call finds and changes it.
class TextAreaLimit : public QObject {
public:
    static constexpr const char* name = "textAreaLimit";

    // Watches the document the field has now; being the field's child, it is deleted with it.
    explicit TextAreaLimit(QPlainTextEdit* field) : QObject(field), field_(field)
    {
        setObjectName(QLatin1String(name));
        connect(field->document(), &QTextDocument::contentsChange, this, &TextAreaLimit::changed);
    }

    int maxLength = 0;
    QString whenFull;

private:
    // Runs on each document change and only keeps count; the text itself is altered later, in cut.
    void changed(int, int removed, int added)
    {
        // setPlainText loads with undo turned off: a stored text is kept whole.
        if (!field_->document()->isUndoRedoEnabled())
            return;
        // characterCount includes the document's closing paragraph separator, hence the 1 taken
        // off.
        if (field_->document()->characterCount() - 1 <= maxLength) {
            grown_ = 0;
            return;
        }
        // Net growth since the last cut, never below zero. Several edits before the timer fires
        // add up here, and pending_ keeps them to one queued cut.
        grown_ = std::max(0, grown_ + added - removed);
        if (grown_ > 0 && !pending_) {
            pending_ = true;
            // After the edit's own signals, as for a one-line field.
            QTimer::singleShot(0, this, &TextAreaLimit::cut);
        }
    }

    // What the edits since the last look added past the limit goes, from where they left
    // the cursor backwards: never text that was there before them.
    void cut()
    {
        pending_ = false;
        const int over = field_->document()->characterCount() - 1 - maxLength;
        // Limit 10, text of 9, paste of 4: over is 3 and grown_ is 4, so 3 characters go. A stored
        // text of 15 with one typed character is over by 6 but has grown by 1, so only that one
        // goes.
        const int cut = std::min(over, std::exchange(grown_, 0));
        if (cut <= 0)
            return;
        // This is a copy of the field's cursor, so selecting with it shows no selection to the
        // user.
        QTextCursor cursor = field_->textCursor();
        const int end = cursor.position();
        cursor.setPosition(std::max(0, end - cut));
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        Toast::show(field_->window(), whenFull);
    }

    int grown_ = 0;
    bool pending_ = false;
    QPlainTextEdit* field_;
};

// Filters the page's events and is also its child, so it lives as long as the page.
class FocusOnShow : public QObject {
public:
    FocusOnShow(QWidget* page, std::function<QWidget*()> firstField) : QObject(page), firstField_(std::move(firstField))
    {
        page->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show)
            return false;
        auto* page = static_cast<QWidget*>(watched);
        // The window's focus widget: the application has none while the window is inactive.
        const QWidget* current = page->window()->focusWidget();
        // Focus already on a visible widget inside the page stays put, so coming back does not
        // move the user to the first field.
        if (current && page->isAncestorOf(current) && current->isVisible())
            return false;
        // Asked anew at each show, so the choice may depend on the page's state; null leaves the
        // focus alone.
        if (QWidget* field = firstField_ ? firstField_() : nullptr)
            field->setFocus(Qt::OtherFocusReason);
        return false;
    }

private:
    std::function<QWidget*()> firstField_;
};

// One instance serves all the buttons of a row: the button to press is the watched object, not the
// parent.
class EnterPressesButton : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        auto* button = qobject_cast<QAbstractButton*>(watched);
        if (!button || !button->isEnabled() || key->modifiers() != Qt::NoModifier
            || (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter))
            return false;
        button->click();
        // Consumes the key, so the button does not handle it a second time.
        return true;
    }
};
// Enter or Space on a focused cell runs its opening action, as a click does.
class KeysOpenCell : public QObject {
public:
    KeysOpenCell(QWidget* cell, std::function<void()> open) : QObject(cell), open_(std::move(open))
    {
        cell->installEventFilter(this);
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool opens = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Space;
        // The keypad's Enter carries KeypadModifier, which is masked out so that it counts too.
        // Auto-repeat is refused, or holding the key would open the cell again and again.
        if (!opens || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || key->isAutoRepeat())
            return false;
        if (open_)
            open_();
        return true;
    }

private:
    std::function<void()> open_;
};
} // namespace

QToolButton* iconButton(const QIcon& icon, const QString& tooltip, std::function<void()> onPressed, int iconSize)
{
    auto* button = new QToolButton;
    button->setIcon(icon);
    if (iconSize > 0)
        button->setIconSize(QSize(iconSize, iconSize));
    button->setAutoRaise(true);
    button->setToolTip(tooltip);
    button->setCursor(Qt::PointingHandCursor);
    // The button is the connection's context, so the callback is dropped with it; an empty
    // callback is never connected.
    if (onPressed)
        QObject::connect(button, &QToolButton::clicked, button, [onPressed = std::move(onPressed)] { onPressed(); });
    return button;
}

QToolButton* rowRemoveButton(const QIcon& icon, const QString& tooltip, std::function<void()> onPressed, int iconSize)
{
    QToolButton* button = iconButton(icon, tooltip, std::move(onPressed), iconSize);
    keepOffTypingPath(button);
    return button;
}

void keepOffTypingPath(QAbstractButton* button) { button->setFocusPolicy(Qt::NoFocus); }

QProgressBar* busyBar(int width)
{
    auto* bar = new QProgressBar;
    // An equal minimum and maximum of 0 puts a Qt progress bar into its endless busy state.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedSize(width, 6);
    return bar;
}

void makeConfirming(QPushButton* confirm, QPushButton* cancel)
{
    if (cancel) {
        // Push buttons in a dialog are auto-default from the start and can take over Enter, so
        // clearing the default flag alone would not be enough.
        cancel->setAutoDefault(false);
        cancel->setDefault(false);
    }
    confirm->setAutoDefault(true);
    confirm->setDefault(true);
}

QLineEdit* textField(const QString& hint, int minHeight)
{
    auto* field = new QLineEdit;
    field->setPlaceholderText(hint);
    if (minHeight > 0)
        field->setMinimumHeight(minHeight);
    return field;
}

void submitOnEnter(const QList<QLineEdit*>& fields, const QList<QLineEdit*>& required, std::function<void()> submit)
{
    for (qsizetype i = 0; i < fields.size(); ++i) {
        QLineEdit* field = fields[i];
        // Only the fields after this one are checked. With an ID and a password both required,
        // Enter in the ID moves to an empty password; Enter in the password submits even if the ID
        // is empty, so submit must cope with that.
        const QList<QLineEdit*> later = fields.mid(i + 1);
        QObject::connect(field, &QLineEdit::returnPressed, field, [later, required, submit] {
            for (QLineEdit* next : later) {
                if (required.contains(next) && next->text().isEmpty()) {
                    next->setFocus(Qt::TabFocusReason);
                    return;
                }
            }
            submit();
        });
    }
}

void focusWhenShown(QWidget* page, std::function<QWidget*()> firstField)
{
    new FocusOnShow(page, std::move(firstField));
}

void limitTyping(QLineEdit* field, int maxLength, const QString& whenFull)
{
    // Shared by both connections below. Each call adds a new pair, so a second call on the same
    // field does not replace the first limit.
    auto shown = std::make_shared<QString>(field->text());
    // textEdited comes before textChanged: `shown` still holds the text before the edit. The
    // text is put back after the edit's own signals, so every listener ends with what stays.
    QObject::connect(field, &QLineEdit::textEdited, field, [field, shown, maxLength, whenFull](const QString& typed) {
        // The second test lets a stored text that is too long be shortened: with a limit of 5,
        // going from 8 to 7 characters passes.
        if (typed.size() <= maxLength || typed.size() <= shown->size())
            return;
        // With a limit of 5, "abc" grown to "abcxyz" is kept as "abcxy", while a sixth character
        // typed into "abcde" leaves "abcde".
        const QString kept = shown->size() >= maxLength ? *shown : typed.left(maxLength);
        QTimer::singleShot(0, field, [field, typed, kept, whenFull] {
            // The text has changed again since, and restoring the kept one would overwrite that
            // change.
            if (field->text() != typed)
                return;
            // setText emits textChanged but not textEdited, so `shown` is updated and this check
            // does not run again.
            field->setText(kept);
            Toast::show(field->window(), whenFull);
        });
    });
    QObject::connect(field, &QLineEdit::textChanged, field, [shown](const QString& now) { *shown = now; });
}

void limitTyping(QPlainTextEdit* field, int maxLength, const QString& whenFull)
{
    // TextAreaLimit has no meta-object of its own to search by, so it is found by object name; the
    // cast relies on no other direct child using that name.
    auto* limit = static_cast<TextAreaLimit*>(
        field->findChild<QObject*>(QLatin1String(TextAreaLimit::name), Qt::FindDirectChildrenOnly));
    if (!limit)
        limit = new TextAreaLimit(field);
    limit->maxLength = maxLength;
    limit->whenFull = whenFull;
}

QString typedTextFullMessage(int maxLength)
{
    return QStringLiteral("%1자까지 입력할 수 있습니다").arg(QLocale(QLocale::Korean).toString(maxLength));
}

void limitTypedText(QPlainTextEdit* field, int maxLength)
{
    limitTyping(field, maxLength, typedTextFullMessage(maxLength));
}

void limitTypedText(QLineEdit* field, int maxLength) { limitTyping(field, maxLength, typedTextFullMessage(maxLength)); }

void focusFieldInError(QLineEdit* field)
{
    if (!field)
        return;
    field->setFocus(Qt::OtherFocusReason);
    field->selectAll();
}

void makeKeyboardRow(QWidget* row)
{
    auto* presser = new EnterPressesButton(row);
    // Only buttons already in the row get the filter, so call this once the row is filled.
    for (QAbstractButton* button : row->findChildren<QAbstractButton*>())
        button->installEventFilter(presser);
    QObject::connect(qApp, &QApplication::focusChanged, row, [row](QWidget*, QWidget* now) {
        const bool within = now && row->isAncestorOf(now);
        // Focus changes anywhere in the application arrive here; the comparison spares the row a
        // repolish unless the focus enters or leaves it.
        if (row->property("focusWithin").toBool() != within)
            setRoleFlag(row, "focusWithin", within);
    });
}

void openOnEnterOrSpace(QWidget* cell, std::function<void()> open)
{
    cell->setFocusPolicy(Qt::StrongFocus);
    new KeysOpenCell(cell, std::move(open));
}

void pressOnSaveKey(QWidget* scope, QAbstractButton* save)
{
    // The shortcut belongs to `scope` and works throughout its window, while the connection ends
    // with `save`.
    auto* key = new QShortcut(QKeySequence::Save, scope);
    QObject::connect(key, &QShortcut::activated, save, [save] {
        // Hidden: still preparing, or a busy bar stands in its place while a save runs.
        if (save->isVisible() && save->isEnabled())
            save->click();
    });
}

QScrollArea* plainScrollArea(QWidget* content)
{
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // No stop of Tab, which would show no mark on it: what it holds is, and the keys they
    // leave still scroll it.
    scroll->setFocusPolicy(Qt::NoFocus);
    // The scroll area takes ownership of `content`.
    scroll->setWidget(content);
    return scroll;
}

} // namespace veltaro
