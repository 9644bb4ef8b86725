#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace veltaro {

class AutoModePill;

// The top row of the daily document lists: back to the forms grid ("양식 목록"), the title,
// the site drop-down when there is one, the automatic-mode pill, then at the right
// "새로고침" and the new button when there is one.
QWidget* dailyListTopBar(QWidget* page, const QString& title, QWidget* siteDropdown, AutoModePill* pill,
                         std::function<void()> onRefresh, QWidget* newButton);

} // namespace veltaro
