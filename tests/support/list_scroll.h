#pragma once

#include "desktop/widgets/kit/doc_list_kit.h"
#include "support/wait.h"

#include <QCoreApplication>
#include <QScrollBar>

namespace veltaro::test {

// Scrolls a list to its end until the end stays put: rows are built as they come into view,
// and each built row can move the end again.
inline void scrollToEnd(DocListView* list)
{
    QScrollBar* bar = list->verticalScrollBar();
    int lastMaximum = -1;
    for (int step = 0; step < 60; ++step) {
        settle();
        QCoreApplication::processEvents();
        if (bar->maximum() == lastMaximum && bar->value() == bar->maximum() && list->builtCount() == list->itemCount())
            break;
        lastMaximum = bar->maximum();
        bar->setValue(bar->maximum());
    }
}

} // namespace veltaro::test
