/*
 * Reads back what widgets show, for assertions and failure messages. It changes nothing in the
 * widgets.
 */
#include "support/shown_text.h"

#include "widgets/toast.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

namespace veltaro::test {

QString toastText(QWidget* page)
{
    Toast* toast = page ? Toast::current(page->window()) : nullptr;
    return toast ? toast->text() : QString();
}

QStringList visibleLabelTexts(QWidget* root)
{
    QStringList texts;
    // isVisibleTo ignores whether `root` itself is shown, so labels of a page never opened still
    // count; one hidden explicitly, or inside a hidden parent, does not.
    for (QLabel* label : root->findChildren<QLabel*>())
        if (label->isVisibleTo(root))
            texts << label->text();
    return texts;
}

std::string describeWidget(const QWidget* w)
{
    if (!w)
        return "nothing";
    QString text;
    if (const auto* label = qobject_cast<const QLabel*>(w))
        text = label->text();
    else if (const auto* button = qobject_cast<const QAbstractButton*>(w))
        text = button->text().isEmpty() ? button->toolTip() : button->text();
    else if (const auto* edit = qobject_cast<const QLineEdit*>(w))
        text = edit->placeholderText();
    // The walk starts at the widget itself, so one with its own object name or "role" property is
    // its own place. With neither up to the top, the place stays empty.
    const QWidget* named = w;
    while (named && named->objectName().isEmpty() && !named->property("role").isValid())
        named = named->parentWidget();
    const QString where =
        named ? (named->objectName().isEmpty() ? named->property("role").toString() : named->objectName()) : QString();
    // One arg() call fills all three places at once, so a "%3" inside the shown text is not
    // replaced.
    return QStringLiteral("%1 \"%2\" in %3")
        .arg(QLatin1String(w->metaObject()->className()), text, where)
        .toStdString();
}

} // namespace veltaro::test
