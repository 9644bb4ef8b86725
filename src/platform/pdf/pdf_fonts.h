#pragma once

#include <QString>

namespace veltaro::pdf {

// Registers NanumGothic Regular and Bold from the resources once (any thread), unless the
// system has the same two files installed, and answers the family documents are set in.
QString documentFontFamily();
// The family the two faces register as, known before they are registered: a start styles
// the application with it while the fonts register on a worker.
QString documentFontFamilyName();

// Has the system's font configuration read (on Linux, fontconfig reads its files and font
// caches on first use, some milliseconds; Qt would at its first text), and lets one face of
// the document family serve Korean, Latin and digits alike on the screens (the documents set
// their text in faces of their own). Needs no application object: run on a worker at
// start-up, it overlaps the connection to the display. Call before the GUI first uses a font.
void prepareFontLookup();

} // namespace veltaro::pdf
