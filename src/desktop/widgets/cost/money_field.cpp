#include "desktop/widgets/cost/money_field.h"

#include "models/cost/cost_money.h"
#include "theme/theme_roles.h"
#include "widgets/controls.h"
#include "widgets/toast.h"

#include <QLabel>
#include <QScrollArea>
#include <QStyle>

namespace veltaro {

QString thousandsText(const QString& typed)
{
    const QString figure = QString(typed).remove(QLatin1Char(','));
    if (figure.isEmpty())
        return {};
    QString digits;
    for (const QChar c : figure) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return typed; // not a plain figure: kept for its check to refuse
        if (!(digits.isEmpty() && c == QLatin1Char('0')))
            digits += c;
    }
    if (digits.isEmpty())
        return QStringLiteral("0");
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, QLatin1Char(','));
    return digits;
}

CostNumberField::CostNumberField(Kind kind, QWidget* parent) : QLineEdit(parent), kind_(kind)
{
    setInputMethodHints(kind == Kind::won || kind == Kind::year || kind == Kind::month ? Qt::ImhDigitsOnly
                                                                                       : Qt::ImhFormattedNumbersOnly);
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

CostNumberField::~CostNumberField()
{
    if (note_)
        note_->deleteLater();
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
    const QString reason = refusal();
    if (property("error").toBool() != !reason.isEmpty()) {
        setProperty("error", !reason.isEmpty());
        style()->unpolish(this);
        style()->polish(this);
    }
    if (hasFocus() || (note_ && note_->isVisible()))
        showNote(reason);
}

void CostNumberField::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    showNote(refusal());
}

void CostNumberField::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    showNote(QString());
}

// The note stands in the page's scrolled content, so it moves with the field, above the
// cells around it.
void CostNumberField::showNote(const QString& reason)
{
    if (reason.isEmpty()) {
        if (note_)
            note_->hide();
        return;
    }
    QWidget* host = window();
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(w); area && area->widget() && area->widget()->isAncestorOf(this)) {
            host = area->widget();
            break;
        }
    if (!note_ || note_->parentWidget() != host) {
        if (note_)
            note_->deleteLater();
        note_ = styledLabel(QString(), "costFieldNote");
        note_->setParent(host);
        note_->setTextFormat(Qt::PlainText);
        // It stands over the cell below: a click there reaches that cell.
        note_->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    note_->setText(reason);
    note_->adjustSize();
    QPoint at = mapTo(host, QPoint(0, height() + 2));
    at.setX(qBound(0, at.x(), qMax(0, host->width() - note_->width())));
    note_->move(at);
    note_->raise();
    note_->show();
}

bool refuseFirstField(QWidget* page, const QList<std::pair<QLineEdit*, QString>>& checks)
{
    for (const auto& [field, reason] : checks) {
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
