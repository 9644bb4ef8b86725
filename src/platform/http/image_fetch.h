#pragma once

#include "platform/image/scaled_image.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace veltaro {

// Largest image body the program accepts from a stored public URL: whatever a picker
// took comes back to be shown and printed.
constexpr qint64 maxFetchedImageBytes = maxImageFileBytes;

// The one way the program fetches a stored image URL (http or https only). Answers the
// body only for status 200 with at most maxBytes whose header reads as an image; nothing
// for anything else. Never throws.
std::optional<QByteArray> fetchImage(const QString& url, qint64 maxBytes = maxFetchedImageBytes);

// The same fetch, saying why there is no image ("HTTP 404", ...) for callers that report it.
struct FetchedImage {
    std::optional<QByteArray> bytes;
    QString failure; // empty when bytes are set
};
FetchedImage fetchImageExplained(const QString& url, qint64 maxBytes = maxFetchedImageBytes);

} // namespace veltaro
