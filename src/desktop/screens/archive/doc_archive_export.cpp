/*
 * Copies the ticked archive rows as files into a folder the user picks. The window's thread
 * settles the rows and the folder, then a Run of three callbacks (fetch, duplicate question,
 * progress) goes to ArchiveExport::exportRows on a background task. The callbacks reach the screen
 * only through a QPointer, since it may close while the copy runs. Success and failure both end
 * the busy state and emit actionFinished.
 */
#include "desktop/screens/archive/doc_archive_screen.h"

#include "desktop/screens/archive/archive_duplicate_dialog.h"
#include "desktop/screens/archive/stored_file_fetch.h"
#include "desktop/widgets/archive/progress_overlay.h"
#include "platform/async/async.h"
#include "platform/system/system_services.h"
#include "services/archive/document_archive_service.h"
#include "widgets/toast.h"

#include <QApplication>
#include <QPointer>

namespace veltaro {

void DocArchiveScreen::exportChecked()
{
    const QList<DocumentArchiveRow> targets = ArchiveExport::targets(state_->rows(), state_->ticked());
    if (targets.isEmpty()) {
        Toast::show(this, QStringLiteral("내보낼 폴더를 선택하세요."));
        return;
    }
    const QString destination = SystemServices::instance().chooseFolder(this, QStringLiteral("내보낼 위치 선택"));
    if (destination.isEmpty())
        return;
    setBusy(true, 0, int(targets.size()), QStringLiteral("내보내는 중…"));
    const QPointer<DocArchiveScreen> guard(this);
    const int total = int(targets.size());
    ArchiveExport::Run run;
    run.fetch = [](const QString& url) -> std::optional<QByteArray> {
        try {
            return fetchStoredPdfFile(DocArchiveTree::bust(url));
        } catch (...) {
            // A failed download becomes an empty result, so the exception does not leave the
            // callback and break off exportRows.
            return std::nullopt;
        }
    };
    // The question is asked on the window's thread while the copy waits for the answer.
    run.askDuplicate = [guard](const QString& name, bool& stop) {
        std::optional<ArchiveExport::Answer> answer;
        // Blocking keeps answer and stop alive for the by-reference captures. The caller must not
        // be on qApp's thread, or it would wait for itself. The guard is tested inside, on the
        // thread that owns the screen.
        QMetaObject::invokeMethod(
            qApp,
            [&] {
                if (!guard) {
                    stop = true;
                    return;
                }
                answer = ArchiveDuplicateDialog::ask(guard, name);
            },
            Qt::BlockingQueuedConnection);
        return answer;
    };
    run.onStep = [guard, total](int done) {
        postWhileAlive(
            guard, [guard, done, total] { guard->overlay_->setProgress(done, total, QStringLiteral("내보내는 중…")); });
    };
    runAsync(
        this, [targets, destination, run] { return ArchiveExport::exportRows(targets, destination, run); },
        [this, destination](std::optional<ArchiveExport::Counts> counts) {
            setBusy(false);
            // No counts means no message, but the screen is released all the same.
            if (counts)
                Toast::show(this, ArchiveExport::summary(*counts, destination));
            emit actionFinished();
        },
        [this](std::exception_ptr error) {
            setBusy(false);
            Toast::showFailure(this, QStringLiteral("내보내기"), error);
            emit actionFinished();
        });
}

} // namespace veltaro
