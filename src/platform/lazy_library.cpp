/*
 * Opens the library during construction; a failure is stored in error_, which turns ok() false.
 */
#include "platform/lazy_library.h"

namespace veltaro {

LazyLibrary::LazyLibrary(const QString& name, int version) : library_(name, version)
{
    loaded_ = library_.load();
    if (!loaded_)
        error_ = QStringLiteral("not loaded: %1").arg(library_.errorString());
}

} // namespace veltaro
