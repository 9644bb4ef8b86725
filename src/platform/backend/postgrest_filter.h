#pragma once

#include "platform/backend/filter_value.h"

#include <QList>
#include <QString>

namespace veltaro {

// A filter or a tree of filters for or_(...) and and(...). Column names come
// from code, never from users.
class Filter {
public:
    static Filter eq(const QString& column, const FilterValue& value);
    static Filter neq(const QString& column, const FilterValue& value);
    static Filter gt(const QString& column, const FilterValue& value);
    static Filter gte(const QString& column, const FilterValue& value);
    static Filter lt(const QString& column, const FilterValue& value);
    static Filter lte(const QString& column, const FilterValue& value);
    static Filter like(const QString& column, const FilterValue& pattern);
    static Filter ilike(const QString& column, const FilterValue& pattern);
    static Filter isNull(const QString& column);
    static Filter notIsNull(const QString& column);
    // Duplicates are dropped; a list of one value is sent as eq.
    static Filter in_(const QString& column, const QList<FilterValue>& values);
    static Filter and_(const QList<Filter>& children);
    static Filter or_(const QList<Filter>& children);

    // Top-level query parameter: name ("col", "or", "and") and value ("eq.x", "(a.eq.1,...)").
    QString paramName() const;
    QString paramValue() const;
    // The form inside a logic tree: "col.eq.x", "and(...)".
    QString treeForm() const;

private:
    enum class Kind { Compare, Logic };
    Kind kind_ = Kind::Compare;
    QString column_;
    QString op_;        // "eq", "is", "not.is", "in", "and", "or"
    QString rawValue_;  // for Compare, top-level form
    QString listValue_; // for Compare, form inside a tree
    QList<Filter> children_;

    static Filter compare(const QString& column, const QString& op, const FilterValue& value);
    QString childList() const;
};

} // namespace veltaro
