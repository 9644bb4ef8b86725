/*
 * Draws the archive's list pane once from DocArchiveState and turns clicks, drops and wheel pulls
 * into calls on the Actions callbacks. The constructor chooses between the "기타" manager and a
 * scroll area whose body is either a message or day groups of rows. Two kinds of drag meet here:
 * desktop files go to the scroll area by URL, and dated files travel between day groups by id
 * under a private MIME type. Hover over the body lives in the state, so it survives a redraw. The
 * state must outlive the pane, since the drop handlers keep a raw pointer to it.
 */
#include "desktop/screens/archive/doc_archive_list_pane.h"

#include "desktop/screens/archive/doc_archive_state.h"
#include "desktop/widgets/archive/file_type_icon.h"
#include "desktop/widgets/kit/kit_icons.h"
#include "theme/app_colors.h"
#include "theme/theme_roles.h"
#include "widgets/clickable_frame.h"
#include "widgets/controls.h"
#include "widgets/elided_label.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

namespace veltaro {

namespace {

// The list body; while uploading is allowed it also takes PDFs dropped from the desktop.
class DropScrollArea : public QScrollArea {
public:
    // The pane sets both callbacks together: onDrop alone decides whether a drag is taken, and
    // dragEnterEvent then calls onHover unchecked.
    std::function<void(bool)> onHover;
    std::function<void(const QList<QUrl>&)> onDrop;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override
    {
        // A drag without URLs is refused, so a dated file on its way between days is not mistaken
        // for an upload.
        if (!onDrop || !event->mimeData()->hasUrls())
            return event->ignore();
        event->acceptProposedAction();
        onHover(true);
    }
    void dragMoveEvent(QDragMoveEvent* event) override
    {
        if (onDrop && event->mimeData()->hasUrls())
            event->acceptProposedAction();
    }
    void dragLeaveEvent(QDragLeaveEvent*) override
    {
        if (onHover)
            onHover(false);
    }
    void dropEvent(QDropEvent* event) override
    {
        if (!onDrop || !event->mimeData()->hasUrls())
            return event->ignore();
        event->acceptProposedAction();
        // Qt sends no dragLeaveEvent after a drop, so the hover state is still on here;
        // DocArchiveScreen::onExternalDrop turns it off before it uploads.
        onDrop(event->mimeData()->urls());
    }
};

// One day of the list; with editing on, a dated file dragged from another day drops here.
class DayGroup : public QFrame {
public:
    // Asked with the dragged file's id. While it is unset, as with editing off, takes() refuses
    // the drag.
    std::function<bool(const QString& fileId)> accepts;
    std::function<void(const QString& fileId)> onDrop;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override
    {
        // An ignored drag is offered to the parent widgets, so PDFs from the desktop held over a
        // day group still reach the list body.
        if (!takes(event->mimeData()))
            return event->ignore();
        event->acceptProposedAction();
        setRole(this, "archiveDayGroupHover");
    }
    void dragMoveEvent(QDragMoveEvent* event) override
    {
        if (takes(event->mimeData()))
            event->acceptProposedAction();
    }
    void dragLeaveEvent(QDragLeaveEvent*) override { setRole(this, "archiveDayGroup"); }
    void dropEvent(QDropEvent* event) override
    {
        setRole(this, "archiveDayGroup");
        if (!takes(event->mimeData()))
            return event->ignore();
        event->acceptProposedAction();
        onDrop(idOf(event->mimeData()));
    }

private:
    static QString idOf(const QMimeData* data)
    {
        return QString::fromUtf8(data->data(DocArchiveListPane::manualFileMimeType));
    }
    bool takes(const QMimeData* data) const
    {
        // The format is checked before the id is read, so accepts is not asked about an id decoded
        // from data of another format.
        return accepts && data->hasFormat(DocArchiveListPane::manualFileMimeType) && accepts(idOf(data));
    }
};

// What the pointer carries while a dated file is dragged: its PDF icon and name.
QPixmap dragChip(const QString& name)
{
    QFont font = QApplication::font();
    font.setBold(true);
    const QFontMetrics metrics(font);
    constexpr int kMaxWidth = 220;
    constexpr int kShadow = 4;
    // Room for the text is the full width less margins, icon and gap: 220 - 16 - 18 - 8 - 12 =
    // 166. A name 100 pixels wide gives a chip of 16 + 18 + 8 + 100 + 12 = 154; a name over 166 is
    // elided and the chip stops at 220.
    const int textRoom = kMaxWidth - 16 - 18 - 8 - 12;
    const QString text = metrics.elidedText(name, Qt::ElideRight, textRoom);
    const QSize chip(std::min(kMaxWidth, 16 + 18 + 8 + metrics.horizontalAdvance(text) + 12), 34);
    const qreal ratio = 2.0;
    // The pixmap has twice the pixels of its logical size, so the chip stays sharp on a
    // high-density screen: a 154 x 34 chip with 4 pixels of shadow on each side becomes 324 x 84.
    // After setDevicePixelRatio the painter works in logical units.
    QPixmap pixmap((chip + QSize(2 * kShadow, 2 * kShadow)) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Four nearly transparent rounded boxes are laid over each other from largest to smallest, so
    // the shadow is densest next to the chip and fades outwards. The 2 added to the top shifts it
    // downwards.
    for (int i = kShadow; i > 0; --i) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(AppColors::shadow.red(), AppColors::shadow.green(), AppColors::shadow.blue(), 10));
        p.drawRoundedRect(QRectF(kShadow - i, kShadow - i + 2, chip.width() + 2 * i, chip.height() + 2 * i), 10 + i,
                          10 + i);
    }
    const QRectF body(kShadow, kShadow, chip.width(), chip.height());
    p.setBrush(Qt::white);
    p.setPen(QPen(AppColors::primary, 1.5));
    p.drawRoundedRect(body.adjusted(0.75, 0.75, -0.75, -0.75), 10, 10);
    p.drawPixmap(QRect(kShadow + 12, kShadow + 8, 18, 18), fileKindPixmap(FileKind::pdf, AppColors::error, 18));
    p.setFont(font);
    p.setPen(AppColors::text);
    p.drawText(QRectF(kShadow + 12 + 18 + 8, kShadow, textRoom, chip.height()), Qt::AlignVCenter | Qt::AlignLeft, text);
    return pixmap;
}

// A dated file's row; with editing on it can be dragged onto another day.
class ManualRow : public QFrame {
public:
    ManualRow(DocFile file, bool draggable) : file_(std::move(file)), draggable_(draggable) {}

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        pressedAt_ = event->position().toPoint();
        QFrame::mousePressEvent(event);
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        // The distance is the sum of both axes: with a start distance of 10, a move of 6 across
        // and 5 down gives 11 and starts the drag, while 5 and 4 is still an ordinary move. The
        // left button must be held.
        if (!draggable_ || !(event->buttons() & Qt::LeftButton)
            || (event->position().toPoint() - pressedAt_).manhattanLength() < QApplication::startDragDistance())
            return QFrame::mouseMoveEvent(event);
        auto* drag = new QDrag(this);
        drag->setMimeData(DocArchiveListPane::manualFileMime(file_));
        drag->setPixmap(dragChip(file_.name));
        drag->setHotSpot(QPoint(20, 20));
        // The row stays in place, faded, while it travels.
        auto* fade = new QGraphicsOpacityEffect(this);
        fade->setOpacity(0.4);
        setGraphicsEffect(fade);
        const QPointer<ManualRow> alive(this);
        // exec() runs its own event loop until the drop, and the list may be redrawn and this row
        // deleted meanwhile, so no member may be touched before alive is checked.
        drag->exec(Qt::MoveAction);
        if (alive)
            setGraphicsEffect(nullptr);
    }

private:
    DocFile file_;
    bool draggable_;
    QPoint pressedAt_;
};

// Pulling the list down past its top reloads, as the pull-to-refresh of a touch list does.
class PullToReload : public QObject {
public:
    PullToReload(QScrollArea* area, std::function<void()> reload)
        : QObject(area), area_(area), reload_(std::move(reload))
    {
        // Wheel events arrive at the viewport, so the filter sits there. The area is also this
        // object's parent and deletes it, so the two end together.
        area->viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Wheel && area_->verticalScrollBar()->value() == 0) {
            const auto* wheel = static_cast<QWheelEvent*>(event);
            // The first two upward wheel events at the top are only counted and pass on; the third
            // resets the count, reloads and is swallowed. Events while the list is scrolled down
            // do not count.
            if (wheel->angleDelta().y() > 0 && ++pulls_ >= 3) {
                pulls_ = 0;
                reload_();
                return true;
            }
        }
        return false;
    }

private:
    QScrollArea* area_;
    std::function<void()> reload_;
    int pulls_ = 0;
};

} // namespace

// Only the id travels, as UTF-8 that DayGroup::idOf turns back; the receiving group looks the file
// up in the state. ManualRow hands the result to QDrag, which takes ownership.
QMimeData* DocArchiveListPane::manualFileMime(const DocFile& file)
{
    auto* data = new QMimeData;
    data->setData(manualFileMimeType, file.id.toUtf8());
    return data;
}

DocArchiveListPane::DocArchiveListPane(DocArchiveState& state, Actions actions, QWidget* parent)
    : QWidget(parent), state_(state), actions_(std::move(actions))
{
    setObjectName(QStringLiteral("archiveList"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader());
    const QString activeId = state_.activeId();
    // Searching takes precedence over a "기타" node, so results show in the list even while such a
    // node is active. The manager replaces the scroll area, so neither upload drops nor
    // pull-to-reload are set up beside it.
    if (!state_.searching() && DocArchiveTree::isEtcNode(activeId)) {
        if (QWidget* manager = actions_.etcManager(DocArchiveTree::siteOfNode(activeId))) {
            column->addWidget(manager, 1);
            // Qt hides a widget that moves to a new parent, and this one may come from an earlier
            // pane.
            manager->show();
        }
        return;
    }
    QScrollArea* scroll = nullptr;
    if (state_.uploadAllowed()) {
        auto* drop = new DropScrollArea;
        drop->setAcceptDrops(true);
        drop->viewport()->setAcceptDrops(true);
        DocArchiveState* model = &state_;
        drop->onHover = [model](bool over) { model->setDragOver(over); };
        // Only paths are passed on, without bytes, and URLs that are not local files are left out.
        // onDrop is called even with an empty list, so its receiver can still end the hover state.
        drop->onDrop = [onDrop = actions_.drop](const QList<QUrl>& urls) {
            QList<DroppedArchiveFile> items;
            for (const QUrl& url : urls)
                if (url.isLocalFile())
                    items.append({url.toLocalFile(), std::nullopt});
            onDrop(items);
        };
        connect(model, &DocArchiveState::dragOverChanged, drop,
                [drop](bool over) { setRole(drop, over ? "archiveDropOver" : "archiveDrop"); });
        scroll = drop;
        // A redraw can happen while a drag is over the list, so the first role comes from the
        // state and does not wait for a change signal.
        setRole(drop, state_.isDragOver() ? "archiveDropOver" : "archiveDrop");
    } else {
        scroll = new QScrollArea;
    }
    scroll->setObjectName(QStringLiteral("listBody"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(buildBody());
    new PullToReload(scroll, actions_.reload);
    column->addWidget(scroll, 1);
}

QWidget* DocArchiveListPane::centredMessage(const QString& text)
{
    auto* message = styledLabel(text, "archiveMuted");
    message->setObjectName(QStringLiteral("listMessage"));
    message->setAlignment(Qt::AlignCenter);
    message->setMinimumHeight(200);
    return message;
}

QWidget* DocArchiveListPane::buildCrumb()
{
    const QStringList path = state_.activePath();
    if (path.isEmpty())
        return styledLabel(QStringLiteral("왼쪽에서 폴더를 선택하세요."), "archiveMuted");
    auto* crumb = new QWidget;
    auto* row = new QHBoxLayout(crumb);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (int i = 0; i < path.size(); ++i) {
        if (i > 0)
            row->addWidget(styledLabel(QStringLiteral("\u00A0\u00A0▸\u00A0\u00A0"), "archiveMuted"));
        // The site and the open folder stand out; the folders between them do not.
        const bool edge = i == 0 || i == path.size() - 1;
        auto* part = new QLabel(path.at(i));
        // Folder names are shown as they are; by default QLabel would render a name that looks
        // like rich text.
        part->setTextFormat(Qt::PlainText);
        if (edge)
            setRole(part, "archiveAccent");
        row->addWidget(part);
    }
    row->addStretch(1);
    crumb->setObjectName(QStringLiteral("crumb"));
    crumb->setToolTip(path.join(QStringLiteral("  ▸  ")));
    return crumb;
}

QWidget* DocArchiveListPane::buildHeader()
{
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(16, 12, 16, 8);
    if (state_.searching()) {
        auto* caption = styledLabel(QStringLiteral("검색 결과: '%1'").arg(state_.query().trimmed()), "archiveAccent");
        caption->setObjectName(QStringLiteral("searchCaption"));
        row->addWidget(caption, 1);
    } else {
        row->addWidget(buildCrumb(), 1);
    }
    if (state_.uploadAllowed()) {
        auto* upload = new QPushButton(QStringLiteral("＋ 업로드"));
        upload->setObjectName(QStringLiteral("uploadButton"));
        upload->setCursor(Qt::PointingHandCursor);
        setRole(upload, "archiveUpload");
        connect(upload, &QPushButton::clicked, this, [upload = actions_.upload] { upload(); });
        row->addWidget(upload);
    }
    return header;
}

QWidget* DocArchiveListPane::buildBody()
{
    if (!state_.searching() && state_.activeId().isEmpty())
        return centredMessage(QStringLiteral("왼쪽에서 폴더를 선택하세요."));
    const QList<DocumentArchiveRow> rows = state_.listedRows();
    const QList<DocFile> files = state_.listedManualFiles();
    if (rows.isEmpty() && files.isEmpty())
        return centredMessage(state_.uploadAllowed()
                                  ? QStringLiteral("표시할 서류가 없습니다.\n(PDF를 끌어다 놓거나 ＋업로드)")
                                  : QStringLiteral("표시할 서류가 없습니다."));
    return buildDayList(rows, files);
}

QWidget* DocArchiveListPane::buildDayList(const QList<DocumentArchiveRow>& rows, const QList<DocFile>& files)
{
    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("dayList"));
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(12, 4, 12, 16);
    column->setSpacing(2);
    for (const auto& [day, entries] : DocArchiveTree::groupEntries(rows, files))
        column->addWidget(buildDayGroup(day, entries));
    column->addStretch(1);
    return list;
}

QWidget* DocArchiveListPane::buildDayGroup(const QString& dayKey, const QList<DayEntry>& entries)
{
    auto* group = new DayGroup;
    group->setObjectName(QStringLiteral("dayGroup"));
    group->setProperty("day", dayKey);
    setRole(group, "archiveDayGroup");
    if (state_.canEdit()) {
        const QDate day = QDate::fromString(dayKey, QStringLiteral("yyyy-MM-dd"));
        group->setAcceptDrops(true);
        const DocArchiveState* model = &state_;
        group->accepts = [model, day](const QString& id) {
            // A file is refused on the day it already has: one dated the 3rd cannot drop on the
            // 3rd but can on the 4th. A file without a date is taken, and an id the state does not
            // know is not.
            const std::optional<DocFile> file = model->manualFileById(id);
            return file && (!file->docDate || *file->docDate != day);
        };
        group->onDrop = [model, move = actions_.moveFile, day](const QString& id) {
            // The file is looked up again at the drop, as the state may have changed since the
            // drag began; an id that has gone does nothing.
            if (const std::optional<DocFile> file = model->manualFileById(id))
                move(*file, day);
        };
    }
    auto* column = new QVBoxLayout(group);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(6);
    auto* divider = styledLabel(QStringLiteral("📁 ") + DocArchiveTree::dayLabel(dayKey), "archiveDayDivider");
    divider->setObjectName(QStringLiteral("dayDivider"));
    column->addWidget(divider);
    for (const DayEntry& entry : entries)
        column->addWidget(entry.row ? buildFileRow(*entry.row) : buildManualFileRow(*entry.file));
    return group;
}

QWidget* DocArchiveListPane::buildManualFileRow(const DocFile& file)
{
    // Dragging depends on the same canEdit() as the drop side in buildDayGroup, so a row can be
    // picked up only where groups can take it.
    auto* card = new ManualRow(file, state_.canEdit());
    card->setObjectName(QStringLiteral("manualRow"));
    card->setProperty("fileId", file.id);
    auto* line = new QHBoxLayout(card);
    line->setContentsMargins(12, 8, 8, 8);
    line->setSpacing(10);
    auto* badge = styledLabel(QStringLiteral("PDF"), "archivePdfBadge");
    badge->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    line->addWidget(badge);
    auto* name = new ElidedLabel(file.name);
    name->setObjectName(QStringLiteral("fileName"));
    setRole(name, "etcName");
    line->addWidget(name, 1);
    auto* chip = styledLabel(QStringLiteral("수동"), "archiveManualChip");
    chip->setObjectName(QStringLiteral("manualChip"));
    line->addWidget(chip);
    auto* previewButton = new QPushButton(QStringLiteral("👁 미리보기"));
    previewButton->setObjectName(QStringLiteral("previewButton"));
    setRole(previewButton, "archiveSmall");
    // The file is captured by value, because the reference comes from lists that are gone by the
    // time a button is pressed.
    connect(previewButton, &QPushButton::clicked, this, [act = actions_.previewFile, file] { act(file); });
    line->addWidget(previewButton);
    auto* downloadButton = new QPushButton(QStringLiteral("⬇ 다운로드"));
    downloadButton->setObjectName(QStringLiteral("downloadButton"));
    setRole(downloadButton, "archiveGold");
    connect(downloadButton, &QPushButton::clicked, this, [act = actions_.downloadFile, file] { act(file); });
    line->addWidget(downloadButton);
    if (state_.canEdit()) {
        QToolButton* bin = iconButton(
            kitIcon(KitIcon::bin, AppColors::error, 20), QStringLiteral("삭제"),
            [act = actions_.removeFile, file] { act(file); }, 20);
        bin->setObjectName(QStringLiteral("deleteButton"));
        line->addWidget(bin);
    }
    return card;
}

QWidget* DocArchiveListPane::buildFileRow(const DocumentArchiveRow& row)
{
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("fileRow"));
    card->setProperty("rowId", row.id);
    auto* line = new QHBoxLayout(card);
    line->setContentsMargins(12, 8, 8, 8);
    line->setSpacing(10);
    auto* badge = styledLabel(QStringLiteral("PDF"), "archivePdfBadge");
    badge->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    line->addWidget(badge);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* name = new ElidedLabel(DocArchiveTree::fileName(row));
    name->setObjectName(QStringLiteral("fileName"));
    setRole(name, "archiveFileName");
    texts->addWidget(name);
    auto* kind = new ElidedLabel(row.docType + QStringLiteral(" · ") + row.source);
    kind->setObjectName(QStringLiteral("fileKind"));
    setRole(kind, "archiveFileKind");
    texts->addWidget(kind);
    line->addLayout(texts, 1);

    auto* previewButton = new QPushButton(QStringLiteral("👁 미리보기"));
    previewButton->setObjectName(QStringLiteral("previewButton"));
    previewButton->setProperty("kind", QStringLiteral("outlined"));
    // As in buildManualFileRow, each button holds a copy of its row and its callback, and reads
    // nothing from the pane on a click.
    connect(previewButton, &QPushButton::clicked, this, [act = actions_.preview, row] { act(row); });
    line->addWidget(previewButton);
    auto* downloadButton = new QPushButton(QStringLiteral("⬇ 다운로드"));
    downloadButton->setObjectName(QStringLiteral("downloadButton"));
    setRole(downloadButton, "archiveFileDownload");
    connect(downloadButton, &QPushButton::clicked, this, [act = actions_.download, row] { act(row); });
    line->addWidget(downloadButton);
    QToolButton* bin = iconButton(
        kitIcon(KitIcon::bin, AppColors::error, 20), QStringLiteral("삭제"), [act = actions_.remove, row] { act(row); },
        20);
    bin->setObjectName(QStringLiteral("deleteButton"));
    line->addWidget(bin);
    return card;
}

} // namespace veltaro
