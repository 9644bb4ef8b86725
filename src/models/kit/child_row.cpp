#include "models/kit/child_row.h"

#include "models/kit/json_fields.h"

namespace veltaro::child_column {

QString requiredText(const QJsonObject& row, const char* name) { return json::requiredText(row, name); }

std::optional<QString> optText(const QJsonObject& row, const char* name, RowReading reading)
{
    return reading == RowReading::strict ? json::strictOptText(row, name) : json::optText(row, name);
}

QString text(const QJsonObject& row, const char* name, RowReading reading)
{
    return reading == RowReading::strict ? json::strictOptText(row, name).value_or(QString()) : json::text(row, name);
}

std::optional<int> whole(const QJsonObject& row, const char* name, RowReading reading)
{
    return reading == RowReading::strict ? json::strictOptWhole(row, name) : json::optWhole(row, name);
}

std::optional<double> real(const QJsonObject& row, const char* name, RowReading reading)
{
    return reading == RowReading::strict ? json::strictOptNumber(row, name) : json::optNumber(row, name);
}

bool flag(const QJsonObject& row, const char* name, RowReading reading)
{
    return reading == RowReading::strict ? json::strictOptFlag(row, name).value_or(false) : json::flag(row, name);
}

QJsonValue orNull(const std::optional<QString>& value) { return json::orNull(value); }
QJsonValue orNull(const std::optional<double>& value) { return json::orNull(value); }

} // namespace veltaro::child_column
