/*
 * Turns picked or dropped files into uploads on the site's current board, and lets a row's files
 * be listed and removed. Drag events on gridHost_ pass through eventFilter into state_ and, on a
 * drop, into onDrop, which picks the card under the pointer or new cards. The upload paths mark
 * the state busy, copy the site id and board key, store the files one by one in a runAsync job,
 * reload the list there and return an UploadOutcome to finishUploads. Workers touch no widgets:
 * progress texts are posted back to the page.
 */
#include "desktop/screens/qr/qr_code_screen.h"

#include "desktop/screens/qr/qr_board_dialogs.h"
#include "desktop/screens/qr/qr_grid_card.h"
#include "platform/async/async.h"
#include "platform/async/user_errors.h"
#include "platform/files/picked_file.h"
#include "platform/system/system_services.h"
#include "services/qr/qr_grid_service.h"
#include "theme/theme_roles.h"
#include "widgets/busy_spinner.h"
#include "widgets/toast.h"

#include <QDebug>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPointer>
#include <QVBoxLayout>

#include <stdexcept>

namespace veltaro {

namespace {
// Lower case and without dots, because acceptedName lowers the extension before comparing; the
// file picker gets the same list.
const QStringList acceptedExtensions{QStringLiteral("pdf"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                     QStringLiteral("png")};

bool acceptedName(const QString& name)
{
    // The last dot decides: "Plan.v2.PDF" gives "pdf" and passes, "README" has no dot (-1) and is
    // refused.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 && acceptedExtensions.contains(name.mid(dot + 1).toLower());
}

// What a run of uploads came to: successes, failures and the first failure's text.
struct UploadTally {
    // done + failed can be less than the number of paths, since files skipped as unreadable enter
    // neither count.
    int done = 0;
    int failed = 0;
    QString firstError;
    QString lastName;
    // Stays empty when the reload throws, which tells finishUploads to leave the shown cards
    // alone.
    std::optional<QList<QrGridItem>> reloaded;
};

// Stores each file in turn; one that fails is counted and the rest go on. `skipUnreadable`
// passes over a file without content silently (the picker's rule) instead of counting it.
UploadTally uploadEach(const QStringList& paths, bool skipUnreadable,
                       const std::function<void(const QString& name, const QByteArray& bytes)>& store,
                       const std::function<void(int index)>& onStart = {})
{
    UploadTally tally;
    for (int i = 0; i < paths.size(); ++i) {
        // Called before the file is read, so a file that then fails still moves the progress on.
        if (onStart)
            onStart(i);
        const PickedFile file = PickedFile::read(paths[i]);
        if (!file.bytes && skipUnreadable)
            continue;
        try {
            // Thrown inside the try so that an unreadable file takes the same counting path as a
            // failed upload.
            if (!file.bytes)
                throw std::runtime_error(QStringLiteral("파일을 읽지 못했습니다: %1").arg(file.name).toStdString());
            store(file.name, *file.bytes);
            // Reached only when store returned; a throw from any step inside it counts the whole
            // file as failed.
            ++tally.done;
            tally.lastName = file.name;
        } catch (...) {
            ++tally.failed;
            // Later failures raise the count but don't replace the text, unless the earlier text
            // came out empty.
            if (tally.firstError.isEmpty())
                tally.firstError = userErrorText(std::current_exception());
        }
    }
    return tally;
}

// Swallows its own failure: the uploads are already done by now, and their message must still
// reach the user.
void reloadInto(UploadTally& tally, const QString& siteId, const QString& board)
{
    try {
        tally.reloaded = QrGridService::list(siteId, board);
    } catch (...) {
        qDebug().noquote() << QStringLiteral("[QrCodeScreen] reload error: ") + userErrorText(std::current_exception());
    }
}

// The card title of a dropped file: its name without the last extension (unless the name
// starts with that "."), trimmed.
QString titleOfFile(const QString& name)
{
    // "plan.v2.pdf" becomes "plan.v2"; ".pdf" has its dot at 0 and stays whole, so the title isn't
    // emptied.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return (dot > 0 ? name.left(dot) : name).trimmed();
}
} // namespace

// Shared end of the upload jobs, for success and failure alike. The failure callbacks pass an
// empty outcome, which keeps the cards, shows no toast and only clears busy and progress.
void QrCodeScreen::finishUploads(const UploadOutcome& outcome)
{
    if (outcome.items)
        state_->showItems(*outcome.items);
    state_->setBusy(false);
    state_->setProgress({});
    if (!outcome.message.isEmpty())
        Toast::show(this, outcome.message);
}

void QrCodeScreen::pickFileFor(const QrGridItem& item)
{
    const QStringList paths =
        SystemServices::instance().openFiles(this, QStringLiteral("파일 선택"), acceptedExtensions);
    // An empty list means nothing was chosen. The site id is tested here because it is
    // dereferenced for the capture below.
    if (paths.isEmpty() || !state_->siteId())
        return;
    state_->setBusy(true);
    runAsync(
        this,
        [paths, id = item.id, site = *state_->siteId(), board = boardKey()] {
            // Unreadable files are skipped silently here, so if every pick is unreadable no line
            // is added and the empty message shows no toast.
            UploadTally tally = uploadEach(paths, true, [&](const QString& name, const QByteArray& bytes) {
                QrGridService::addFileToItem(id, QrGridService::uploadFile(bytes, name));
            });
            reloadInto(tally, site, board);
            QStringList lines;
            // lastName is the right name only for a single success; from two on, the count is
            // shown instead.
            if (tally.done == 1)
                lines << tally.lastName + QStringLiteral(" 추가 완료");
            else if (tally.done >= 2)
                lines << QStringLiteral("%1개 파일 추가 완료").arg(tally.done);
            if (!tally.firstError.isEmpty())
                lines << QStringLiteral("일부 실패: ") + tally.firstError;
            return UploadOutcome{tally.reloaded, lines.join(QLatin1Char('\n'))};
        },
        [this](UploadOutcome outcome) { finishUploads(outcome); }, [this](std::exception_ptr) { finishUploads({}); });
}

// Walks the cards in the order they were first shown. cards_ also keeps cards that are no longer
// listed, hence the null and visibility tests before the geometry.
std::optional<QString> QrCodeScreen::hitFileCardId(const QPoint& inGrid) const
{
    for (const QString& id : cardOrder_) {
        QrGridCard* card = cards_.value(id);
        if (!card || !card->isVisible())
            continue;
        // mapFrom needs gridHost_ to be an ancestor of the card; the point arrives in gridHost_
        // coordinates.
        if (!card->rect().contains(card->mapFrom(gridHost_, inGrid)))
            continue;
        // The first card containing the point settles the answer; a card that isn't a file card
        // ends the search with "no card".
        return state_->isFileCard(id) ? std::optional(id) : std::nullopt;
    }
    return std::nullopt;
}

void QrCodeScreen::showDrag(const std::optional<QString>& previousHover)
{
    // The old card is cleared before the new one is set, so when both are the same card it ends up
    // highlighted.
    if (previousHover)
        if (QrGridCard* old = cards_.value(*previousHover))
            old->setHovered(false);
    if (const std::optional<QString>& hover = state_->hover())
        if (QrGridCard* card = cards_.value(*hover))
            card->setHovered(true);
    placeOverlays();
}

void QrCodeScreen::buildOverlays(QWidget* over)
{
    overlay_ = new QWidget(over);
    overlay_->setObjectName(QStringLiteral("qrDropOverlay"));
    // The overlay lies above the cards, so it has to let mouse events through to them.
    overlay_->setAttribute(Qt::WA_TransparentForMouseEvents);
    overlay_->setAttribute(Qt::WA_StyledBackground);
    auto* centre = new QVBoxLayout(overlay_);
    auto* box = new QLabel(QStringLiteral("여기에 놓으면 파일당 그리드가 생성됩니다"));
    setRole(box, "qrDropBox");
    centre->addWidget(box, 0, Qt::AlignCenter);
    overlay_->hide();

    chip_ = new QFrame(over);
    chip_->setObjectName(QStringLiteral("qrProgressChip"));
    chip_->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* line = new QHBoxLayout(chip_);
    line->setContentsMargins(12, 8, 14, 8);
    line->addWidget(new BusySpinner(Qt::white, 16, 2.0));
    chipText_ = styledLabel(QString(), "qrProgress");
    line->addWidget(chipText_);
    chip_->hide();
}

// Recomputes place and visibility of both overlays from the state, so it can be called after any
// change. The large overlay shows only while dragging over empty space; over a file card, that
// card's highlight replaces it.
void QrCodeScreen::placeOverlays()
{
    overlay_->setGeometry(scroll_->rect());
    overlay_->setVisible(state_->isDragging() && !state_->hover());
    overlay_->raise();
    // Must come before move, which uses the chip's size. With an 800x600 scroll area and a 160x40
    // chip, the chip lands at 620, 540, leaving 20 pixels to the right and bottom.
    chip_->adjustSize();
    chip_->move(scroll_->width() - chip_->width() - 20, scroll_->height() - chip_->height() - 20);
    chip_->setVisible(state_->isBusy() && !state_->progress().isEmpty());
    // Raised after the overlay so the chip stays on top when both are visible.
    chip_->raise();
}

bool QrCodeScreen::eventFilter(QObject* watched, QEvent* event)
{
    // Only observes the resize; the event still goes on to the base class below.
    if (watched == scroll_ && event->type() == QEvent::Resize)
        placeOverlays();
    if (watched != gridHost_)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // Valid for both cases, as QDragEnterEvent derives from QDragMoveEvent.
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (!state_->acceptsDrops() || !drag->mimeData()->hasUrls()) {
            drag->ignore();
            return true;
        }
        drag->acceptProposedAction();
        const std::optional<QString> hit = hitFileCardId(drag->position().toPoint());
        // Move events arrive in quick succession, so the state is touched only when the drag
        // starts or the card under it changes.
        if (!state_->isDragging() || hit != state_->hover())
            state_->setDragging(true, hit);
        return true;
    }
    case QEvent::DragLeave: state_->setDragging(false, std::nullopt); return true;
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        // Ends the drag before the acceptance test, so the highlight and overlay go away even when
        // the drop is refused.
        state_->setDragging(false, std::nullopt);
        if (!state_->acceptsDrops())
            return true;
        drop->acceptProposedAction();
        onDrop(drop->mimeData()->urls(), drop->position().toPoint());
        return true;
    }
    default: return QWidget::eventFilter(watched, event);
    }
}

void QrCodeScreen::onDrop(const QList<QUrl>& urls, const QPoint& at)
{
    QStringList accepted;
    int excluded = 0;
    for (const QUrl& url : urls) {
        // A URL that isn't a local file is kept as text and judged by its last path part like the
        // others.
        const QString path = url.isLocalFile() ? url.toLocalFile() : url.toString();
        if (acceptedName(QFileInfo(path).fileName()))
            accepted << path;
        else
            ++excluded;
    }
    // Hit-tested afresh from the drop point, because the state's hover was already cleared before
    // this call. Dropping a.pdf, b.txt and c.png gives two accepted paths and excluded = 1.
    if (const std::optional<QString> card = hitFileCardId(at))
        dropOnCard(*card, accepted, excluded);
    else
        dropAsNewCards(accepted, excluded);
}

void QrCodeScreen::dropOnCard(const QString& id, const QStringList& paths, int excluded)
{
    // Nothing was accepted, so stop before busy is set; no job would run to clear it.
    if (paths.isEmpty()) {
        Toast::show(this, QStringLiteral("지원하지 않는 형식입니다. (pdf·jpg·png)"));
        return;
    }
    state_->setBusy(true);
    runAsync(
        this,
        [paths, excluded, id, site = *state_->siteId(), board = boardKey()] {
            UploadTally tally = uploadEach(paths, false, [&](const QString& name, const QByteArray& bytes) {
                QrGridService::addFileToItem(id, QrGridService::uploadFile(bytes, name));
            });
            reloadInto(tally, site, board);
            // Built even when done is 0, so a drop always ends with a message. Two stored and one
            // excluded file read "카드에 2개 파일 추가 · 1건 제외(형식 미지원)".
            QString message = QStringLiteral("카드에 %1개 파일 추가").arg(tally.done);
            if (excluded >= 1)
                message += QStringLiteral(" · %1건 제외(형식 미지원)").arg(excluded);
            if (!tally.firstError.isEmpty())
                message += QStringLiteral("\n일부 실패: ") + tally.firstError;
            return UploadOutcome{tally.reloaded, message};
        },
        [this](UploadOutcome outcome) { finishUploads(outcome); }, [this](std::exception_ptr) { finishUploads({}); });
}

void QrCodeScreen::dropAsNewCards(const QStringList& paths, int excluded)
{
    if (paths.isEmpty()) {
        QString message = QStringLiteral("지원 형식 파일이 없습니다. (pdf·jpg·png)");
        if (excluded >= 1)
            message += QStringLiteral(" · %1건 제외").arg(excluded);
        Toast::show(this, message);
        return;
    }
    state_->setBusy(true);
    QPointer<QrCodeScreen> self(this);
    runAsync(
        this,
        [self, paths, excluded, site = *state_->siteId(), board = boardKey()] {
            // Runs on the worker and only posts the text to the page. The index counts from 0, so
            // the first of three files shows "업로드 1/3"; excluded files aren't in the total.
            const auto progress = [self, total = paths.size()](int index) {
                postWhileAlive(self, [self, text = QStringLiteral("업로드 %1/%2").arg(index + 1).arg(total)] {
                    // Drops a text that arrives after finishUploads, which would otherwise bring
                    // back progress that was just cleared.
                    if (self->state_->isBusy())
                        self->state_->setProgress(text);
                });
            };
            UploadTally tally = uploadEach(
                paths, false,
                [&](const QString& name, const QByteArray& bytes) {
                    QrGridItem card;
                    card.siteId = site;
                    card.qrType = board;
                    card.kind = QStringLiteral("file");
                    card.title = titleOfFile(name);
                    // The upload comes before add, so a failed upload throws first and leaves no
                    // card without its file.
                    card.fileUrl = QrGridService::uploadFile(bytes, name);
                    QrGridService::add(card);
                },
                progress);
            reloadInto(tally, site, board);
            QString message = QStringLiteral("그리드 %1개 생성").arg(tally.done);
            if (tally.failed > 0)
                message += QStringLiteral(" · %1건 실패").arg(tally.failed);
            if (excluded > 0)
                message += QStringLiteral(" · %1건 제외(형식 미지원)").arg(excluded);
            if (!tally.firstError.isEmpty())
                message += QStringLiteral("\n실패 원인: ") + tally.firstError;
            return UploadOutcome{tally.reloaded, message};
        },
        [this](UploadOutcome outcome) { finishUploads(outcome); }, [this](std::exception_ptr) { finishUploads({}); });
}

void QrCodeScreen::manageFiles(const QrGridItem& item)
{
    if (!state_->siteId())
        return;
    // The dialog lives in the user's hands; a late answer finds it gone through the pointer.
    auto dialog = std::make_shared<QPointer<QrFilesDialog>>();
    // Looks the row up by id on each call, as showItems may have replaced the list; a row no
    // longer there falls back to the item as passed in.
    const auto currentUrls = [this, item] {
        for (const QrGridItem& shown : state_->items())
            if (shown.id == item.id)
                return shown.allFileUrls();
        return item.allFileUrls();
    };
    const auto remove = [this, dialog, id = item.id, currentUrls](const QString& url) {
        runAsync(
            this,
            [id, url, site = *state_->siteId(), board = boardKey()] {
                QrGridService::removeFileFromItem(id, url);
                return QrGridService::list(site, board);
            },
            [this, dialog, currentUrls](QList<QrGridItem> items) {
                // The state is updated first, because currentUrls reads the dialog's new list from
                // it.
                state_->showItems(items);
                if (*dialog)
                    (*dialog)->setUrls(currentUrls());
            },
            [this](std::exception_ptr error) { Toast::showFailure(this, QStringLiteral("삭제"), error); });
    };
    auto* files = new QrFilesDialog(item.title, remove, this);
    *dialog = files;
    files->setUrls(currentUrls());
    // Blocks in a nested event loop, during which removal answers arrive and refresh the dialog.
    // After the delete below, the QPointer is null and a late answer updates only the cards.
    files->exec();
    delete files;
}

} // namespace veltaro
