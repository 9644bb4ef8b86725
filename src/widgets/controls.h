#pragma once

#include "constants/kit/text_bounds.h"

#include <QIcon>
#include <QList>
#include <QString>

#include <functional>

class QAbstractButton;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QWidget;
class QToolButton;

namespace veltaro {

// Small controls every screen makes the same way.

// A flat icon button with a pointing cursor; `onPressed` runs on click when given. An icon
// size of 0 keeps the style's button icon size.
QToolButton* iconButton(const QIcon& icon, const QString& tooltip = {}, std::function<void()> onPressed = {},
                        int iconSize = 0);
// A row's remove button in a grid that is typed in: out of the Tab order, so moving on with
// Tab and typing a space never removes a row. The mouse still reaches it.
QToolButton* rowRemoveButton(const QIcon& icon, const QString& tooltip, std::function<void()> onPressed,
                             int iconSize = 0);
// The same for a remove button made otherwise.
void keepOffTypingPath(QAbstractButton* button);
// A thin endless progress bar, `width` wide, shown while something loads or saves.
QProgressBar* busyBar(int width);
// A one-line text field with a hint, at least `minHeight` high.
QLineEdit* textField(const QString& hint = {}, int minHeight = 0);
// Makes `confirm` the button Enter presses in its dialog, and never `cancel` (whose place
// before it in the row would otherwise win). Every dialog that asks for input calls this.
void makeConfirming(QPushButton* confirm, QPushButton* cancel);
// Enter in any of a one-screen form's single-line `fields` (in their order) runs `submit`;
// while a field of `required` after it is still empty, Enter moves there instead.
void submitOnEnter(const QList<QLineEdit*>& fields, const QList<QLineEdit*>& required, std::function<void()> submit);
// Whenever `page` is shown without the keyboard focus inside it, the field `firstField`
// names takes it, so a form opens ready for typing.
void focusWhenShown(QWidget* page, std::function<QWidget*()> firstField);
// Puts the keyboard focus back into `field` after a refused or failed request, its text
// selected so that typing replaces it.
void focusFieldInError(QLineEdit* field);
// Typing, pasting or dropping that makes the field's text longer than `maxLength` is not
// taken: the text goes back to what it was (cut at the limit when it was shorter), and
// `whenFull` says why on the window. A longer text set by the program (stored elsewhere) is
// kept, and may be shortened.
void limitTyping(QLineEdit* field, int maxLength, const QString& whenFull);
// The same for a text area: what typing, pasting or dropping adds past `maxLength` is cut off
// and `whenFull` says why. A text the program sets (setPlainText) is kept whole, however long;
// it can only be shortened. A later call replaces the limit.
void limitTyping(QPlainTextEdit* field, int maxLength, const QString& whenFull);
// A field stopped at the server's bound on typed text, with the words that say so.
void limitTypedText(QPlainTextEdit* field, int maxLength = TextBounds::documentText);
void limitTypedText(QLineEdit* field, int maxLength);
QString typedTextFullMessage(int maxLength);
// A list row used from the keyboard: Tab reaches its buttons, Enter presses the focused one
// as Space does (outside a dialog a button takes only Space), and the row's flag
// "focusWithin" tells the style sheet to mark the row while the focus is in it.
void makeKeyboardRow(QWidget* row);
// A signature or seal cell used from the keyboard: Tab reaches it and Enter or Space runs
// `open`, as a click on it does (its style marks it by :focus).
void openOnEnterOrSpace(QWidget* cell, std::function<void()> open);
// Ctrl+S anywhere in `scope`'s window presses `save` while `scope` and the button are shown
// and the button is enabled: the same path, and the same refusals, as a click.
void pressOnSaveKey(QWidget* scope, QAbstractButton* save);
// A frameless scroll area that sizes `content` to its width; no stop of Tab itself.
QScrollArea* plainScrollArea(QWidget* content);

} // namespace veltaro
