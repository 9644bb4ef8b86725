#pragma once

class QWidget;

namespace veltaro {

// Takes a drawn part out of its page at once (hidden, unparented, so no search of the page
// finds it) and deletes it once the event that redraws is over, since that event may come
// from inside the part.
void retireWidget(QWidget* part);

} // namespace veltaro
