#include "services/archive/stored_archive.h"

#include "constants/workplan/work_plan_type.h"
#include "models/archive/document_archive_row.h"
#include "models/core/photo_owner_type.h"
#include "platform/async/async.h"
#include "platform/async/together.h"
#include "platform/backend/backend_client.h"
#include "services/archive/archive_background.h"
#include "services/archive/archive_entry.h"
#include "services/archive/archive_queue.h"
#include "services/archive/document_archive_service.h"
#include "services/core/photo_sheet_pdf.h"
#include "services/core/photo_sheet_service.h"
#include "services/edu/education_log_service.h"
#include "services/heat/heat_index_service.h"
#include "services/risk/ra_meeting_pdf.h"
#include "services/risk/ra_meeting_service.h"
#include "services/tbm/ra_tbm_pdf.h"
#include "services/tbm/safety_council_pdf.h"
#include "services/tbm/safety_council_service.h"
#include "services/tbm/tbm_service.h"
#include "services/workplan/work_plan_pdf.h"
#include "services/workplan/work_plan_service.h"

#include <QDebug>
#include <QJsonArray>

#include <functional>
#include <optional>

namespace veltaro {

namespace {

// A stored document with the archive entry its last save wrote.
template <typename Record>
struct SavedDocument {
    Record record;
    DocumentArchiveRow entry;

    // The type's own entry, under the entry's site name where the record carries none.
    ArchiveEntry keepSiteName(ArchiveEntry fresh) const
    {
        if (fresh.siteName.isEmpty())
            fresh.siteName = entry.siteName;
        return fresh;
    }
};

enum class Deletion { soft, outright };

// The record and its archive entry, read together (one round trip); nothing when the record
// is gone or deleted, or was never archived.
template <typename Record>
std::optional<SavedDocument<Record>> savedDocument(const QString& docType, const QString& table, const QString& id,
                                                   Deletion deletion = Deletion::soft)
{
    QJsonArray rows;
    std::optional<DocumentArchiveRow> entry;
    runTogether({[&] {
                     PostgrestQuery query = Backend::client().from(table).select();
                     query.eq(QStringLiteral("id"), id);
                     if (deletion == Deletion::soft)
                         query.isNull(QStringLiteral("deleted_at"));
                     rows = query.limit(1).execute();
                 },
                 [&] { entry = DocumentArchiveService::find(docType, id); }});
    if (rows.isEmpty() || !entry)
        return std::nullopt;
    return SavedDocument<Record>{Record::fromMap(rows.first().toObject()), *entry};
}

struct StoredRule {
    QString docType;
    QString photoOwnerType;  // the photo_sheet_items owner type whose photos it prints, if any
    std::function<void(const QString& id)> archive;
};

QList<StoredRule> storedRules()
{
    return {
        {TbmService::docType, PhotoOwnerType::tbm,
         [](const QString& id) {
             const auto saved = savedDocument<TbmLog>(TbmService::docType, TbmLog::table, id);
             if (!saved || saved->record.isDraft)
                 return;
             archiveNow([&] { return RaTbmPdf::buildFromStore(saved->record); },
                        saved->keepSiteName(RaTbmPdf::archiveEntry(saved->record)));
         }},
        {SafetyCouncilPdf::docType, PhotoOwnerType::safetyCouncil,
         [](const QString& id) {
             const auto saved = savedDocument<SafetyCouncilLog>(SafetyCouncilPdf::docType, SafetyCouncilLog::table, id);
             if (saved)
                 archiveNow([&] { return SafetyCouncilPdf::buildStored(saved->record); },
                            saved->keepSiteName(SafetyCouncilPdf::archiveEntry(saved->record)));
         }},
        {RaMeetingService::docType, PhotoOwnerType::meeting,
         [](const QString& id) {
             const auto saved = savedDocument<RaMeetingLog>(RaMeetingService::docType, RaMeetingService::logsTable, id);
             if (saved)
                 archiveNow([&] { return RaMeetingPdf::buildStored(saved->record); },
                            saved->keepSiteName(RaMeetingPdf::archiveEntry(saved->record)));
         }},
        {WorkPlanService::docType, PhotoOwnerType::workPlan,
         [](const QString& id) {
             const auto saved = savedDocument<WorkPlanLog>(WorkPlanService::docType, WorkPlanService::table, id);
             const WorkPlanType* kind = saved ? WorkPlanType::byKey(saved->record.planType) : nullptr;
             if (kind)
                 archiveNow([&] { return WorkPlanPdf::buildBytes(saved->record, *kind); },
                            WorkPlanPdf::archiveEntry(saved->record, saved->entry.siteName));
         }},
        {HeatIndexService::docType, PhotoOwnerType::heatIndex,
         [](const QString& id) {
             const auto saved =
                 savedDocument<HeatIndexLog>(HeatIndexService::docType, HeatIndexLog::table, id, Deletion::outright);
             if (saved)
                 HeatIndexService::archiveStored(saved->record, saved->entry.siteName);
         }},
        {PhotoSheetService::docType, PhotoOwnerType::independent,
         [](const QString& id) {
             const auto saved = savedDocument<PhotoSheet>(PhotoSheetService::docType, PhotoSheetService::sheetsTable, id);
             if (saved)
                 archiveNow([&] { return PhotoSheetPdf::buildBytes(saved->record); },
                            PhotoSheetService::archiveEntry(saved->record));
         }},
        {EducationLogService::docType, QString(),
         [](const QString& id) {
             const auto saved = savedDocument<EducationLog>(EducationLogService::docType, EducationLog::table, id);
             if (saved && !saved->record.isDraft())
                 EducationLogService::publishAndArchive(saved->record, saved->entry.siteName);
         }},
    };
}

} // namespace

void StoredArchive::refreshSoon(const QString& docType, const QString& docId)
{
    if (docType.isEmpty() || docId.isEmpty())
        return;
    for (const StoredRule& rule : storedRules())
        if (rule.docType == docType) {
            ArchiveQueue::request(docType, docId, [archive = rule.archive, docType, docId] {
                try {
                    archive(docId);
                } catch (...) {
                    qDebug().noquote() << QStringLiteral("보관 허브 반영 실패 [%1] id=%2: %3")
                                              .arg(docType, docId, errorText(std::current_exception()));
                }
            });
            return;
        }
}

QString StoredArchive::docTypeOfPhotoOwner(const QString& ownerType)
{
    if (!ownerType.isEmpty())
        for (const StoredRule& rule : storedRules())
            if (rule.photoOwnerType == ownerType)
                return rule.docType;
    return {};
}

} // namespace veltaro
