/*
 * Installs a box layout with zero margins and spacing on a widget, one template serving both
 * directions.
 */
#include "widgets/tight_layout.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace veltaro {

namespace {
template <class Layout>
Layout* tight(QWidget* host)
{
    // Passing `host` installs the layout and makes `host` its owner, so `host` must not have one
    // already.
    auto* layout = new Layout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}
} // namespace

QVBoxLayout* tightColumn(QWidget* host) { return tight<QVBoxLayout>(host); }
QHBoxLayout* tightRow(QWidget* host) { return tight<QHBoxLayout>(host); }

} // namespace veltaro
