#pragma once

#include <QJsonValue>
#include <QString>

namespace veltaro::json {

// A number as stored values and printed forms show it: a whole number as its digits (no
// ".0", no exponent, ids up to 2^53 exact), else up to 15 significant digits, so 0.1 + 0.2
// reads 0.3. Not-a-number and infinity give `fallback`, as JSON itself has no form for them.
QString numberText(double value, const QString& fallback = {});

// A value's text form: text as it is, a number by numberText, "true"/"false"; else `fallback`.
QString valueText(const QJsonValue& value, const QString& fallback = {});

// As valueText, but an array or object gives its compact JSON.
QString valueOrJsonText(const QJsonValue& value, const QString& fallback = {});

} // namespace veltaro::json
