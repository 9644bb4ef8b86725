#pragma once

#include <QDate>
#include <QList>
#include <QString>

namespace veltaro {

// One value compared in a filter. Text is always data: it is quoted where the
// REST dialect needs it and can never add or close a filter.
class FilterValue {
public:
    FilterValue(const QString& text) : text_(text), isText_(true) {}
    FilterValue(const char* text) : text_(QString::fromUtf8(text)), isText_(true) {}
    FilterValue(int number) : text_(QString::number(number)) {}
    FilterValue(long number) : text_(QString::number(number)) {}
    FilterValue(qint64 number) : text_(QString::number(number)) {}
    FilterValue(double number);
    FilterValue(bool flag) : text_(flag ? QStringLiteral("true") : QStringLiteral("false")) {}
    FilterValue(const QDate& date) : text_(date.toString(Qt::ISODate)) {}

    // A list for in_(): FilterValue::listOf(siteIds).
    template <typename Container>
    static QList<FilterValue> listOf(const Container& values)
    {
        QList<FilterValue> out;
        for (const auto& value : values)
            out.append(FilterValue(value));
        return out;
    }

    // The value as it stands after "op." at the top level of a query.
    const QString& raw() const { return text_; }
    // The value inside an in.(...) list or an or=(...) tree.
    QString inList() const;

private:
    QString text_;
    bool isText_ = false;
};

} // namespace veltaro
