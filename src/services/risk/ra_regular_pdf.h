#pragma once

#include "models/risk/ra_line_items.h"
#include "models/risk/risk_assessment.h"
#include "services/risk/ra_sheet_pdf.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace veltaro {

struct ArchiveEntry;

// The regular (yearly) assessment as a landscape A4 table, "위험성평가표 (정기)".
// Blocking and thread-safe.
class RaRegularPdf {
public:
    static inline const QString title = QStringLiteral("위험성평가표 (정기)");
    static inline const RaSheetPdf::Widths widths{115, 170, 70, 170};

    // The archived document; the construction period is printed only by the list's outputs.
    static QByteArray buildBytes(const RaRegular& regular, const QList<RaRegularItem>& items,
                                 const std::optional<QString>& constructionPeriod = std::nullopt);
    static pdf::PdfDocument build(const RaRegular& regular, const QList<RaRegularItem>& items,
                                  const std::optional<QString>& constructionPeriod);
    // "<month>월 <day>일 위험성평가표(정기).pdf"; "<year>년" without a date, "" without either.
    static QString fileName(const RaRegular& regular);
    // The archive's entry ("위험성평가", "정기 위험성평가", dated today when undated), for a save and
    // a rebuild alike.
    static ArchiveEntry archiveEntry(const RaRegular& regular);

    static double estRowH(const RaRegularItem& item) { return RaSheetPdf::estRowH(item, widths); }
    static QList<RaSheetPdf::Chunk> paginate(const QList<RaRegularItem>& items)
    {
        return RaSheetPdf::paginate(RaSheetPdf::linesOf(items), widths);
    }
};

} // namespace veltaro
