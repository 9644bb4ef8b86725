#pragma once

#include "models/archive/site_file.h"

#include <QColor>
#include <QString>

class QComboBox;
class QWidget;

namespace veltaro {

// What the library's list, detail and editor pages share.
namespace SiteFileKit {

inline const QString listAddress = QStringLiteral("/desktop/files");
// The tint of a chosen category and of the editor's fixed site.
inline const QColor chosenTint{0xE1, 0xF5, 0xEE};
inline const QColor chosenText{0x04, 0x34, 0x2C};
inline const QColor mutedText{0x88, 0x87, 0x80};
inline const QColor progressText{0x5F, 0x5E, 0x5A};
inline const QColor progressTrack{0xE3, 0xE1, 0xDA};

// Category, site (when `withSite`) and "yyyy.MM.dd", each only when present, joined by "   ·   ".
QString infoLine(const SiteFilePost& post, bool withSite);
// The page below when there is one, else the list; `toast` is shown on the page reached.
void goBack(QWidget* page, const QString& toast = {});
// Whether the signed-in user may change the post: the administrator, or its author.
bool canEdit(const SiteFilePost& post);
// A drop-down with the program's chevron instead of the platform's arrow box.
void styleDropDown(QComboBox* box);
// Puts `content` in the middle of a scrolling area, as wide as it may be up to `maxWidth`.
QWidget* centredScroll(QWidget* content, int maxWidth);

} // namespace SiteFileKit
} // namespace veltaro
