#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>

#include <optional>

namespace veltaro {

// The kind of an attached file, from the lower-cased text after the last "." of its name.
enum class FileKind { pdf, table, document, article, slides, image, archive, drawing, snippet, other };

FileKind fileKindOf(const QString& fileName);
// The icon of a kind, drawn in its own colour (blue grey for text snippets) at `size`.
QPixmap fileKindPixmap(FileKind kind, int size);
QPixmap fileKindPixmap(FileKind kind, const QColor& color, int size);
QColor fileKindColor(FileKind kind);

// "1023 B", "1.5 KB", "1.0 MB"; empty without a size.
QString formatSizeSpaced(std::optional<qint64> bytes);
// "1023 B", "2 KB" (kilobytes without decimals), "1.4 MB"; empty without a size.
QString formatSizeWholeKb(std::optional<qint64> bytes);
// "512B", "2KB", "1.5MB" (kilobytes without decimals); empty below one byte.
QString formatSizeCompact(qint64 bytes);

} // namespace veltaro
