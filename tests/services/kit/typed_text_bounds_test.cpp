// The program never writes more than the server takes: its caption fields, seal and signature
// slots and text areas stop within the bounds the migrations declare.
#include "constants/kit/text_bounds.h"
#include "platform/embedded/ddl_parser.h"
#include "services/kit/seal_image.h"
#include "services/photosheet/photo_sheet_pdf.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

using namespace veltaro;
using namespace veltaro::embedded;

namespace {

Schema declared()
{
    Schema schema;
    for (const QString& name : QDir(":/migrations").entryList({"*.sql"}, QDir::Files, QDir::Name)) {
        QFile file(":/migrations/" + name);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        DdlParser::apply(QString::fromUtf8(file.readAll()), name, schema, nullptr);
    }
    return schema;
}

qint64 boundOf(const Schema& schema, const char* table, const char* column)
{
    return schema.textBound(table, column).value_or(-1);
}

// The bound of a table's text columns that have none of their own.
qint64 tableBound(const Schema& schema, const char* table)
{
    for (const TextLimit& limit : schema.textLimits())
        if (limit.table == table && limit.column.isEmpty())
            return limit.maxChars;
    return -1;
}

} // namespace

TEST(TypedTextBounds, WhatTheProgramWritesFitsTheDeclaredBounds)
{
    const Schema schema = declared();
    // A caption is the date, "|" and at most what the field takes.
    const qint64 caption = QStringLiteral("2025-07-01|").size() + PhotoSheetPdf::captionMaxLength;
    for (const char* photos :
         {"photo_sheet_items", "education_log_photos", "env_cost_photos", "safety_health_cost_photos"})
        EXPECT_GE(boundOf(schema, photos, "caption"), caption) << photos;

    // A seal or signature is a picture of at most SealImage::maxBytes, as base64.
    const qint64 picture = 4 * ((SealImage::maxBytes + 2) / 3);
    const struct {
        const char* table;
        const char* column;
    } pictures[] = {
        {"site_approval_settings", "safety_seal"},
        {"site_approval_settings", "manager_sign"},
        {"daily_check_logs", "seal_manager"},
        {"education_logs", "instructor_signature"},
        {"safety_health_costs", "seal_writer"},
        {"environmental_costs", "seal_reviewer"},
        {"tbm_logs", "leader_sign"},
        {"tbm_attendees", "signature"},
        {"tbm_workers", "signature"},
        {"ra_meeting_attendees", "signature"},
        {"safety_council_attendees", "signature"},
        {"ppe_logs", "receiver_sign"},
        {"work_permit_logs", "signatures"},
        {"work_plan_logs", "sections"},
        {"safety_work_logs", "content"},
    };
    for (const auto& p : pictures)
        EXPECT_EQ(boundOf(schema, p.table, p.column), picture) << p.table << "." << p.column;

    // Text areas stop at the bound of what they write.
    for (const char* form : {"hazards", "improvements", "heat_index_logs", "heat_index_measurements", "ra_library",
                             "profiles", "qr_submissions", "checklist_records"})
        EXPECT_EQ(tableBound(schema, form), TextBounds::formText) << form;
    for (const char* desk : {"tbm_logs", "home_memos", "notices", "site_files", "education_logs", "daily_check_logs"})
        EXPECT_EQ(tableBound(schema, desk), TextBounds::documentText) << desk;
}
