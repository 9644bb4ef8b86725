#pragma once

#include <QString>

namespace veltaro {

struct BackendConfig;

// Base addresses (scheme and host) of the public web forms that QR codes lead to.
// They are deployment settings; see DEVELOPING.md, "Web-form addresses".
struct WebFormHosts {
    static constexpr const char* qrKey = "VELTARO_QR_WEBFORM_URL";
    static constexpr const char* workerRegKey = "VELTARO_WORKER_REG_URL";
    static constexpr const char* defaultQrBase = "https://qr.veltaro.example";
    static constexpr const char* defaultWorkerRegBase = "https://worker.veltaro.example";

    QString qrBase = QString::fromLatin1(defaultQrBase);
    QString workerRegBase = QString::fromLatin1(defaultWorkerRegBase);
    QString settingsFile; // the .env where the addresses go (BackendConfig::envPath)

    // Whether a code would lead to the built-in example address, which serves nothing.
    bool qrIsPlaceholder() const { return qrBase == QLatin1String(defaultQrBase); }
    bool workerRegIsPlaceholder() const { return workerRegBase == QLatin1String(defaultWorkerRegBase); }

    // The .env settings, else the defaults; a trailing "/" is dropped.
    static WebFormHosts fromConfig(const BackendConfig& config);
    // The process-wide hosts the URL builders use; set once at start-up.
    static WebFormHosts current();
    static void setCurrent(const WebFormHosts& hosts);
};

// What a screen says while its QR codes lead to the example address of `key` (qrKey or
// workerRegKey), and how to set the real one: the line and the file it goes into.
QString placeholderAddressWarning(const char* key);

// base + "/?type=" + type + "&site=" + siteId + "&t=" + token, values unescaped.
QString qrPageUrl(const QString& type, const QString& siteId, const QString& token);
// base + "?site=" + siteId + "&t=" + token, values unescaped.
QString workerRegFormUrl(const QString& siteId, const QString& token);

} // namespace veltaro
