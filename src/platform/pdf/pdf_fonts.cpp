#include "platform/pdf/pdf_fonts.h"

#include <QFontDatabase>
#include <QStringList>

#include <stdexcept>

// Q_INIT_RESOURCE names a global function, so it cannot be called inside a namespace.
static void initFontResource()
{
    Q_INIT_RESOURCE(veltaro_fonts);
}

namespace veltaro::pdf {

namespace {

QString registerFonts()
{
    initFontResource();
    const int regular = QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/NanumGothic.ttf"));
    const int bold = QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/NanumGothicBold.ttf"));
    if (regular < 0 || bold < 0)
        throw std::runtime_error("문서 글꼴(나눔고딕)을 불러오지 못했습니다");
    const QStringList families = QFontDatabase::applicationFontFamilies(regular);
    return families.isEmpty() ? QStringLiteral("NanumGothic") : families.first();
}

} // namespace

QString documentFontFamily()
{
    // A function-local static is initialised once even when several builds start together.
    static const QString family = registerFonts();
    return family;
}

} // namespace veltaro::pdf
