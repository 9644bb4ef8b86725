/*
 * Turns a finished route drawing into a file name and fetches its image bytes. Names are built in
 * layers: batchFileName starts from fileNameOf, which joins a cleaned name to extensionOf. Only
 * fetchResult goes to the network, and the caller's `taken` set is the only state carried between
 * calls.
 */
#include "services/routes/site_route_files.h"

#include "platform/files/file_names.h"
#include "platform/http/image_fetch.h"

#include <QFileInfo>

#include <algorithm>
#include <stdexcept>

namespace veltaro {

namespace {
bool isPlainExtension(const QString& ext)
{
    return !ext.isEmpty() && ext.size() <= 4 && std::all_of(ext.cbegin(), ext.cend(), [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
    });
}

[[noreturn]] void fail(const QString& message) { throw std::runtime_error(message.toStdString()); }
} // namespace

QString SiteRouteFiles::extensionOf(const SiteRoute& route)
{
    // The stored path wins over the URL whenever it is set, even when it is empty, and an empty
    // source ends as "png".
    QString source = route.resultImagePath ? *route.resultImagePath : route.resultImageUrl.value_or(QString());
    source = source.section(QLatin1Char('?'), 0, 0);
    const qsizetype dot = source.lastIndexOf(QLatin1Char('.'));
    const QString ext = dot < 0 ? QString() : source.mid(dot + 1).toLower();
    // The last dot may belong to a host or folder: "a.b/file" gives "b/file", which the check
    // rejects, so "png" is used.
    return isPlainExtension(ext) ? ext : QStringLiteral("png");
}

QString SiteRouteFiles::fileNameOf(const SiteRoute& route)
{
    const QString name = route.name.trimmed();
    return cleanFileName(name.isEmpty() ? QStringLiteral("현장경로_") + route.id : name) + QLatin1Char('.')
           + extensionOf(route);
}

QString SiteRouteFiles::editorFileName(const QString& name)
{
    const QString trimmed = name.trimmed();
    return cleanFileName(trimmed.isEmpty() ? QStringLiteral("현장경로") : trimmed) + QStringLiteral(".png");
}

QByteArray SiteRouteFiles::fetchResult(const QString& url)
{
    const FetchedImage fetched = fetchImageExplained(url, maxResultBytes);
    if (!fetched.bytes)
        fail(fetched.failure);
    return *fetched.bytes;
}

QString SiteRouteFiles::batchFileName(const SiteRoute& route, QSet<QString>& taken)
{
    QString name = fileNameOf(route);
    // Compared as the file systems of Windows and macOS do, without case.
    if (taken.contains(name.toLower())) {
        // "Gate.png" after "gate.png" with id 7 becomes "Gate_7.png".
        const QFileInfo info(name);
        name = info.completeBaseName() + QLatin1Char('_') + cleanFileName(route.id) + QLatin1Char('.') + info.suffix();
    }
    taken.insert(name.toLower());
    return name;
}

} // namespace veltaro
