#pragma once

#include "models/risk/ra_line_items.h"
#include "platform/pdf/pdf_document.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

namespace veltaro {

struct ArchiveEntry;

// The landscape assessment table shared by the regular and the ad-hoc sheet: items grouped
// by work type, each group cut into chunks by an estimate of the rows' heights, every chunk
// on a new page under its work-type band. Thread-safe; nothing is measured before layout.
class RaSheetPdf {
public:
    static inline const QString noWorkType = QStringLiteral("(공종 미지정)");
    static constexpr double firstBudget = 350;
    static constexpr double laterBudget = 470;
    static constexpr double margin = 24;

    // Widths the estimate assumes for sub-work, hazard, accident type and measure.
    struct Widths {
        double subWork, hazard, accidentType, measure;
    };

    // What tells one sheet from the other.
    struct Form {
        QString title; // "위험성평가표 (정기)"
        QStringList infoLabels;
        QList<double> infoFlex;
        QStringList infoValues;      // "" prints an empty cell
        QList<pdf::Col> itemColumns; // 9 columns, or 11 with owner and checker
        Widths widths;
    };

    struct Chunk {
        QList<RaLineFields> items;
        bool first = true; // the group's first chunk: title and info tables above it
        int fillers = 0;
    };

    struct Group {
        QString workType;
        QList<RaLineFields> items;
    };

    // How one row's sub-work cell is drawn within its chunk: runs of equal text are merged.
    struct SubWorkCell {
        bool top = true; // line along the top
        bool bottom = true;
        bool showsText = true;
    };

    // Lines of `text` at `width`: (width - 8) / 10.5 characters per line, counted in code
    // points per line break; at least 1.
    static int estLines(const std::optional<QString>& text, double width);
    // lines x 14 + 8, at least 26.
    static double estRowH(const RaLineFields& item, const Widths& widths);
    // By trimmed rep work in order of first appearance; blank keys under noWorkType.
    static QList<Group> groupByWorkType(const QList<RaLineFields>& items);
    // Budget 350 for the first chunk, 470 after; an item opens a new chunk when the sum would
    // pass the budget. The last chunk gets 1 filler row, or 6 - n when the group is one chunk
    // of n < 6 items; earlier chunks none.
    static QList<Chunk> paginate(const QList<RaLineFields>& items, const Widths& widths);
    static QList<SubWorkCell> mergeSubWork(const QList<RaLineFields>& items);
    // "2025-03-07"; "" without a date.
    static QString fmtDate(const std::optional<QDate>& date);

    static pdf::PdfDocument build(const Form& form, const QList<RaLineFields>& items);

    template <typename Item>
    static QList<RaLineFields> linesOf(const QList<Item>& items)
    {
        return QList<RaLineFields>(items.cbegin(), items.cend());
    }

    // An assessment's archive entry: type "위험성평가" under `title`, dated today when undated.
    static ArchiveEntry archiveEntry(const QString& title, const QString& id, const std::optional<QString>& siteId,
                                     const std::optional<QString>& siteName, const std::optional<QDate>& assessedAt);
};

} // namespace veltaro
