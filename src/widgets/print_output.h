#pragma once

#include <QByteArray>
#include <QString>

class QWidget;

namespace veltaro {

// Prints `pdf` through the print service's dialog under `jobName`. A failure shows "<action> 실패: "
// and its text on `page`, only while the page still exists: the window's events are handled
// while the pages go to the printer, so the person may have left the page by then. Answers
// whether the document was printed (false: cancelled or failed).
bool printShowingFailure(QWidget* page, const QByteArray& pdf, const QString& jobName,
                         const QString& action = QStringLiteral("인쇄"));

} // namespace veltaro
