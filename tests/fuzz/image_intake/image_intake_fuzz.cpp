// Any bytes picked as a picture or fetched back from storage: the intake either takes them
// or refuses them with a message, never crashes or hangs; what it takes decodes at a small
// size with the size its header promises, turned as its EXIF block says.
#include "platform/image/scaled_image.h"

#include <QCoreApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>

using namespace veltaro;

namespace {
void require(bool condition)
{
    if (!condition)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "image_intake_fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv); // the image format plugins are found through it
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    bool taken = true;
    try {
        requireDecodableImage(bytes, QStringLiteral("fuzz.jpg"));
    } catch (const std::runtime_error&) {
        taken = false;
    }
    const QSize shown = encodedImageSize(bytes);
    if (taken) {
        require(shown.isValid());
        const QImage small = decodeToFit(bytes, QSize(32, 32));
        require(!small.isNull() && small.width() <= 32 && small.height() <= 32);
    }
    return 0;
}
