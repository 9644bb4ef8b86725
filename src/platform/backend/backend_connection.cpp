/*
 * Turns a BackendConfig into the installed Backend client, and derives per-project file names from
 * a hash of the project's URL or data folder. A hosted project needs just its URL and key; an
 * embedded one is opened, has its origin routed, gets its client installed and its folder
 * recorded, in that order.
 */
#include "platform/backend/backend_connection.h"

#include "platform/backend/backend_client.h"
#include "platform/embedded/embedded_project.h"
#include "platform/http/http_client.h"

#include <QCryptographicHash>
#include <QDir>
#include <QStandardPaths>

namespace veltaro {

namespace {
// One file per project, so switching between projects never reuses a foreign one.
QString projectFile(const BackendConfig& config, const QString& prefix)
{
    const QString project = config.kind == BackendConfig::Kind::Hosted ? config.url : config.dataDir;
    // 16 hex digits (64 bits) of the SHA-256 give a short name of fixed length without slashes or
    // colons. The exact text counts: a trailing slash added to the URL selects another file, and
    // so another sign-in.
    const QByteArray digest = QCryptographicHash::hash(project.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    const QString folder =
        QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)).filePath(QStringLiteral("sessions"));
    return QDir(folder).filePath(QStringLiteral("%1-%2.json").arg(prefix, QString::fromLatin1(digest)));
}
} // namespace

QString sessionFileFor(const BackendConfig& config) { return projectFile(config, QStringLiteral("session")); }

QString owedArchivesFileFor(const BackendConfig& config) { return projectFile(config, QStringLiteral("archive-owed")); }

std::shared_ptr<EmbeddedProject> connectBackend(const BackendConfig& config)
{
    const QString sessionFile = sessionFileFor(config);
    if (config.kind == BackendConfig::Kind::Hosted) {
        Backend::initialize(
            std::make_shared<BackendClient>(QUrl(config.url), config.anonKey, HttpClient::transport(), sessionFile));
        return nullptr;
    }
    std::shared_ptr<EmbeddedProject> project = EmbeddedProject::open(config.dataDir);
    const QUrl origin(QString::fromLatin1(EmbeddedProject::kOrigin));
    // Routed before the client is published, so Backend::client() does not hand out a client whose
    // origin has no handler yet.
    HttpClient::registerLocalOrigin(origin, project);
    Backend::initialize(std::make_shared<BackendClient>(origin, QString::fromLatin1(project->anonKey()),
                                                        HttpClient::transport(), sessionFile));
    // Must follow initialize(), which would otherwise wipe the folder again.
    Backend::setEmbeddedDataDir(project->dataDir());
    return project;
}

} // namespace veltaro
