#pragma once

#include <QIcon>
#include <QString>

#include <functional>

namespace veltaro {

// One icon per key, made on first use and shared: Qt keeps an icon's scaled and greyed
// pixmaps in its pixmap cache under the icon's own number, so an icon made afresh for every
// opened page adds new entries each time (about 100 kB an editor, until the cache is full).
// On the GUI thread only; elsewhere the icon is made and not kept.
QIcon sharedIcon(const QString& key, const std::function<QIcon()>& make);

} // namespace veltaro
