/*
 * Keeps one process-wide set of web-form base addresses behind a mutex and builds the QR links
 * from it. A set is read with fromConfig and published with setCurrent; each link or warning then
 * works on its own copy from current(). Until setCurrent runs, the built-in example addresses
 * apply.
 */
#include "constants/qr/webform.h"

#include "platform/config/backend_config.h"

#include <QMutex>
#include <QMutexLocker>

namespace veltaro {

namespace {
QMutex hostsMutex;

WebFormHosts& storedHosts()
{
    static WebFormHosts hosts;
    return hosts;
}

QString baseSetting(const BackendConfig& config, const char* key, const char* fallback)
{
    QString value = config.setting(QString::fromLatin1(key)).trimmed();
    // Every trailing slash goes, because the link builders add their own "/?" or "?": "host//"
    // becomes "host", and a lone "/" ends up empty and takes the fallback.
    while (value.endsWith(u'/'))
        value.chop(1);
    return value.isEmpty() ? QString::fromLatin1(fallback) : value;
}
} // namespace

WebFormHosts WebFormHosts::fromConfig(const BackendConfig& config)
{
    WebFormHosts hosts;
    hosts.qrBase = baseSetting(config, qrKey, defaultQrBase);
    hosts.workerRegBase = baseSetting(config, workerRegKey, defaultWorkerRegBase);
    hosts.settingsFile = config.envPath;
    return hosts;
}

WebFormHosts WebFormHosts::current()
{
    // The copy is made before the lock is released, so no caller holds a reference into the shared
    // object.
    QMutexLocker lock(&hostsMutex);
    return storedHosts();
}

void WebFormHosts::setCurrent(const WebFormHosts& hosts)
{
    QMutexLocker lock(&hostsMutex);
    storedHosts() = hosts;
}

QString placeholderAddressWarning(const char* key)
{
    const QString file = WebFormHosts::current().settingsFile;
    return QStringLiteral("※ QR코드가 예시 주소로 연결되어 스캔해도 웹폼이 열리지 않습니다. "
                          "설정 파일 %1에 %2=웹폼 주소 한 줄을 적고 프로그램을 다시 시작하세요.")
        .arg(file.isEmpty() ? QStringLiteral(".env") : file, QString::fromLatin1(key));
}

QString qrPageUrl(const QString& type, const QString& siteId, const QString& token)
{
    return WebFormHosts::current().qrBase + QStringLiteral("/?type=") + type + QStringLiteral("&site=") + siteId
           + QStringLiteral("&t=") + token;
}

QString workerRegFormUrl(const QString& siteId, const QString& token)
{
    return WebFormHosts::current().workerRegBase + QStringLiteral("?site=") + siteId + QStringLiteral("&t=") + token;
}

} // namespace veltaro
