#pragma once

#include "models/cost/cost_attachment.h"
#include "models/cost/cost_statement.h"
#include "platform/pdf/pdf_document.h"
#include "services/cost/cost_pdf_files.h"

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace veltaro {
struct ArchiveEntry;
} // namespace veltaro

namespace veltaro::costpdf {

// What the two cost statement PDFs share: their cells, the evidence and photo pages and the
// order in which sections are put together.

inline const QColor paleGrey{245, 245, 245};
inline const QColor lightGrey{238, 238, 238};
inline const QColor grey{224, 224, 224};
inline constexpr double rule = 0.5;
inline constexpr double bodySize = 9.5;
inline constexpr double margin = 28;
// A row's or column's label: bold and centred.
inline const pdf::TextStyle labelStyle{.size = bodySize, .bold = true, .align = Qt::AlignCenter};

// The sections: 0 usage, 1 detail, 2 evidence files, 3 photo sheet.
inline const QSet<int> allSections{0, 1, 2, 3};

// Text in a cell with the 5 pt inset; blank text prints as a blank cell.
pdf::Node cell(const QString& text, const pdf::TextStyle& style, const QColor& fill = {}, double minHeight = 0);
// A figure (an amount, a day, a quantity) in the same cell: kept on one line, its column widened
// where the figure would otherwise shrink below the smallest print size.
pdf::Node figureCell(const QString& text, const pdf::TextStyle& style, const QColor& fill = {}, double minHeight = 0);
// A column header or label in the same cell: shrinks to the smallest print size, then breaks
// between words only.
pdf::Node captionCell(const QString& text, const pdf::TextStyle& style, const QColor& fill = {}, double minHeight = 0);
// "( 인 )" in grey with the seal image 34 pt high over it when the text decodes to one.
pdf::Node sealCell(const std::optional<QString>& base64, double minHeight);
// A centred bold 18 pt title with 1 pt letter spacing.
pdf::Node title(const QString& text);
// A table on the 0.5 pt grid.
pdf::Table gridTable(QList<pdf::Col> columns);
// A stored text as printed: blank when absent.
QString shown(const std::optional<QString>& text);
// The statement's head: company, project, amounts and rate, in rows of rowHeight.
pdf::Node infoTable(const CostStatementHeader& statement, double rowHeight);
// "MM-dd", blank without a day.
QString shortDay(const std::optional<QDate>& day);

// How one ledger's document is put together.
struct Assembly {
    QString photoTitle;                            // "산업안전보건관리비 사진대지"
    std::function<void(pdf::PdfDocument&)> usage;  // section 0
    std::function<void(pdf::PdfDocument&)> detail; // section 1 (reads its lines itself)
    std::function<QList<CostProof>()> proofs;      // read only when section 2 is chosen
    std::function<QList<CostPhoto>()> photos;      // read only when section 3 is chosen
};

// The sections in the order 0, 1, 2, 3 whatever the set; a document without a page gets one
// reading "출력할 내용이 없습니다". Backend failures propagate; an evidence file that cannot be
// downloaded, rasterised or decoded prints as a page naming it, a photo as an empty slot.
QByteArray assemble(const Assembly& assembly, const QSet<int>& sections);

// The evidence pages in order: a picture per picture file, one per page of a file named
// "*.pdf" (any case, rasterised at 150 dpi; pages rasterised before a failure stay), and a
// page naming each file whose content cannot be drawn.
QList<pdf::Node> evidencePages(const QList<CostProof>& proofs);

// What the archive keeps of a statement: titled "<year_month> <docName>", dated the first
// day of its month (today when the month cannot be read).
ArchiveEntry archiveEntry(const QString& docName, const CostStatementHeader& statement, const QString& id);

} // namespace veltaro::costpdf
