/*
 * Builds a photo sheet's PDF in a background job, then either prints it or writes it to a folder
 * picked beforehand. Failures from the job reach the caller through onError.
 */
#include "desktop/screens/core/photo_sheet_output.h"

#include "platform/async/async.h"
#include "platform/system/pdf_saver.h"
#include "platform/system/print_service.h"
#include "platform/system/system_services.h"
#include "services/core/photo_sheet_pdf.h"

#include <QDir>
#include <QWidget>

namespace veltaro {

void PhotoSheetOutput::printDoc(QWidget* caller, const PhotoSheet& sheet, std::function<void()> onDone, OnError onError)
{
    runAsync(
        caller, [sheet] { return PhotoSheetPdf::buildBytes(sheet); },
        [caller, onDone, onError](QByteArray pdf) {
            // Printing happens in the completion callback, after the job itself has succeeded, so
            // its exceptions are caught here and handed to onError, and onDone is skipped.
            try {
                PrintService::instance().printPdf(caller, pdf, QString());
            } catch (...) {
                onError(std::current_exception());
                return;
            }
            if (onDone)
                onDone();
        },
        onError);
}

void PhotoSheetOutput::saveToChosenFolder(QWidget* caller, const PhotoSheet& sheet,
                                          std::function<void(std::optional<QString>)> onDone, OnError onError)
{
    // Asked before the job starts because a dialog needs the UI thread; the chosen folder is then
    // copied into the job.
    const QString folder = SystemServices::instance().chooseFolder(caller, QStringLiteral("PDF를 저장할 폴더 선택"));
    if (folder.isEmpty()) {
        onDone(std::nullopt);
        return;
    }
    runAsync(
        caller,
        [sheet, folder] {
            const QByteArray pdf = PhotoSheetPdf::buildBytes(sheet);
            const QString path = PdfSaver::targetPath(folder, PhotoSheetPdf::fileName(sheet));
            writeFileReplacing(path, pdf);
            return QDir::toNativeSeparators(path);
        },
        [onDone](QString path) { onDone(path); }, onError);
}

} // namespace veltaro
