#pragma once

#include "platform/embedded/schema.h"

#include <QByteArrayList>
#include <QString>

#include <stdexcept>

namespace veltaro::embedded {

// A migration statement the embedded project cannot honour; names the file and line.
class DdlError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads the subset of PostgreSQL DDL our migrations use:
//   create extension [if not exists] pgcrypto
//   create table [if not exists] [public.]name (columns and constraints)
//   alter table [public.]name add column [if not exists] column
//   alter table [public.]name add [constraint name] unique (columns)
//   alter table [public.]name alter [column] column set default value
//   create [unique] index [if not exists] name on [public.]table (columns)
//   create [or replace] view [public.]name [with (...)] as select items from [public.]table
//       (items: a column, a literal or a case over one column, each "as" a name; read only)
//   insert into storage.buckets (id, name, public) values (...) [on conflict ...]
//   insert into access.rules (target, rule) values (...) [on conflict ...]
//   insert into access.site_links, json_limits, text_limits, column_text_limits or
//       unbounded_text (their columns) values (...) [on conflict ...]
// Text between "-- hosted-only: begin" and "-- hosted-only: end" is for the hosted
// database alone (row-level rules, triggers on auth.users) and is skipped on purpose.
// Anything else is refused with DdlError, so the two databases never drift apart silently.
class DdlParser {
public:
    // Applies every statement of one file to `schema`; appends the SQLite DDL that
    // creates what it declares to `sqliteDdl` (when not null).
    static void apply(const QString& sql, const QString& fileName, Schema& schema, QByteArrayList* sqliteDdl);

    static QString stripHostedOnly(const QString& sql, const QString& fileName);
};

} // namespace veltaro::embedded
