#pragma once

#include <QString>

namespace veltaro {

// "①".."⑳" for 1..20, the plain number otherwise: the numbers of printed and on-screen
// item lists, and of the permit's kind grid.
QString circledNumber(int number);

} // namespace veltaro
