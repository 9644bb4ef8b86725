#include "desktop/pending_page.h"

#include "theme/app_theme.h"
#include "theme/theme_roles.h"

#include <QLabel>
#include <QVBoxLayout>

namespace veltaro {

namespace {
QString describe(const QVariantMap& arguments)
{
    QStringList lines;
    for (auto it = arguments.cbegin(); it != arguments.cend(); ++it)
        lines.append(it.key() + QStringLiteral(": ") + it.value().toString());
    return lines.join(QLatin1Char('\n'));
}
} // namespace

PendingPage::PendingPage(const QString& screen, const QVariantMap& arguments, const QString& address,
                         QWidget* parent)
    : QWidget(parent), screen_(screen), arguments_(arguments)
{
    setObjectName(QStringLiteral("pendingPage"));
    auto* name = new QLabel(screen);
    setTextStyle(name, TextStyle::titleLarge);
    auto* note = new QLabel(QStringLiteral("아직 만들어지지 않은 화면입니다"));
    setTextStyle(note, TextStyle::bodyLarge);
    auto* details = new QLabel(address + (arguments.isEmpty() ? QString() : QStringLiteral("\n") + describe(arguments)));
    setTextStyle(details, TextStyle::bodySmall);
    details->setAlignment(Qt::AlignCenter);
    details->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(10);
    layout->addStretch();
    for (QLabel* label : {name, note, details})
        layout->addWidget(label, 0, Qt::AlignHCenter);
    layout->addStretch();
}

} // namespace veltaro
