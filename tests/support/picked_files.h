#pragma once

#include "platform/files/picked_file.h"

namespace veltaro::test {

// A file as the file dialog hands it over: `name` holding `bytes`.
inline PickedFile picked(const QString& name, const QByteArray& bytes) { return {name, bytes.size(), bytes}; }

} // namespace veltaro::test
