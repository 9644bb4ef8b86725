#pragma once

#include "models/archive/site_file.h"

#include <QString>

class QComboBox;
class QLabel;
class QWidget;

namespace veltaro {

// What the library's list, detail and editor pages share.
namespace SiteFileKit {

inline const QString listAddress = QStringLiteral("/desktop/files");

// Category, site (when `withSite`) and "yyyy.MM.dd", each only when present, joined by "   ·   ".
QString infoLine(const SiteFilePost& post, bool withSite);
// The page below when there is one, else the list; `toast` is shown on the page reached.
void goBack(QWidget* page, const QString& toast = {});
// Whether the signed-in user may change the post: the administrator, or its author.
bool canEdit(const SiteFilePost& post);
// A drop-down with the program's chevron instead of the platform's arrow box.
void styleDropDown(QComboBox* box);
// The centred, wrapping label a library page shows when its load failed.
QLabel* loadErrorLabel();
// Puts `content` in the middle of a scrolling area, as wide as it may be up to `maxWidth`.
QWidget* centredScroll(QWidget* content, int maxWidth);

} // namespace SiteFileKit
} // namespace veltaro
