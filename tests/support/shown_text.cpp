#include "support/shown_text.h"

#include "widgets/toast.h"

#include <QLabel>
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
    for (QLabel* label : root->findChildren<QLabel*>())
        if (label->isVisibleTo(root))
            texts << label->text();
    return texts;
}

} // namespace veltaro::test
