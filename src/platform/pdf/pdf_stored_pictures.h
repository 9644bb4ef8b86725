#pragma once

#include "platform/pdf/pdf_layout.h"

#include <QSize>
#include <QString>

#include <functional>
#include <optional>

namespace veltaro::pdf {

// While one of these lives (anywhere in the process), a stored picture printed through
// storedImage is decoded once per object and printed size, and its pixel size is known
// without reading it again: an archive rebuild prints the photos a copied log shares with
// its original, or a sheet shows again, without decoding them again. Stored objects never
// change under their key (every upload gets a fresh one), so what is kept stays true. What is
// kept is bounded (the oldest pictures go first) and all of it goes with the last scope.
class StoredPictureScope {
public:
    StoredPictureScope();
    ~StoredPictureScope();
    StoredPictureScope(const StoredPictureScope&) = delete;
    StoredPictureScope& operator=(const StoredPictureScope&) = delete;

    // Decoded pixels kept at most, over every picture: about ten photos as printed. Documents
    // that share a photo (a log and its copy) are rebuilt close together, and a rebuild of
    // 50 MP photos stays within the memory the program keeps to.
    static constexpr qint64 maxKeptBytes = 32LL * 1024 * 1024;
};

// The pixel size kept for the stored object `key` while a scope is open; none otherwise.
std::optional<QSize> storedPictureSize(const QString& key);

// image(read, pixelSize) for the stored object `key`: decoded through the scope's pictures
// while one is open, as image(read, pixelSize) does otherwise.
Node storedImage(const QString& key, std::function<QByteArray()> read, const QSize& pixelSize,
                 const ImageStyle& style = {});

} // namespace veltaro::pdf
