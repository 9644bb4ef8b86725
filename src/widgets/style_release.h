#pragma once

class QWidget;

namespace veltaro {

// The pixmaps the style draws are cached under keys that hold the widget's palette, new with
// every page, so a dropped page's are never used again: the router drops them with the page.
// The style sheet entries of a page's containers are left: dropping them re-polishes what each
// container holds, the whole page under a scroll area, a third to a half more work per switch.
void releaseStylePixmaps();

// Call before deleting a part of a page that stays (an editor shown in place of its list, or
// the list's face the editor replaces).
// The style sheet's style forgets a widget it styles when the widget is destroyed, but not
// those it leaves to their container (a scroll area's viewport, a combo or spin box's line
// edit, a combo's popup frame), whose entries are made all the same; each opening would leave
// them behind (the risk assessment editors' score choices about 15 kB an opening). Each gets
// an empty sheet of its own, innermost first, so the style forgets it with the widget; the
// pixmaps go too.
void releaseStyleEntries(QWidget* part);

} // namespace veltaro
