#pragma once

#include <QByteArray>

namespace veltaro {

// Whether a public bucket stores an object of this media type (parameters and case aside):
// images, PDF, office and Hangul documents, archives, plain text and untyped bytes, what the
// program and the workers' apps store. The hosted project's access.refuse_active_content
// holds the same list.
bool isStorableMediaType(const QByteArray& contentType);

// Whether a stored object of this type is shown in place (an image or a PDF); anything else
// is served as an attachment.
bool isShownInPlace(const QByteArray& contentType);

} // namespace veltaro
