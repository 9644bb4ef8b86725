#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace veltaro {

// Largest image body the program accepts from a stored public URL.
constexpr qint64 maxFetchedImageBytes = 8LL * 1024 * 1024;

// The one way the program fetches a stored image URL (http or https only). Answers the
// body only for status 200 with at most maxBytes whose header reads as an image; nothing
// for anything else. Never throws.
std::optional<QByteArray> fetchImage(const QString& url, qint64 maxBytes = maxFetchedImageBytes);

} // namespace veltaro
