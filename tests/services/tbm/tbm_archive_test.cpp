/*
 * Stores TBM logs and council minutes, rebuilds the document archive from them and checks the
 * archive rows and the text of the archived PDFs. It also deletes the sources through the
 * archive's own delete path. The clock is pinned for the whole of each test, because documents
 * without a date are filed under today.
 */
#include <gtest/gtest.h>

#include "services/archive/doc_source_delete.h"
#include "services/archive/document_archive_service.h"
#include "services/kit/revision_counter.h"
#include "services/kit/row_writes.h"
#include "services/tbm/ra_tbm_pdf.h"
#include "services/tbm/safety_council_pdf.h"
#include "services/tbm/safety_council_service.h"
#include "support/debug_lines.h"
#include "support/pdf_tools.h"
#include "support/pinned_clock.h"
#include "support/stored_rows.h"
#include "support/thrown_message.h"
#include "tbm_fixture.h"

namespace veltaro {
namespace {

// An id that none of the stored rows has, for the case where a delete finds nothing.
const QString kMissingId = QStringLiteral("00000000-0000-4000-8000-000000000000");

// Pins "now" for the test's lifetime.
struct PinnedClock {
    explicit PinnedClock(QDate today) { test::pinClock(QDateTime(today, QTime(9, 0))); }
    ~PinnedClock() { test::unpinClock(); }
};

// The TBM log and the council minutes as the archive's rebuild and bin see them.
struct MeetingArchive : test::TbmFixture {
    // Undated documents below are expected under this day, 2026-02-14.
    const PinnedClock clock{QDate(2026, 2, 14)};
    // Collects the debug output, where a failed rebuild leaves its line.
    test::DebugLines lines;

    QString archivedText(const QJsonObject& row, const QString& name)
    {
        // The PDF is fetched from storage by the path in the archive row, so the checks cover the
        // file that was really archived and the link to it.
        const QByteArray pdf = test::downloadObject("documents", row.value("pdf_path").toString());
        return test::pdfText(test::writeTestPdf(name, pdf));
    }
    bool isDeleted(const QString& table, const QString& id)
    {
        return !test::storedRow(table, id).value("deleted_at").isNull();
    }

    // The base fixture creates TBM logs only, so the minutes get a helper of their own here.
    SafetyCouncilLog addCouncil(const std::optional<QDate>& date)
    {
        SafetyCouncilLog log;
        log.siteId = site.id;
        log.siteName = site.name;
        log.meetDate = date;
        log.statutory = SafetyCouncilLog::pad({});
        return SafetyCouncilService::createLog(log);
    }
};

TEST_F(MeetingArchive, TbmLogsRebuildWithTheirWorkNameOrTypeAndTheirDateOrToday)
{
    // The work name has spaces around it, and the archive title is expected without them.
    const TbmLog draft = addLog(QDate(2025, 3, 5), QStringLiteral("  철근 배근  "), true);
    addAttendees(draft.id, {{QStringLiteral("철근"), QStringLiteral("홍길동")}});
    TbmService::replacePairs(draft.id,
                             {{.cause = QStringLiteral("자재 낙하"), .measure = QStringLiteral("결속 확인")}});
    // A work name of nothing but spaces counts as none: the title falls back to the document type,
    // and the missing date to the pinned day.
    const TbmLog undated = addLog(std::nullopt, QStringLiteral("   "));
    const TbmLog deleted = addLog(QDate(2025, 3, 6), QStringLiteral("삭제됨"));
    TbmService::softDeleteLog(deleted.id);

    // The draft and the undated log make two. The deleted log is neither rebuilt nor counted as a
    // failure.
    EXPECT_EQ(DocumentArchiveService::backfillAll({}), (BackfillResult{.fail = 0, .ok = 2}));

    const QJsonObject ofDraft = test::archivedRow(draft.id);
    EXPECT_EQ(ofDraft.value("doc_type").toString(), QStringLiteral("TBM 일지"));
    EXPECT_EQ(ofDraft.value("title").toString(), QStringLiteral("철근 배근")) << "drafts are rebuilt too";
    EXPECT_EQ(ofDraft.value("work_date").toString(), "2025-03-05");
    EXPECT_EQ(ofDraft.value("site_name").toString(), site.name);
    const QString text = archivedText(ofDraft, "tbm-rebuilt.pdf");
    EXPECT_TRUE(text.contains(QStringLiteral("홍길동"))) << "the stored attendees are read for the PDF";
    EXPECT_TRUE(text.contains(QStringLiteral("결속 확인")));

    const QJsonObject ofUndated = test::archivedRow(undated.id);
    EXPECT_EQ(ofUndated.value("title").toString(), QStringLiteral("TBM 일지"));
    EXPECT_EQ(ofUndated.value("work_date").toString(), "2026-02-14");
    EXPECT_TRUE(test::archivedRow(deleted.id).isEmpty());

    // A child list that cannot be read fails only that log, with its line.
    backend.refuseWhen([](const HttpRequest& r) { return test::isTableRequest(r, TbmAttendee::table, "GET"); });
    // Both live logs need their attendees for the PDF, so both fail, but the run goes on and
    // reports them instead of throwing.
    EXPECT_EQ(DocumentArchiveService::backfillAll({}), (BackfillResult{.fail = 2, .ok = 0}));
    // The line names the document type and the id, so a failed log can be found.
    EXPECT_TRUE(lines.contains(QStringLiteral("보관허브 반영실패 [TBM 일지] id=") + draft.id));
}

TEST_F(MeetingArchive, CouncilMinutesRebuildUnderTheirOwnTypeAndTitle)
{
    const SafetyCouncilLog dated = addCouncil(QDate(2025, 3, 4));
    SafetyCouncilService::replaceAttendees(dated.id,
                                           {{.workType = QStringLiteral("전기"), .name = QStringLiteral("이영희")}});
    // An attendee and an extra row are stored so that the PDF text can show that both child lists
    // were read for the rebuild.
    SafetyCouncilService::replaceExtraRows(dated.id, {{.item = QStringLiteral("안전점검 일정")}});
    const SafetyCouncilLog undated = addCouncil(std::nullopt);

    EXPECT_EQ(DocumentArchiveService::backfillAll({}), (BackfillResult{.fail = 0, .ok = 2}));
    // Both minutes get the same type and title; only the work date differs, the meeting day for
    // one and the pinned day for the other.
    for (const auto& [log, date] :
         {std::pair{dated, QStringLiteral("2025-03-04")}, {undated, QStringLiteral("2026-02-14")}}) {
        const QJsonObject row = test::archivedRow(log.id);
        EXPECT_EQ(row.value("doc_type").toString(), QStringLiteral("안전보건협의체 회의록"));
        EXPECT_EQ(row.value("title").toString(), QStringLiteral("안전보건협의체 회의록"));
        EXPECT_EQ(row.value("work_date").toString(), date);
        EXPECT_EQ(row.value("source").toString(), "desktop");
    }
    // Only the dated minutes have child rows, so only their PDF is opened.
    const QString text = archivedText(test::archivedRow(dated.id), "council-rebuilt.pdf");
    EXPECT_TRUE(text.contains(QStringLiteral("이영희")));
    EXPECT_TRUE(text.contains(QStringLiteral("안전점검 일정")));
}

TEST_F(MeetingArchive, DeletingFromTheArchiveSoftDeletesTheSourceOrSaysWhyNot)
{
    const TbmLog log = addLog(QDate(2025, 3, 5));
    const SafetyCouncilLog minutes = addCouncil(QDate(2025, 3, 4));
    // Each case pairs the document type, which selects the source to delete, with the table where
    // the result is looked up.
    const struct {
        QString docType;
        QString table;
        QString id;
    } cases[] = {
        {QStringLiteral("TBM 일지"), TbmLog::table, log.id},
        {QStringLiteral("안전보건협의체 회의록"), SafetyCouncilLog::table, minutes.id},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.docType.toStdString());
        // The two revision counters are added up, so one check serves both cases: whichever
        // service did the delete, the sum must grow.
        const int before = TbmService::revision().value() + SafetyCouncilService::revision().value();
        DocSourceDelete::softDelete(c.docType, c.id);
        EXPECT_TRUE(isDeleted(c.table, c.id));
        EXPECT_GT(TbmService::revision().value() + SafetyCouncilService::revision().value(), before)
            << "open lists reload";
        // Nothing there to delete: the archive entry must stay.
        EXPECT_EQ(test::messageOf([&] { DocSourceDelete::softDelete(c.docType, kMissingId); }), noRowChangedMessage);
    }
}

} // namespace
} // namespace veltaro
