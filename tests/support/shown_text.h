#pragma once

#include "widgets/toast.h"

#include <QLabel>
#include <QStringList>
#include <QWidget>

namespace veltaro::test {

// The text of the toast on `page`'s window; "" when none is shown or there is no page.
inline QString toastText(QWidget* page)
{
    Toast* toast = page ? Toast::current(page->window()) : nullptr;
    return toast ? toast->text() : QString();
}

// The texts of the labels below `root` that would be visible with it.
inline QStringList visibleLabelTexts(QWidget* root)
{
    QStringList texts;
    for (QLabel* label : root->findChildren<QLabel*>())
        if (label->isVisibleTo(root))
            texts << label->text();
    return texts;
}

} // namespace veltaro::test
