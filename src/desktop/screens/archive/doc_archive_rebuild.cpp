#include "desktop/screens/archive/doc_archive_screen.h"

#include "desktop/widgets/archive/progress_overlay.h"
#include "platform/async/async.h"
#include "services/archive/document_archive_service.h"
#include "widgets/confirm_dialog.h"
#include "widgets/toast.h"

#include <QPointer>

namespace veltaro {

void DocArchiveScreen::runBackfill()
{
    if (!ConfirmDialog::ask(this, QStringLiteral("기존 서류 일괄 반영"),
                            QStringLiteral("전체 현장의 기존 작성 서류를 보관 허브에 다시 반영합니다.\n"
                                           "건수가 많으면 시간이 걸릴 수 있습니다. 진행할까요?"),
                            QStringLiteral("반영"), ConfirmDialog::Action::primary))
        return;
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
            Toast::show(this, QStringLiteral("반영 %1건 · 실패 %2건").arg(result.ok).arg(result.fail));
            emit actionFinished();
            load();
        },
        [this](std::exception_ptr error) {
            setBusy(false);
            Toast::showFailure(this, QStringLiteral("반영"), error);
        });
}

} // namespace veltaro
