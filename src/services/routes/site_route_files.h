#pragma once

#include "models/routes/site_route.h"

#include <QByteArray>
#include <QSet>
#include <QString>

namespace veltaro {

// Finished route images written into a folder the user picked. Names come from stored data,
// so they are cleaned before they reach the file system. Writing is the screen's.
class SiteRouteFiles {
public:
    // Largest finished image accepted from the bucket; the editor renders at twice the pane.
    static constexpr qint64 maxResultBytes = 64LL * 1024 * 1024;

    // The extension of the stored finished image: what follows the last "." of its path (or
    // URL, query cut off), in lower case, when it is 1 to 4 ASCII letters or digits; else "png".
    static QString extensionOf(const SiteRoute& route);
    // The drawing's name, or "현장경로_" and its id when blank, cleaned, with extensionOf.
    static QString fileNameOf(const SiteRoute& route);
    // The editor's download: the trimmed name, or "현장경로", cleaned, with ".png".
    static QString editorFileName(const QString& name);

    // The finished image through fetchImage: only a 200 answer whose body is an image within
    // maxResultBytes is taken; anything else throws with the reason ("HTTP 404", ...).
    static QByteArray fetchResult(const QString& url);

    // fileNameOf for one of several drawings written together. `taken` holds the names given
    // earlier in the batch: a name already there gets "_" and the drawing's id before its
    // extension, so no file of the batch replaces another.
    static QString batchFileName(const SiteRoute& route, QSet<QString>& taken);
};

} // namespace veltaro
