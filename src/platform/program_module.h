#pragma once

#include <QString>

namespace veltaro {

// A part of this program built as its own shared library and opened when first used, so
// that a start does not load the Qt modules only it needs (QtPdf, printing, speech). Each
// module has one entry point, looked up by name; the folders searched are the program's
// own and, for tests and tools run from the build tree, the build's program folder.
// Answers null (the reason logged) when the module or its entry point is missing.
void* programModuleEntry(const char* moduleName, const char* entryName);

template <typename F>
F programModuleFunction(const char* moduleName, const char* entryName)
{
    return reinterpret_cast<F>(programModuleEntry(moduleName, entryName));
}

} // namespace veltaro
