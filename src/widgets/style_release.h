#pragma once

class QWidget;

namespace veltaro {

// What the style keeps for a page that outlives the page unless it is dropped; call before
// deleting a page that is opened and closed again and again (an editor):
// - the style sheet's style forgets each widget when it is destroyed, except those it leaves
//   to their container (a scroll area's viewport, the line edit of a combo or spin box),
//   whose entries are made before that is known: each opening would leave them behind;
// - the pixmaps the style draws are cached under keys that hold the widget's palette, new
//   with every page, so the closed page's are never used again.
void releaseStyleCaches(QWidget* page);

// The pixmaps alone, for pages left all day (the routed pages): they hold most of what a
// page leaves. Its containers' style sheet entries are left: dropping them re-polishes what
// each container holds, the whole page under a scroll area: a third to a half more work per
// switch.
void releaseStylePixmaps();

} // namespace veltaro
