#pragma once

#include <QString>

#include <optional>

namespace veltaro {

// A field's text as stored: nothing when it is empty.
inline std::optional<QString> noneIfEmpty(const QString& text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

} // namespace veltaro
