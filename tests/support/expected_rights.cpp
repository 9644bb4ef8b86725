#include "support/expected_rights.h"

#include <QHash>

namespace veltaro::test {

QString roleName(Role role)
{
    switch (role) {
    case Role::Admin: return "the administrator";
    case Role::Manager: return "the site's manager";
    case Role::OtherManager: return "another site's manager";
    case Role::Worker: return "the site's worker";
    case Role::LoneWorker: return "a worker with no site";
    case Role::Deactivated: return "a deactivated account";
    case Role::Anon: return "the anon key";
    }
    return {};
}

bool ExpectedRights::allows(Role role, embedded::AccessOp op, bool own) const
{
    static const char letters[] = {'r', 'i', 'u', 'd'};
    const QChar letter = QChar::fromLatin1(letters[size_t(op)]);
    const QString& granted = rights[size_t(role)];
    return granted.contains(letter) || (own && granted.contains(letter.toUpper()));
}

namespace {

using Rights = std::array<QString, kRoleCount>;

//                          admin   manager other   worker  no site off  anon
// The desktop's documents and settings of a site: its manager writes, its accounts read.
const Rights kDesk{"riud", "riud", "", "r", "", "", ""};
// What the worker app and the public forms add to a site besides the desktop.
const Rights kWorkerAdds{"riud", "riud", "", "ri", "", "", ""};
// Shared lists everybody reads and only the administrator writes.
const Rights kShared{"riud", "r", "r", "r", "r", "", ""};
// Public buckets' keys (objects are read by their URLs): who adds objects; nobody lists them.
const Rights kSiteAccountsAdd{"riud", "i", "i", "i", "", "", ""};

} // namespace

const QList<ExpectedRights>& expectedRights()
{
    static const QList<ExpectedRights> table{
        // Accounts and sites.
        {"profiles", {"riud", "RU", "", "RU", "RU", "R", ""}},
        {"sites", {"riud", "ru", "r", "r", "r", "", ""}},
        {"error_logs", {"riud", "i", "i", "i", "i", "", ""}},
        {"notices", kShared},
        {"notice_attachments", kShared},
        {"file_categories", kShared},
        {"site_files", {"riud", "riU", "r", "r", "r", "", ""}},
        {"site_file_attachments", {"riud", "rIUD", "r", "r", "r", "", ""}},
        {"ra_library", {"riud", "RIUD", "", "RIUD", "RIUD", "", ""}},

        // The desktop's site tables and their child rows.
        {"home_memos", kDesk},
        {"site_approval_settings", kDesk},
        {"site_auto_log", kDesk},
        {"site_attendance_defaults", kDesk},
        {"site_equipments", kDesk},
        {"worker_profiles", kDesk},
        {"tbm_workers", kDesk},
        {"document_archive", kDesk},
        {"doc_folders", kDesk},
        {"doc_files", kDesk},
        {"photo_sheets", kDesk},
        {"photo_sheet_items", kDesk},
        {"ra_work_types", kDesk},
        {"ra_initial", kDesk},
        {"ra_regular", kDesk},
        {"ra_regular_items", kDesk},
        {"ra_susi", kDesk},
        {"ra_susi_items", kDesk},
        {"ra_meeting_logs", kDesk},
        {"ra_meeting_rows", kDesk},
        {"ra_meeting_attendees", kDesk},
        {"tbm_logs", kDesk},
        {"tbm_pairs", kDesk},
        {"tbm_potentials", kDesk},
        {"tbm_attendees", kDesk},
        {"safety_council_logs", kDesk},
        {"safety_council_extra_rows", kDesk},
        {"safety_council_attendees", kDesk},
        {"site_routes", kDesk},
        {"site_route_icons", kDesk},
        {"work_plan_logs", kDesk},
        {"work_permit_logs", kDesk},
        {"work_permit_checks", kDesk},
        {"work_permit_risks", kDesk},
        {"work_permit_managers", kDesk},
        {"education_logs", kDesk},
        {"education_log_photos", kDesk},
        {"safety_work_logs", kDesk},
        {"daily_check_logs", kDesk},
        {"daily_check_items", kDesk},
        {"daily_check_templates", kDesk},
        {"safety_health_costs", kDesk},
        {"safety_health_cost_items", kDesk},
        {"safety_health_cost_proofs", kDesk},
        {"safety_health_cost_photos", kDesk},
        {"environmental_costs", kDesk},
        {"env_cost_items", kDesk},
        {"env_cost_proofs", kDesk},
        {"env_cost_photos", kDesk},
        {"qr_grid_items", kDesk},
        // Personal data (phone, birth date, address): the site's manager only.
        {"ppe_logs", {"riud", "riud", "", "", "", "", ""}},

        // What the worker app and the public forms write.
        {"heat_index_logs", {"riud", "riud", "", "riu", "", "", ""}},
        {"heat_index_measurements", {"riud", "riud", "", "riud", "", "", ""}},
        {"checklist_records", {"riud", "riud", "", "riUD", "", "", ""}},
        {"hazards", {"riud", "riud", "", "riu", "", "", ""}, {"deleted_at", "ra_reflected_at"}},
        {"improvements", {"riud", "riu", "", "riu", "", "", ""}, {"deleted_at"}},
        {"qr_submissions", kWorkerAdds},

        // Buckets.
        {"bucket:documents", kDesk},
        {"bucket:doc-files", kDesk},
        {"bucket:photo-sheets", kDesk},
        {"bucket:ra-initial-files", kDesk},
        {"bucket:site-routes", kDesk},
        {"bucket:work-plan", kDesk},
        {"bucket:edu-photos", kDesk},
        {"bucket:shc-proofs", kDesk},
        {"bucket:shc-photos", kDesk},
        {"bucket:env-proofs", kDesk},
        {"bucket:env-photos", kDesk},
        {"bucket:ppe-photos", {"riud", "riud", "", "", "", "", ""}},
        {"bucket:notice-files", {"riud", "r", "r", "r", "r", "", ""}},
        {"bucket:site-files", {"riud", "rIUD", "r", "r", "r", "", ""}},
        // ID cards, photos and signatures of the worker registration and the profile form.
        {"bucket:worker-docs", kSiteAccountsAdd},
        // The desktop's and the worker app's heat-index PDFs, signatures and captures.
        {"bucket:heat-index", kSiteAccountsAdd},
        // Education record PDFs of the desktop and the tablet app's finished TBM PDFs.
        {"bucket:tbm-pdfs", kSiteAccountsAdd},
        // Board files the desktop's QR screen uploads.
        {"bucket:qr-files", {"riud", "i", "i", "", "", "", ""}},
    };
    return table;
}

const ExpectedRights* expectedRightsOf(const QString& target)
{
    static const QHash<QString, const ExpectedRights*> byTarget = [] {
        QHash<QString, const ExpectedRights*> out;
        for (const ExpectedRights& row : expectedRights())
            out.insert(row.target, &row);
        return out;
    }();
    return byTarget.value(target);
}

} // namespace veltaro::test
