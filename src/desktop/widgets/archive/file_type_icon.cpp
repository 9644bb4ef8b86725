/*
 * Derives a file's kind from its name, the kind's icon and colour from one static table, and short
 * size texts from byte counts. fileKindOf searches the table's extensions, while the colour and
 * pixmap functions go through specOf, which searches its kinds. The three size formatters share
 * the same limits, 1024 and 1024 * 1024, and differ in spacing, in rounding kilobytes and in which
 * sizes give an empty text.
 */
#include "desktop/widgets/archive/file_type_icon.h"

#include "widgets/svg_icon.h"

#include <QStringList>

namespace veltaro {

namespace {
struct KindSpec {
    FileKind kind;
    QStringList extensions;
    const char* icon;
    QRgb color;
};

const QList<KindSpec>& kindSpecs()
{
    // Extensions stand in lower case without the dot, as fileKindOf compares them with lower-cased
    // text. The generic row must stay last: specOf returns last() for a kind without a row.
    static const QList<KindSpec> specs = {
        {FileKind::pdf, {"pdf"}, "file_pdf", 0xFFD32F2F},
        {FileKind::table, {"xls", "xlsx", "xlsm", "csv"}, "file_table", 0xFF1E8E3E},
        {FileKind::document, {"doc", "docx"}, "file_text", 0xFF1A73E8},
        {FileKind::article, {"hwp", "hwpx"}, "file_article", 0xFF00838F},
        {FileKind::slides, {"ppt", "pptx"}, "file_slides", 0xFFE8710A},
        {FileKind::image, {"jpg", "jpeg", "png", "gif", "webp", "bmp"}, "file_image", 0xFF8E24AA},
        {FileKind::archive, {"zip", "rar", "7z", "alz", "egg"}, "file_zip", 0xFFF9A825},
        {FileKind::drawing, {"dwg", "dxf"}, "file_drawing", 0xFF3949AB},
        {FileKind::snippet, {"txt"}, "file_snippet", 0xFF607D8B},
        {FileKind::other, {}, "file_generic", 0xFF757575},
    };
    return specs;
}

const KindSpec& specOf(FileKind kind)
{
    for (const KindSpec& spec : kindSpecs())
        if (spec.kind == kind)
            return spec;
    return kindSpecs().last();
}

QString oneDecimal(double value) { return QString::number(value, 'f', 1); }
} // namespace

FileKind fileKindOf(const QString& fileName)
{
    // Only the last dot counts: "plan.v2.PDF" gives "pdf", while "a.tar.gz" gives "gz", which no
    // row lists, so it is other.
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return FileKind::other;
    const QString extension = fileName.mid(dot + 1).toLower();
    for (const KindSpec& spec : kindSpecs())
        if (spec.extensions.contains(extension))
            return spec.kind;
    return FileKind::other;
}

QColor fileKindColor(FileKind kind) { return QColor::fromRgba(specOf(kind).color); }

QPixmap fileKindPixmap(FileKind kind, const QColor& color, int size)
{
    return svgPixmap(QString::fromLatin1(specOf(kind).icon), color, size);
}

QPixmap fileKindPixmap(FileKind kind, int size) { return fileKindPixmap(kind, fileKindColor(kind), size); }

QString formatSizeSpaced(std::optional<qint64> bytes)
{
    if (!bytes)
        return {};
    if (*bytes < 1024)
        return QString::number(*bytes) + QStringLiteral(" B");
    // The unit is chosen before rounding: 1048575 bytes give "1024.0 KB", one more gives "1.0 MB".
    if (*bytes < 1024 * 1024)
        return oneDecimal(*bytes / 1024.0) + QStringLiteral(" KB");
    return oneDecimal(*bytes / 1024.0 / 1024.0) + QStringLiteral(" MB");
}

QString formatSizeWholeKb(std::optional<qint64> bytes)
{
    if (!bytes)
        return {};
    if (*bytes < 1024)
        return QString::number(*bytes) + QStringLiteral(" B");
    if (*bytes < 1024 * 1024)
        return QString::number(qRound64(*bytes / 1024.0)) + QStringLiteral(" KB");
    return oneDecimal(*bytes / 1024.0 / 1024.0) + QStringLiteral(" MB");
}

QString formatSizeCompact(qint64 bytes)
{
    // Zero gives an empty text here, but "0 B" in the two formatters above.
    if (bytes < 1)
        return {};
    if (bytes < 1024)
        return QString::number(bytes) + QStringLiteral("B");
    if (bytes >= 1024 * 1024)
        return oneDecimal(bytes / 1048576.0) + QStringLiteral("MB");
    return QString::number(qRound64(bytes / 1024.0)) + QStringLiteral("KB");
}

} // namespace veltaro
