// What the migrations must declare of every column: a text or jsonb column is bounded or named
// unbounded with its reason (access.unbounded_text), and a column that names a row of a site
// table is a site link (access.site_links) or named below with its reason. A new column fails
// here until it is declared.
#include "platform/embedded/ddl_parser.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <algorithm>

using namespace veltaro::embedded;

namespace {

Schema programSchema(const QString& extra = {})
{
    Schema schema;
    for (const QString& name : QDir(":/migrations").entryList({"*.sql"}, QDir::Files, QDir::Name)) {
        QFile file(":/migrations/" + name);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        DdlParser::apply(QString::fromUtf8(file.readAll()), name, schema, nullptr);
    }
    if (!extra.isEmpty())
        DdlParser::apply(extra, "9999_test.sql", schema, nullptr);
    return schema;
}

// Text and jsonb columns that no bound covers (a text bound, or a jsonb size bound) and that
// are not named unbounded.
QStringList unboundedColumns(const Schema& schema)
{
    QStringList out;
    for (const Table& table : schema.tables()) {
        for (const Column& c : table.columns) {
            if (c.type != ColumnType::Text && c.type != ColumnType::Jsonb)
                continue;
            const bool sized =
                std::any_of(schema.jsonLimits().begin(), schema.jsonLimits().end(),
                            [&](const JsonLimit& l) { return l.table == table.name && l.column == c.name; });
            const bool named =
                std::any_of(schema.unboundedText().begin(), schema.unboundedText().end(),
                            [&](const UnboundedText& u) { return u.table == table.name && u.column == c.name; });
            if (!schema.textBound(table.name, c.name) && !sized && !named)
                out << table.name + "." + c.name;
        }
    }
    return out;
}

// Columns of site tables that name something and are not site links. A reference is a
// foreign key into a site table, or a uuid or "..._id" column that is no key into a table of
// no site; a row's own id and site, and a child row's parent (its rule), are none.
QStringList unlinkedReferences(const Schema& schema)
{
    QStringList out;
    for (const Table& table : schema.tables()) {
        const std::optional<QList<SiteStep>> path = schema.sitePath(table.name);
        if (!path)
            continue;
        for (const Column& c : table.columns) {
            if (c.name == "id" || c.name == "site_id" || (!path->isEmpty() && c.name == path->first().column))
                continue;
            const auto key = std::find_if(table.foreignKeys.begin(), table.foreignKeys.end(),
                                          [&](const ForeignKey& k) { return k.columns == QStringList{c.name}; });
            const bool names = key != table.foreignKeys.end() ? schema.sitePath(key->refTable).has_value()
                                                              : c.type == ColumnType::Uuid || c.name.endsWith("_id");
            const bool linked =
                std::any_of(schema.siteLinks().begin(), schema.siteLinks().end(),
                            [&](const SiteLink& l) { return l.table == table.name && l.column == c.name; });
            if (names && !linked)
                out << table.name + "." + c.name;
        }
    }
    return out;
}

// References of site tables that are no site link, and why.
const struct {
    const char* column;
    const char* reason;
} kNotLinks[] = {
    {"checklist_records.author_id", "the account that filled it in, which may work on another site later"},
    {"environmental_costs.created_by", "the account that made it"},
    {"heat_index_logs.created_by", "the account that made it"},
    {"home_memos.created_by", "the account that made it"},
    {"ra_library.created_by", "the account that owns the entry (shared entries have none)"},
    {"safety_health_costs.created_by", "the account that made it"},
    {"safety_work_logs.created_by", "the account that made it"},
    {"site_routes.created_by", "the account that made it"},
    {"site_files.uploaded_by", "the account that posted it"},
    {"document_archive.source_doc_id",
     "the filed document, in a table its doc_type chooses by a Korean label, or an automatic document's own key: "
     "there is no one table to link, and the filed copy is written and removed under its own site's rule"},
};

} // namespace

TEST(DeclaredBounds, EveryTextColumnIsBoundedOrNamedWithItsReason)
{
    const Schema schema = programSchema();
    EXPECT_EQ(unboundedColumns(schema), QStringList()) << "bound them in access.text_limits or "
                                                          "access.column_text_limits, or name them in "
                                                          "access.unbounded_text with the reason";
    for (const UnboundedText& named : schema.unboundedText())
        EXPECT_FALSE(named.reason.trimmed().isEmpty())
            << named.table.toStdString() << "." << named.column.toStdString();

    // A column added later is caught, in a bounded table too when named unbounded.
    const Schema later = programSchema("create table public.later_notes (id uuid primary key, body text, meta jsonb);\n"
                                       "alter table public.tbm_logs add column remark text;\n"
                                       "insert into access.unbounded_text (source, column_name, reason) values\n"
                                       "  ('tbm_logs', 'remark', 'a test of the check');");
    EXPECT_EQ(unboundedColumns(later), QStringList({"later_notes.body", "later_notes.meta"}));
    EXPECT_EQ(later.textBound("tbm_logs", "remark"), std::nullopt) << "named unbounded: its table's bound is off";
    EXPECT_EQ(later.textBound("tbm_logs", "notice"), 32767);
}

TEST(DeclaredBounds, EveryReferenceBetweenSiteTablesIsALinkOrNamedWithItsReason)
{
    const Schema schema = programSchema();
    QStringList named;
    for (const auto& n : kNotLinks) {
        named << n.column;
        EXPECT_GT(qstrlen(n.reason), 0u);
    }
    QStringList unlinked = unlinkedReferences(schema);
    for (const QString& column : named)
        EXPECT_TRUE(unlinked.removeOne(column)) << column.toStdString()
                                                << " is named but no longer an unlinked "
                                                   "reference: drop it from kNotLinks";
    EXPECT_EQ(unlinked, QStringList()) << "link them in access.site_links, or name them in kNotLinks with the reason";

    // The references the checks found wanting, through a parent on either side too.
    QStringList links;
    for (const SiteLink& link : schema.siteLinks())
        links << link.table + "." + link.column;
    for (const char* found :
         {"doc_files.folder_id", "doc_folders.parent_id", "ra_regular_items.work_type_id", "ra_susi_items.work_type_id",
          "tbm_pairs.susi_item_id", "worker_profiles.education_log_id"})
        EXPECT_TRUE(links.contains(found)) << found;

    // A reference added later is caught: a key into a site table, or an id kept as text.
    const Schema later = programSchema("alter table public.tbm_pairs add column worker_id uuid "
                                       "references public.tbm_workers (id);\n"
                                       "alter table public.doc_files add column memo_id text;\n"
                                       "alter table public.doc_files add column category_id uuid "
                                       "references public.file_categories (id);");
    QStringList caught = unlinkedReferences(later);
    for (const QString& column : named)
        caught.removeOne(column);
    EXPECT_EQ(caught, QStringList({"doc_files.memo_id", "tbm_pairs.worker_id"}))
        << "a key into a table of no site (file_categories) is no reference between sites";
}

TEST(DeclaredBounds, AChildTableTakesItsSiteFromItsParent)
{
    const Schema schema = programSchema();
    EXPECT_EQ(schema.sitePath("tbm_logs").value_or(QList<SiteStep>{{"?", "?"}}).size(), 0);
    const std::optional<QList<SiteStep>> pairs = schema.sitePath("tbm_pairs");
    ASSERT_TRUE(pairs);
    ASSERT_EQ(pairs->size(), 1);
    EXPECT_EQ(pairs->first().column, "tbm_log_id");
    EXPECT_EQ(pairs->first().table, "tbm_logs");
    EXPECT_FALSE(schema.sitePath("sites")) << "a site is no row of a site";
    EXPECT_FALSE(schema.sitePath("photo_sheet_items")) << "its parent's table is chosen row by row";
    EXPECT_EQ(siteOfRowSql(schema, "ra_susi_items", "x"),
              "(SELECT x_site0.site_id FROM \"ra_susi\" x_site0 WHERE x_site0.\"id\" = x.\"susi_id\")");
}
