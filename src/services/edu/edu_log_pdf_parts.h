#pragma once

// The pages of the education record PDF and the blocks they share; EduLogPdf puts them into
// framed pages.

#include "models/edu/education_log.h"
#include "models/sites/worker_profile.h"
#include "platform/pdf/pdf_layout.h"

#include <QColor>
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace veltaro::edupdf {

using pdf::Node;

constexpr double mm(double millimetres) { return millimetres * 72.0 / 25.4; }

// The pages' rule width and the fill of their label cells.
inline constexpr double ruleWidth = 0.6;
inline const QColor labelFill(240, 240, 240);

// What a page prints besides the log: read before the layout.
struct PrintData {
    QString siteName;
    QString dateText;                // "yyyy-MM-dd" or ""
    QList<Node> photos;              // pictures of the log's photos that downloaded, in order
    QList<WorkerProfile> attendees;  // newest first
    QHash<QString, Node> signatures; // by attendee id
    QHash<QString, Node> evidence;   // by URL
};

// Building blocks.
// A stored text as printed: blank when absent.
QString shown(const std::optional<QString>& text);
Node band(const QString& text);
Node labelBox(const QString& text);
Node valBox(const QString& text);
Node kvLine(const QString& label, Node value, double labelWidth, double minHeightMm = 6);
Node kvText(const QString& text);
Node sigStack(const std::optional<Node>& picture);
QString dateKorean(const std::optional<QDate>& date);
QString mark(bool on);
// A four-column table of label, value, label, value with the given label widths.
Node labelValueTable(const QList<QStringList>& rows, double labelWidth);
std::optional<Node> lookup(const QHash<QString, Node>& pictures, const QString& key);

// Pages, each the parts of one framed column.
QList<Node> mainPage(const EducationLog& log, const PrintData& data);
QList<Node> msdsPage(const EducationLog& log, const PrintData& data);
QList<Node> signSheetPage(const EducationLog& log, const PrintData& data, const QList<WorkerProfile>& attendees,
                          int startNo);
QList<Node> pledgePage(const EducationLog& log, const PrintData& data, const WorkerProfile* attendee);
QList<QList<Node>> evidencePages(const WorkerProfile& attendee, const PrintData& data);

// The evidence of an attendee in print order: id card, certificate, contracts, photos.
struct EvidenceEntry {
    QString url;
    QString label;
};
QList<EvidenceEntry> evidenceEntries(const WorkerProfile& attendee);

} // namespace veltaro::edupdf
