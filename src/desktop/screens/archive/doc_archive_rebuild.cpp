/*
 * Writes the existing documents into the archive again and reports how it went. After a
 * confirmation, runBackfill starts DocumentArchiveService::backfillAll in the background, and its
 * progress calls are posted to the overlay while the screen exists. The result becomes a text
 * through backfillSummary, shown as a failure or as a plain toast, and the list is loaded again.
 */
#include "desktop/screens/archive/doc_archive_screen.h"

#include "desktop/widgets/archive/progress_overlay.h"
#include "platform/async/async.h"
#include "services/archive/document_archive_service.h"
#include "widgets/confirm_dialog.h"
#include "widgets/toast.h"

#include <QPointer>
#include <QStringList>

namespace veltaro {

namespace {

constexpr qsizetype kFailuresNamed = 5;

// "반영 3건 · 실패 2건", then a line per failure (the first few), in words for a person: the
// column that could not be read stays in the log.
QString backfillSummary(const BackfillResult& result)
{
    // With 7 failures the text has the totals, 5 named lines and "외 2건"; with 5 or fewer the last
    // line is left out.
    QStringList lines{QStringLiteral("반영 %1건 · 실패 %2건").arg(result.ok).arg(result.fail)};
    for (const RebuildFailure& failure : result.failures.mid(0, kFailuresNamed)) {
        // wholeList is tested first, as such a failure concerns a list and not one record. Passing
        // the values to one arg() call keeps a %2 inside a label from being replaced.
        if (failure.wholeList)
            lines << QStringLiteral("%1 목록: %2").arg(failure.label, failure.reason);
        else if (failure.recordId.isEmpty())
            lines << QStringLiteral("%1 (번호를 읽을 수 없는 기록): %2").arg(failure.label, failure.reason);
        else
            lines << QStringLiteral("%1 %2: %3").arg(failure.label, failure.recordId, failure.reason);
    }
    if (result.failures.size() > kFailuresNamed)
        lines << QStringLiteral("외 %1건").arg(result.failures.size() - kFailuresNamed);
    return lines.join(u'\n');
}

} // namespace

void DocArchiveScreen::runBackfill()
{
    if (!ConfirmDialog::ask(this, QStringLiteral("기존 서류 일괄 반영"),
                            QStringLiteral("전체 현장의 기존 작성 서류를 보관 허브에 다시 반영합니다.\n"
                                           "건수가 많으면 시간이 걸릴 수 있습니다. 진행할까요?"),
                            QStringLiteral("반영"), ConfirmDialog::Action::primary))
        return;
    // The total is not known before the first progress call, so the overlay starts at 0 of 0.
    setBusy(true, 0, 0, QStringLiteral("반영 중…"));
    const QPointer<DocArchiveScreen> guard(this);
    runAsync(
        this,
        [guard] {
            return DocumentArchiveService::backfillAll([guard](int done, int total) {
                postWhileAlive(guard, [guard, done, total] {
                    guard->overlay_->setProgress(done, total, QStringLiteral("반영 중…"));
                });
            });
        },
        [this](BackfillResult result) {
            setBusy(false);
            // A failure stays until it is closed, with the documents it concerns.
            if (result.fail > 0)
                Toast::showFailure(this, backfillSummary(result));
            else
                Toast::show(this, backfillSummary(result));
            emit actionFinished();
            load();
        },
        [this](std::exception_ptr error) {
            setBusy(false);
            Toast::showFailure(this, QStringLiteral("반영"), error);
        });
}

} // namespace veltaro
