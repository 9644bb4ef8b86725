#pragma once

#include "platform/http/http_types.h"

namespace veltaro::test {

// Whether `request` uploads an object into `bucket`.
inline bool isUploadTo(const HttpRequest& request, const QString& bucket)
{
    return request.method == "POST" && request.url.path().startsWith("/storage/v1/object/" + bucket + "/");
}

} // namespace veltaro::test
