#pragma once

#include <QByteArray>

namespace veltaro::test {

// A small document of `pages` pages, each reading "쪽 n".
QByteArray samplePdf(int pages);

} // namespace veltaro::test
