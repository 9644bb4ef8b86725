#pragma once

class QLayout;
class QWidget;

namespace veltaro {

// Takes a drawn part out of its page at once (hidden, unparented, so no search of the page
// finds it) and deletes it once the event that redraws is over, since that event may come
// from inside the part.
void retireWidget(QWidget* part);

// Empties the layout the same way, nested layouts (tile grids) included, for a part that is
// rebuilt in place.
void retireLayoutItems(QLayout* layout);

} // namespace veltaro
