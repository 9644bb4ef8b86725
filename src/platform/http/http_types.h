#pragma once

#include "platform/http/repeat_policy.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

namespace veltaro {

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

// Case-insensitive header lookup; empty when absent.
QByteArray findHeader(const HttpHeaders& headers, const QByteArray& name);

// Which redirects the network follows for a request.
enum class RedirectPolicy {
    None,                // the 3xx answer itself: backend calls, whose headers and bodies carry credentials
    SameSchemeOrUpgrade, // stored public files: http to http or https, https to https; headers
                         // and user info stay behind when the host changes
};

struct HttpRequest {
    QByteArray method = "GET";
    QUrl url;
    HttpHeaders headers;
    QByteArray body;
    RedirectPolicy redirects = RedirectPolicy::None;
    // Set by the caller that knows what a second application of the write does.
    RepeatPolicy repeat = RepeatPolicy::UnsentOnly;
    qint64 maxResponseBytes = 0; // the caller's cap, enforced while receiving; 0: the transport's
    QString peerAddress;         // who sent it, where a server knows; empty in-process

    QByteArray header(const QByteArray& name) const { return findHeader(headers, name); }
    void setHeader(const QByteArray& name, const QByteArray& value);
};

struct HttpResponse {
    int status = 0;
    HttpHeaders headers;
    QByteArray body;

    QByteArray header(const QByteArray& name) const { return findHeader(headers, name); }
    bool ok() const { return status >= 200 && status < 300; }
};

} // namespace veltaro
