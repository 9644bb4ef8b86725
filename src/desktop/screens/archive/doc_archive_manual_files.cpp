/*
 * Handles the dated PDFs a user uploads by hand: listing, uploading, moving, deleting, previewing
 * and downloading them. The active node decides what is listed and where an upload goes, since
 * type and site are read from its id. Picked and dropped files meet in uploadDated, while moves
 * and deletes share changeManualFile; both run the service calls in the background and reload when
 * the task ends without an error. After the file and date dialogs a QPointer tells whether the
 * screen still exists.
 */
#include "desktop/screens/archive/doc_archive_screen.h"
#include "desktop/screens/archive/upload_counts.h"

#include "platform/async/async.h"
#include "platform/files/picked_file.h"
#include "platform/system/pdf_saver.h"
#include "platform/system/system_services.h"
#include "services/archive/doc_file_service.h"
#include "theme/theme_roles.h"
#include "widgets/confirm_dialog.h"
#include "widgets/date_picker.h"
#include "widgets/pdf_preview_dialog.h"
#include "widgets/toast.h"

#include <QFile>
#include <QPointer>

namespace veltaro {

void DocArchiveScreen::loadManualForActive()
{
    const QString nodeId = state_->activeId();
    // The serial goes up before the early return, so clearing also outdates a listing in flight.
    // If node A loads as 4 and node B as 5, A's late answer finds 4 != 5 and is dropped.
    const int serial = ++manualSerial_;
    const std::optional<QPair<QString, QString>> typeAndMonth = DocArchiveTree::typeAndMonthOf(nodeId);
    if (!typeAndMonth) {
        state_->clearManualFiles();
        return;
    }
    runAsync(
        this,
        [site = DocArchiveTree::siteOfNode(nodeId), type = typeAndMonth->first, month = typeAndMonth->second] {
            try {
                return DocArchiveTree::inMonth(DocFileService::listDatedByType(type, site), month);
            } catch (...) {
                // A failed listing counts as no files, so the list shows none and no error is
                // raised.
                return QList<DocFile>{};
            }
        },
        [this, serial, nodeId](QList<DocFile> files) {
            if (serial == manualSerial_)
                state_->takeManualFiles(nodeId, files);
        },
        [](std::exception_ptr) {});
}

void DocArchiveScreen::uploadManual()
{
    const std::optional<QPair<QString, QString>> parts = DocArchiveTree::typeParts(state_->activeId());
    if (!parts)
        return;
    const QPointer<DocArchiveScreen> alive(this);
    const QStringList paths =
        SystemServices::instance().openFiles(this, QStringLiteral("업로드할 PDF 선택"), {QStringLiteral("pdf")});
    if (!alive || paths.isEmpty())
        return;
    QList<DroppedItem> items;
    // An unreadable file is passed with empty bytes, not with none: without bytes uploadDated
    // would try to open the item's path, and here that holds only file.name.
    for (const PickedFile& file : PickedFile::readAll(paths))
        items.append({file.name, file.bytes ? file.bytes : std::optional<QByteArray>(QByteArray())});
    uploadDated(parts->first, parts->second, items);
}

void DocArchiveScreen::onExternalDrop(const QList<DroppedItem>& items)
{
    state_->setDragOver(false);
    const std::optional<QPair<QString, QString>> parts = DocArchiveTree::typeParts(state_->activeId());
    if (!parts)
        return;
    QList<DroppedItem> taken;
    // Only the name is tested, ignoring case: Scan.PDF is taken, while scan.pdf.zip is left out,
    // without a message if another file passes.
    for (const DroppedItem& item : items)
        if (DocArchiveTree::droppedName(item.path).toLower().endsWith(QLatin1String(".pdf")))
            taken.append(item);
    if (taken.isEmpty()) {
        Toast::show(this, QStringLiteral("PDF 파일만 업로드할 수 있습니다."));
        return;
    }
    uploadDated(parts->first, parts->second, taken);
}

void DocArchiveScreen::uploadDated(const QString& siteId, const QString& docType, const QList<DroppedItem>& items)
{
    const QPointer<DocArchiveScreen> alive(this);
    // One date is asked for the whole batch; leaving the picker without one uploads nothing.
    const std::optional<QDate> day = pickDate(this, uploadDefaultDate(), QDate(2000, 1, 1), QDate(2100, 1, 1));
    if (!alive || !day)
        return;
    setBusy(true);
    runAsync(
        this,
        [items, day = *day, siteId, docType] {
            UploadCounts counts;
            for (const DroppedItem& item : items) {
                // A picked file that could not be read comes with empty bytes and fails.
                std::optional<QByteArray> bytes = item.bytes;
                // An item that carries only a path is read here, in the background, so large files
                // do not hold up the window.
                if (!bytes) {
                    QFile file(item.path);
                    if (file.open(QIODevice::ReadOnly))
                        bytes = file.readAll();
                }
                if (!bytes || bytes->isEmpty()) {
                    ++counts.failed;
                    continue;
                }
                // Each file is tried on its own: of three, with one unreadable and one upload that
                // throws, the counts are done 1 and failed 2.
                try {
                    DocFileService::uploadDated(*bytes, day, docType, DocArchiveTree::droppedName(item.path), siteId);
                    ++counts.done;
                } catch (...) {
                    ++counts.failed;
                }
            }
            return counts;
        },
        [this](UploadCounts counts) {
            load();
            setBusy(false);
            Toast::show(this, counts.summary());
            emit actionFinished();
        },
        [this](std::exception_ptr error) {
            setBusy(false);
            Toast::showFailure(this, QStringLiteral("업로드"), error);
            emit actionFinished();
        });
}

void DocArchiveScreen::moveManualToDate(const DocFile& file, const QDate& day)
{
    // Moving to the day the file already has costs no service call; a file without a date goes on.
    if (file.docDate && *file.docDate == day)
        return;
    changeManualFile([id = file.id, day] { DocFileService::moveDate(day, id); }, QStringLiteral("이동했습니다."),
                     QStringLiteral("이동"));
}

void DocArchiveScreen::changeManualFile(std::function<void()> change, const QString& doneText, const QString& verb)
{
    // The change runs in the background, so it must hold copies and touch no widget. After a
    // failure nothing is reloaded and the list stays as it was.
    runAsync(
        this, std::move(change),
        [this, doneText] {
            load();
            Toast::show(this, doneText);
            emit actionFinished();
        },
        [this, verb](std::exception_ptr error) {
            Toast::showFailure(this, verb, error);
            emit actionFinished();
        });
}

void DocArchiveScreen::manualPreview(const DocFile& file)
{
    if (!file.url || file.url->isEmpty()) {
        Toast::show(this, QStringLiteral("저장된 PDF가 없습니다."));
        return;
    }
    fetchPdf(*file.url, QStringLiteral("미리보기"),
             [this, name = file.name](const QByteArray& bytes) { showArchivePdfPreview(this, bytes, name); });
}

void DocArchiveScreen::manualDownload(const DocFile& file)
{
    if (!file.url || file.url->isEmpty()) {
        Toast::show(this, QStringLiteral("저장된 PDF가 없습니다."));
        return;
    }
    fetchPdf(
        *file.url, QStringLiteral("다운로드"),
        [this, name = file.name](const QByteArray& bytes) {
            // Without a path from the saver, no message is shown.
            if (const std::optional<QString> path = PdfSaver::save(bytes, name))
                Toast::show(this, QStringLiteral("저장됨: ") + *path);
        },
        false);
}

void DocArchiveScreen::manualDelete(const DocFile& file)
{
    if (!ConfirmDialog::ask(this, QStringLiteral("파일 삭제"),
                            file.name + QStringLiteral("\n\n이 수동 업로드 파일을 삭제합니다. 되돌릴 수 없습니다.")))
        return;
    // The id and path are copied, since the call can run after this method has returned.
    changeManualFile([id = file.id, key = file.path] { DocFileService::softDelete(id, key); },
                     QStringLiteral("삭제되었습니다."), QStringLiteral("삭제"));
}

} // namespace veltaro
