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

// The ad-hoc assessment as a landscape A4 table, "위험성평가표 (수시)". Blocking and thread-safe.
class RaSusiPdf {
public:
    static inline const QString title = QStringLiteral("위험성평가표 (수시)");
    static inline const RaSheetPdf::Widths widths{140, 205, 82, 205};

    static QByteArray buildBytes(const RaSusi& susi, const QList<RaSusiItem>& items,
                                 const std::optional<QString>& constructionPeriod = std::nullopt);
    static pdf::PdfDocument build(const RaSusi& susi, const QList<RaSusiItem>& items,
                                  const std::optional<QString>& constructionPeriod);
    // "<month>월 <day>일 위험성평가표(수시).pdf"; " 위험성평가표(수시).pdf" without a date.
    static QString fileName(const RaSusi& susi);
    // The archive's entry ("위험성평가", "수시 위험성평가", dated today when undated), for a save and
    // a rebuild alike.
    static ArchiveEntry archiveEntry(const RaSusi& susi);

    static double estRowH(const RaSusiItem& item) { return RaSheetPdf::estRowH(item, widths); }
    static QList<RaSheetPdf::Chunk> paginate(const QList<RaSusiItem>& items)
    {
        return RaSheetPdf::paginate(RaSheetPdf::linesOf(items), widths);
    }
};

} // namespace veltaro
