/*
 * Turns the address of the chosen site's board into a QR dialog, a PNG in the downloads folder or
 * a printed sheet. The three actions share one shape: they stop early without a site, copy what
 * they need out of the screen's state, do the slow work in the task given to runAsync, and touch
 * widgets in the callbacks. Because the copies are made before the task starts, choosing another
 * site or board meanwhile does not mix two selections in one output.
 */
#include "desktop/screens/qr/qr_code_screen.h"

#include "desktop/screens/qr/qr_board_dialogs.h"
#include "platform/async/async.h"
#include "platform/files/file_names.h"
#include "platform/files/file_writes.h"
#include "platform/qr/qr_code.h"
#include "platform/system/print_service.h"
#include "platform/system/system_services.h"
#include "services/kit/qr_sheet_pdf.h"
#include "services/qr/qr_token_service.h"
#include "widgets/toast.h"

#include <QDebug>
#include <QDir>

namespace veltaro {

namespace {
constexpr int pngSide = 720;
constexpr double sheetMargin = 56.69; // 2 cm
} // namespace

QString QrCodeScreen::pngFileName(const QString& siteName, const QString& label)
{
    // The label and "QR" are joined without a space: site "A" with label "B" gives "A BQR.png", as
    // long as cleanFileName leaves those characters alone.
    return cleanFileName(siteName + QLatin1Char(' ') + label + QStringLiteral("QR"), QString()).trimmed()
           + QStringLiteral(".png");
}

void QrCodeScreen::showQr()
{
    if (!state_->siteId()) {
        Toast::show(this, QStringLiteral("현장이 선택되지 않았습니다."));
        return;
    }
    state_->setBusy(true);
    runAsync(
        this, [site = *state_->siteId(), board = boardKey()] { return QrTokenService::pageUrl(site, board); },
        [this](QString url) {
            // Cleared before exec(), which returns only once the dialog is closed; the error
            // callback clears it too, so neither outcome leaves the screen busy.
            state_->setBusy(false);
            QrBoardDialog dialog(boardLabel() + QStringLiteral(" QR — ") + state_->siteName(), url, this);
            dialog.exec();
        },
        [this](std::exception_ptr error) {
            state_->setBusy(false);
            Toast::showFailure(this, QStringLiteral("QR 생성"), error);
        });
}

void QrCodeScreen::downloadPng()
{
    if (!state_->siteId())
        return;
    // A failure to obtain the address ends the action silently; one of drawing or writing is told.
    struct Saved {
        // Exactly one of the two is set. pageUrl() runs outside the try, so its exception skips
        // this struct and reaches the last callback.
        std::optional<QString> path;
        std::exception_ptr error;
    };
    runAsync(
        this,
        [site = *state_->siteId(), board = boardKey(), folder = SystemServices::instance().downloadsFolder(),
         name = pngFileName(state_->siteName(), boardLabel())] {
            const QString url = QrTokenService::pageUrl(site, board);
            try {
                const QString path = pathInsideFolder(folder, name);
                writeFileReplacing(path, QrCode::encode(url, QrCode::Level::M).toPng(pngSide));
                return Saved{path, {}};
            } catch (...) {
                return Saved{std::nullopt, std::current_exception()};
            }
        },
        [this](Saved saved) {
            if (saved.path)
                Toast::show(this, QStringLiteral("이미지 저장 완료: ") + QDir::toNativeSeparators(*saved.path));
            else
                Toast::showFailure(this, QStringLiteral("이미지 저장"), saved.error);
        },
        [](std::exception_ptr error) { qDebug().noquote() << QStringLiteral("[QrCodeScreen] ") + errorText(error); });
}

void QrCodeScreen::printQr()
{
    if (!state_->siteId())
        return;
    const QString heading = state_->siteName() + QStringLiteral(" · ") + boardLabel();
    runAsync(
        this,
        [site = *state_->siteId(), board = boardKey(), heading] {
            return qrSheetPdf(heading, QrTokenService::pageUrl(site, board), sheetMargin);
        },
        [this, heading](QByteArray pdf) {
            // The error callback below belongs to the task; an exception from printing itself
            // arises here and is logged here.
            try {
                PrintService::instance().printPdf(this, pdf, heading);
            } catch (...) {
                qDebug().noquote() << QStringLiteral("[QrCodeScreen] print: ") + errorText(std::current_exception());
            }
        },
        [](std::exception_ptr error) { qDebug().noquote() << QStringLiteral("[QrCodeScreen] ") + errorText(error); });
}

} // namespace veltaro
