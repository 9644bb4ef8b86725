/*
 * Keeps a per-thread chain of open collectors, linked through outer_, so that the innermost one
 * takes the rows a list read could not parse. Collectors must close in the reverse order of
 * opening, on the thread that opened them.
 */
#include "services/kit/unreadable_rows.h"

#include "models/kit/json_fields.h"

#include <QRegularExpression>

namespace veltaro {

namespace {
thread_local UnreadableRows* openCollector = nullptr;

// The field a format error names: "행 형식 오류: KEY (...)" or "KEY: ...".
QString fieldOf(const QString& message)
{
    static const QRegularExpression named(QStringLiteral("^(?:행 형식 오류: )?([A-Za-z_][A-Za-z0-9_]*)"));
    const QRegularExpressionMatch match = named.match(message);
    return match.hasMatch() ? match.captured(1) : QString();
}
} // namespace

UnreadableRows::UnreadableRows() : outer_(openCollector) { openCollector = this; }

UnreadableRows::~UnreadableRows() { openCollector = outer_; }

bool UnreadableRows::setAside(const QJsonObject& row, const std::exception& error)
{
    // Another kind of exception is not absorbed even while a collector is open.
    if (!openCollector || !dynamic_cast<const json::RowFormatError*>(&error))
        return false;
    const QJsonValue id = row.value(QStringLiteral("id"));
    openCollector->rows_.append(
        {id.isString() ? id.toString() : QString(), fieldOf(QString::fromUtf8(error.what())), row});
    return true;
}

} // namespace veltaro
