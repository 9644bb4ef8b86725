#include "platform/pdf/pdf_fonts.h"

#include <QDebug>
#include <QFontDatabase>
#include <QResource>
#include <QStringList>

#include <stdexcept>

#if __has_include(<dlfcn.h>)
#include <dlfcn.h>
#define VELTARO_HAS_DLSYM 1
#endif

// Q_INIT_RESOURCE names a global function, so it cannot be called inside a namespace.
static void initFontResource()
{
    Q_INIT_RESOURCE(veltaro_fonts);
}

namespace veltaro::pdf {

namespace {

// The fonts are stored uncompressed in the program: registering them straight from the
// program's own pages costs no copy, and FreeType reads only the tables it needs. (By file
// name, Qt would read the whole 4.6 MB file into memory once to register it and once
// more for each face it opens.)
int registerFont(const QString& path)
{
    const QResource resource(path);
    if (!resource.isValid())
        return -1;
    const QByteArray bytes = resource.compressionAlgorithm() == QResource::NoCompression
                                 ? QByteArray::fromRawData(reinterpret_cast<const char*>(resource.data()), resource.size())
                                 : resource.uncompressedData();
    return QFontDatabase::addApplicationFontFromData(bytes);
}

QString registerFonts()
{
    initFontResource();
    const int regular = registerFont(QStringLiteral(":/fonts/NanumGothic.ttf"));
    const int bold = registerFont(QStringLiteral(":/fonts/NanumGothicBold.ttf"));
    if (regular < 0 || bold < 0)
        throw std::runtime_error("문서 글꼴(나눔고딕)을 불러오지 못했습니다");
    const QStringList families = QFontDatabase::applicationFontFamilies(regular);
    if (families.value(0) != documentFontFamilyName())
        qWarning().noquote() << "문서 글꼴의 이름이 다릅니다:" << families.value(0);
    return documentFontFamilyName();
}

} // namespace

QString documentFontFamilyName()
{
    return QStringLiteral("NanumGothic");
}

QString documentFontFamily()
{
    // A function-local static is initialised once even when several builds start together.
    static const QString family = registerFonts();
    return family;
}

void prepareFontLookup()
{
#ifdef VELTARO_HAS_DLSYM
    // Fontconfig comes with the GUI library, so it is looked up rather than linked.
    using Init = int (*)();
    if (const auto init = reinterpret_cast<Init>(dlsym(RTLD_DEFAULT, "FcInit")))
        init();
#endif
}

} // namespace veltaro::pdf
