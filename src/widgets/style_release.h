#pragma once

class QWidget;

namespace veltaro {

// The style sheet's style forgets a widget it styles when the widget is destroyed, but not
// those it leaves to their container (a scroll area's viewport, a combo or spin box's line
// edit, a combo's popup frame), whose entries are made all the same; each opening would leave
// them behind (the risk assessment editors' score choices about 15 kB an opening). Each gets
// an empty sheet of its own, innermost first, so the style forgets it with the widget; the
// pixmaps go too: they are cached under keys that hold the widget's palette, new with every
// page, so a dropped page's are never used again. Call once `part` is hidden.
void releaseStyleEntries(QWidget* part);

// How a part of a page that stays is removed (an editor shown in place of its list, the list's
// face the editor replaces, a form, table or row made again): hidden, its entries released,
// and deleted once the event in progress has returned.
void discardPart(QWidget* part);

// Call before deleting a page the router drops: as `releaseStyleEntries`, but a scroll area's
// viewport that holds widgets keeps its entry (one a visit). A sheet set there would style the
// whole page again, a third to a half more work per switch; the text boxes' viewports, each an
// entry a visit, hold nothing.
void releasePageStyleEntries(QWidget* page);

} // namespace veltaro
