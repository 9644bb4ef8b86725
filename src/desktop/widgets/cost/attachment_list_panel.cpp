/*
 * Keeps rows in a map by key and their order in a separate list, and rebuilds the layout from both
 * after a change. Picked and dropped files meet in uploadAll, which hands a queue to uploadNext;
 * that starts one upload, and its success or failure handler starts the next. The uploaded
 * callback runs before the next upload starts, so a row appended there is counted in the next sort
 * order. Reordering runs from a handle's mouse events through eventFilter and gapAt to dropRowAt,
 * which emits rowMoved.
 */
#include "desktop/widgets/cost/attachment_list_panel.h"

#include "desktop/widgets/kit/kit_icons.h"
#include "platform/async/async.h"
#include "platform/image/scaled_image.h"
#include "platform/system/system_services.h"
#include "theme/app_colors.h"
#include "theme/theme_roles.h"
#include "widgets/busy_spinner.h"
#include "widgets/controls.h"
#include "widgets/svg_icon.h"
#include "widgets/toast.h"

#include <QDragEnterEvent>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <stdexcept>

namespace veltaro {

namespace {
// A source whose bytes could not be read (a folder, a vanished file): not an upload failure.
class UnreadableSource : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

QByteArray bytesOf(const UploadSource& source)
{
    // Bytes win over the path, and a source with neither gives an empty array, not an error.
    if (!source.bytes.isEmpty() || source.path.isEmpty())
        return source.bytes;
    QFile file(source.path);
    // The type of this exception is what lets uploadNext's failure handler tell an unreadable
    // source from a failed upload.
    if (QFileInfo(source.path).isDir() || !file.open(QIODevice::ReadOnly))
        throw UnreadableSource("unreadable");
    return file.readAll();
}
} // namespace

AttachmentListPanel::AttachmentListPanel(Setup setup, QWidget* parent) : QFrame(parent), setup_(std::move(setup))
{
    setAcceptDrops(true);
    // Each file is stored as it is added or removed: nothing here waits for "저장" but the order.
    setProperty("formStateSkip", true);
    setRole(this, "costDropPanel");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);

    auto* listHost = new QWidget;
    rowsLayout_ = new QVBoxLayout(listHost);
    rowsLayout_->setContentsMargins(8, 8, 8, 8);
    rowsLayout_->setSpacing(6);
    // The trailing stretch keeps the rows at the top. relayout inserts them at 0 to count() - 1,
    // so the stretch stays last.
    rowsLayout_->addStretch(1);
    QScrollArea* scroll = plainScrollArea(listHost);
    scroll->setObjectName(QStringLiteral("costAttachmentList"));
    // A child of the list host but in no layout, so eventFilter can place it between rows by
    // geometry.
    dropLine_ = new QWidget(listHost);
    setRole(dropLine_, "costDropLine");
    dropLine_->setFixedHeight(2);
    dropLine_->hide();

    emptyHint_ = new QWidget;
    auto* hint = new QVBoxLayout(emptyHint_);
    hint->addStretch(1);
    hintIcon_ = new QLabel;
    hintIcon_->setAlignment(Qt::AlignCenter);
    hint->addWidget(hintIcon_);
    hintText_ = styledLabel(QString(), "costHint");
    hintText_->setAlignment(Qt::AlignCenter);
    hint->addWidget(hintText_);
    hint->addStretch(1);

    stack_ = new QStackedWidget;
    // The order of the two pages matters: relayout selects 0 for the hint and 1 for the list.
    stack_->addWidget(emptyHint_);
    stack_->addWidget(scroll);
    column->addWidget(stack_, 1);

    auto* divider = new QFrame;
    setRole(divider, "costDivider");
    divider->setFixedHeight(1);
    column->addWidget(divider);

    addButton_ = new QPushButton(kitIcon(KitIcon::add, AppColors::primary, 18), setup_.addLabel);
    addButton_->setCursor(Qt::PointingHandCursor);
    setRole(addButton_, "costAddFile");
    auto* inButton = new QHBoxLayout(addButton_);
    inButton->setContentsMargins(12, 0, 0, 0);
    addSpinner_ = new BusySpinner(AppColors::primary, 16);
    addSpinner_->hide();
    inButton->addWidget(addSpinner_);
    inButton->addStretch(1);
    connect(addButton_, &QPushButton::clicked, this, &AttachmentListPanel::pickFiles);
    auto* foot = new QHBoxLayout;
    foot->setContentsMargins(12, 12, 12, 12);
    foot->addWidget(addButton_);
    column->addLayout(foot);
    // Also gives the hint its first icon and text, so it has to come after both labels exist.
    setDragOver(false);
    relayout();
}

void AttachmentListPanel::appendRow(const QString& key, QWidget* row)
{
    // A key already listed keeps its present row, and the new widget is not taken over.
    if (rows_.contains(key))
        return;
    rows_.insert(key, row);
    order_.append(key);
    relayout();
}

void AttachmentListPanel::removeRow(const QString& key)
{
    // take gives null for an unknown key, so removing the same key twice does nothing the second
    // time.
    QWidget* row = rows_.take(key);
    if (!row)
        return;
    order_.removeAll(key);
    // The row has already left rows_, so relayout would not take it out of the layout.
    rowsLayout_->removeWidget(row);
    // The bin that asked may sit in this row: it goes once the click has ended.
    row->hide();
    row->deleteLater();
    relayout();
}

QWidget* AttachmentListPanel::dragHandle(const QString& key)
{
    auto* handle = new QLabel;
    handle->setPixmap(svgPixmap(QStringLiteral("drag_handle"), AppColors::hint, 20));
    handle->setCursor(Qt::OpenHandCursor);
    handle->setToolTip(QStringLiteral("끌어서 순서 변경"));
    // eventFilter knows a handle by this property and reads from it which row is dragged.
    handle->setProperty("rowKey", key);
    handle->installEventFilter(this);
    return handle;
}

void AttachmentListPanel::dropRowAt(int from, int gap)
{
    if (from < 0 || from >= count())
        return;
    // The gap after the moved row counts that row too.
    const int to = std::clamp(gap > from ? gap - 1 : gap, 0, count() - 1);
    // With four rows, moving row 1 to gap 3 gives 2. Gaps 1 and 2, on either side of the row, both
    // give 1 and end here without a signal.
    if (to == from)
        return;
    order_.move(from, to);
    relayout();
    // Sent last, so a listener that reads keys() finds the new order.
    emit rowMoved(from, to);
}

bool AttachmentListPanel::eventFilter(QObject* watched, QEvent* event)
{
    const QString key = watched->property("rowKey").toString();
    if (key.isEmpty())
        return QFrame::eventFilter(watched, event);
    auto* handle = static_cast<QWidget*>(watched);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        draggedKey_ = key;
        handle->setCursor(Qt::ClosedHandCursor);
        return true;
    // Qt sends the moves to the pressed widget until the release, so the drag goes on when the
    // pointer leaves the handle.
    case QEvent::MouseMove:
        if (!draggedKey_.isEmpty()) {
            const int y = static_cast<QMouseEvent*>(event)->globalPosition().toPoint().y();
            const int gap = gapAt(y);
            QWidget* host = rowsLayout_->parentWidget();
            // The line lies in the space above the row at the gap, or just under the last row when
            // the gap is count(). A row with its top at 50 puts it at 47; a last row with its
            // bottom at 120 puts it at 122.
            const int lineY = gap < count() ? rows_.value(order_[gap])->geometry().top() - 3
                                            : rows_.value(order_.last())->geometry().bottom() + 2;
            dropLine_->setGeometry(8, lineY, host->width() - 16, 2);
            dropLine_->show();
            dropLine_->raise();
        }
        return true;
    case QEvent::MouseButtonRelease:
        if (!draggedKey_.isEmpty()) {
            const int y = static_cast<QMouseEvent*>(event)->globalPosition().toPoint().y();
            // Looked up before draggedKey_ is cleared, and only at the release, as rows may have
            // come or gone during the drag. A row removed meanwhile gives -1, which dropRowAt
            // ignores.
            const int from = int(order_.indexOf(draggedKey_));
            draggedKey_.clear();
            dropLine_->hide();
            handle->setCursor(Qt::OpenHandCursor);
            dropRowAt(from, gapAt(y));
        }
        return true;
    default: return QFrame::eventFilter(watched, event);
    }
}

int AttachmentListPanel::gapAt(int globalY) const
{
    // The first row whose middle lies below the pointer marks the gap. With middles at 100, 140
    // and 180, a y of 120 gives 1 and a y of 180 gives 3. Comparing in global coordinates keeps
    // this right when the list is scrolled.
    for (int i = 0; i < count(); ++i) {
        const QWidget* row = rows_.value(order_[i]);
        if (globalY < row->mapToGlobal(QPoint(0, row->height() / 2)).y())
            return i;
    }
    return count();
}

void AttachmentListPanel::relayout()
{
    // The rows are all taken out first, so each insert index below counts just the rows already
    // placed.
    for (QWidget* row : std::as_const(rows_))
        rowsLayout_->removeWidget(row);
    for (int i = 0; i < count(); ++i)
        rowsLayout_->insertWidget(i, rows_.value(order_[i]));
    stack_->setCurrentIndex(order_.isEmpty() ? 0 : 1);
}

// ---- uploads ----

void AttachmentListPanel::pickFiles()
{
    const QStringList paths = SystemServices::instance().openFiles(this, setup_.dialogTitle, setup_.dialogExtensions);
    QList<UploadSource> sources;
    // The bytes stay empty here, so bytesOf reads each file when its own upload runs and not all
    // of them up front.
    for (const QString& path : paths)
        sources.append({QFileInfo(path).fileName(), path, {}});
    uploadAll(std::move(sources), false);
}

QList<UploadSource> AttachmentListPanel::droppedSources(const QList<QUrl>& urls)
{
    QList<UploadSource> sources;
    // URLs that are not local files, such as web links, are left out without a message.
    for (const QUrl& url : urls)
        if (url.isLocalFile())
            sources.append({QFileInfo(url.toLocalFile()).fileName(), url.toLocalFile(), {}});
    return sources;
}

void AttachmentListPanel::uploadAll(QList<UploadSource> sources, bool stopAtUnreadable)
{
    if (sources.isEmpty())
        return;
    // The handlers of each step share the queue and keep it alive until the next step. Each call
    // makes its own queue, so a drop during a running upload starts a second sequence beside the
    // first.
    uploadNext(std::make_shared<QList<UploadSource>>(std::move(sources)), stopAtUnreadable);
}

void AttachmentListPanel::uploadNext(std::shared_ptr<QList<UploadSource>> queue, bool stopAtUnreadable)
{
    if (queue->isEmpty())
        return;
    const UploadSource source = queue->takeFirst();
    setUploading(+1);
    // The upload function, the source and count() are copied here, before the work starts, so the
    // worker lambda touches no member of the panel.
    runAsync(
        this,
        [upload = setup_.upload, source, sortOrder = count()] {
            // What the statement's PDF cannot print is refused by the upload, with the reason.
            return upload(source.name, bytesOf(source), sortOrder);
        },
        [this, queue, stopAtUnreadable](std::any stored) {
            setUploading(-1);
            setup_.uploaded(stored);
            uploadNext(queue, stopAtUnreadable);
        },
        [this, queue, stopAtUnreadable](std::exception_ptr error) {
            setUploading(-1);
            try {
                std::rethrow_exception(error);
            } catch (const UnreadableSource&) {
                // A drop gives up the rest of its queue here; picked files fall through to the
                // next one.
                if (stopAtUnreadable)
                    return;
            } catch (...) {
                // Other failures are shown and do not stop the queue, even for a drop.
                Toast::showFailure(this, QStringLiteral("업로드"), error);
            }
            uploadNext(queue, stopAtUnreadable);
        });
}

void AttachmentListPanel::setUploading(int delta)
{
    // A count and not a flag, because two sequences can overlap: when one of two running uploads
    // ends it goes from 2 to 1 and the button stays busy.
    uploads_ += delta;
    const bool busy = uploads_ > 0;
    addButton_->setEnabled(!busy);
    addButton_->setText(busy ? QStringLiteral("업로드 중…") : setup_.addLabel);
    addButton_->setIcon(busy ? QIcon() : kitIcon(KitIcon::add, AppColors::primary, 18));
    addSpinner_->setVisible(busy);
}

// ---- drag and drop ----

void AttachmentListPanel::dragEnterEvent(QDragEnterEvent* event)
{
    // Any URL is let in at this point, a web link too; droppedSources sorts them out after the
    // drop.
    if (!event->mimeData()->hasUrls())
        return;
    event->acceptProposedAction();
    setDragOver(true);
}

void AttachmentListPanel::dragLeaveEvent(QDragLeaveEvent*) { setDragOver(false); }

void AttachmentListPanel::dropEvent(QDropEvent* event)
{
    // Qt sends no leave event after a drop, so the highlight has to be taken off here.
    setDragOver(false);
    event->acceptProposedAction();
    uploadAll(droppedSources(event->mimeData()->urls()), true);
}

void AttachmentListPanel::setDragOver(bool over)
{
    dragOver_ = over;
    setRole(this, over ? "costDropPanelOver" : "costDropPanel");
    hintIcon_->setPixmap(svgPixmap(setup_.hintIcon, over ? AppColors::primary : AppColors::hint, 40));
    hintText_->setText(over ? QStringLiteral("여기에 놓으면 업로드됩니다")
                            : setup_.hintFirst + QLatin1Char('\n') + setup_.hintSecond);
}

} // namespace veltaro

#include "moc_attachment_list_panel.cpp"
