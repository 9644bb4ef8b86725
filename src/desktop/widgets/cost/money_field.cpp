#include "desktop/widgets/cost/money_field.h"

#include "widgets/controls.h"
#include "widgets/toast.h"

#include <QLineEdit>

namespace veltaro {

namespace {
// More digits than a 64-bit amount holds are not taken.
constexpr int kMaxDigits = 18;
} // namespace

QString thousandsText(const QString& typed)
{
    QString digits;
    for (const QChar c : typed)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9') && digits.size() < kMaxDigits)
            digits += c;
    if (digits.isEmpty())
        return {};
    QString whole = QString::number(digits.toLongLong());
    for (qsizetype at = whole.size() - 3; at > 0; at -= 3)
        whole.insert(at, QLatin1Char(','));
    return whole;
}

void keepThousands(QLineEdit* field)
{
    QObject::connect(field, &QLineEdit::textEdited, field, [field](const QString& typed) {
        const QString shown = thousandsText(typed);
        if (shown != typed)
            field->setText(shown);
        field->setCursorPosition(int(shown.size()));
    });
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

} // namespace veltaro
