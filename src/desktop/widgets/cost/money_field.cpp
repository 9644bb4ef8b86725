/*
 * Checks number inputs on each change of their text, with the costmoney rule that fits the field's
 * kind. The error property, the note beside a group of fields and the toast of refuseFirstField
 * all draw on refusal(), which works from the present text and stores nothing, so they agree with
 * each other. Only won fields also have their text regrouped while it is edited.
 */
#include "desktop/widgets/cost/money_field.h"

#include "models/cost/cost_money.h"
#include "theme/theme_roles.h"
#include "widgets/controls.h"
#include "widgets/toast.h"

#include <QBoxLayout>
#include <QLabel>
#include <QStyle>

namespace veltaro {

QString thousandsText(const QString& typed)
{
    // Old commas go first, so grouping broken by an edit is redone: "12,34" becomes "1,234".
    const QString figure = QString(typed).remove(QLatin1Char(','));
    if (figure.isEmpty())
        return {};
    QString digits;
    for (const QChar c : figure) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return typed; // not a plain figure: kept for its check to refuse
        // Zeros are skipped until another digit has come, so "007" gives "7". A figure of zeros
        // alone leaves digits empty and becomes "0" below.
        if (!(digits.isEmpty() && c == QLatin1Char('0')))
            digits += c;
    }
    if (digits.isEmpty())
        return QStringLiteral("0");
    // Commas go in from the right so that the positions still to come do not shift: 1234567 gets
    // one at 4, then one at 1.
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, QLatin1Char(','));
    return digits;
}

CostNumberField::CostNumberField(Kind kind, QWidget* parent) : QLineEdit(parent), kind_(kind)
{
    setInputMethodHints(kind == Kind::won || kind == Kind::year || kind == Kind::month ? Qt::ImhDigitsOnly
                                                                                       : Qt::ImhFormattedNumbersOnly);
    // textEdited is not emitted for setText, so the handler does not call itself, and a value set
    // by code is not regrouped here.
    if (kind == Kind::won)
        connect(this, &QLineEdit::textEdited, this, [this](const QString& typed) {
            const QString shown = thousandsText(typed);
            if (shown == typed)
                return;
            setText(shown);
            setCursorPosition(int(shown.size()));
        });
    connect(this, &QLineEdit::textChanged, this, &CostNumberField::check);
}

QString CostNumberField::refusal() const
{
    switch (kind_) {
    case Kind::won:
    case Kind::typedWon: return costmoney::wonRefusal(text());
    case Kind::quantity: return costmoney::quantityRefusal(text());
    case Kind::rate: return costmoney::rateRefusal(text());
    case Kind::year: return costmoney::yearRefusal(text());
    case Kind::month: return costmoney::monthRefusal(text());
    }
    return {};
}

void CostNumberField::check()
{
    const bool refused = !refusal().isEmpty();
    // The style is polished again so that it reads the changed property, and only when the state
    // flips, not on each keystroke.
    if (property("error").toBool() != refused) {
        setProperty("error", refused);
        style()->unpolish(this);
        style()->polish(this);
    }
}

QLabel* addRefusalNote(QBoxLayout* holder, const QList<CostNumberField*>& fields, Qt::Alignment alignment)
{
    QLabel* note = styledLabel(QString(), "costFieldNote");
    note->setTextFormat(Qt::PlainText);
    note->setWordWrap(true);
    note->hide();
    // Added before it is told to show, so it never stands alone as a window.
    holder->addWidget(note, 0, alignment);
    // A field may be deleted before the note. Its pointer then reads as null and tell passes over
    // it.
    const QList<QPointer<CostNumberField>> watched(fields.cbegin(), fields.cend());
    const auto tell = [note, watched] {
        QString reason;
        for (const QPointer<CostNumberField>& field : watched)
            if (field && reason.isEmpty())
                reason = field->refusal();
        note->setText(reason);
        note->setHidden(reason.isEmpty());
    };
    for (CostNumberField* field : fields) {
        field->note_ = note;
        // With the note as context object, the connection ends when the note is deleted.
        QObject::connect(field, &QLineEdit::textChanged, note, tell);
    }
    // Text already in the fields gets its reason now, without waiting for a change.
    tell();
    return note;
}

bool refuseFirstField(QWidget* page, const QList<std::pair<QLineEdit*, QString>>& checks)
{
    for (const auto& [field, reason] : checks) {
        // The order of the list decides which reason is shown when several fields are refused.
        if (reason.isEmpty())
            continue;
        Toast::show(page, reason);
        focusFieldInError(field);
        return true;
    }
    return false;
}

bool refuseFirstField(QWidget* page, const QList<CostNumberField*>& fields)
{
    QList<std::pair<QLineEdit*, QString>> checks;
    for (CostNumberField* field : fields)
        checks.append({field, field->refusal()});
    return refuseFirstField(page, checks);
}

} // namespace veltaro

#include "moc_money_field.cpp"
