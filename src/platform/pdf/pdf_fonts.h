#pragma once

#include <QString>

namespace veltaro::pdf {

// Registers NanumGothic Regular and Bold from the resources once (any thread) and
// answers the family documents are set in.
QString documentFontFamily();

} // namespace veltaro::pdf
