#include "desktop/screens/archive/doc_archive_screen.h"

#include "desktop/screens/archive/etc_folder_manager.h"
#include "desktop/widgets/archive/file_type_icon.h"
#include "desktop/widgets/core/kit_icons.h"
#include "services/archive/doc_file_service.h"
#include "theme/app_colors.h"
#include "theme/theme_roles.h"
#include "widgets/clickable_frame.h"
#include "widgets/controls.h"
#include "widgets/elided_label.h"
#include "widgets/retire_widget.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QGraphicsOpacityEffect>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QHBoxLayout>
#include <QLabel>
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
    std::function<void(bool)> onHover;
    std::function<void(const QList<QUrl>&)> onDrop;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override
    {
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
        onDrop(event->mimeData()->urls());
    }
};

// One day of the list; with editing on, a dated file dragged from another day drops here.
class DayGroup : public QFrame {
public:
    std::function<bool(const QString& fileId)> accepts;
    std::function<void(const QString& fileId)> onDrop;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override
    {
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
        return QString::fromUtf8(data->data(DocArchiveScreen::manualFileMimeType));
    }
    bool takes(const QMimeData* data) const
    {
        return accepts && data->hasFormat(DocArchiveScreen::manualFileMimeType) && accepts(idOf(data));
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
    const int textRoom = kMaxWidth - 16 - 18 - 8 - 12;
    const QString text = metrics.elidedText(name, Qt::ElideRight, textRoom);
    const QSize chip(std::min(kMaxWidth, 16 + 18 + 8 + metrics.horizontalAdvance(text) + 12), 34);
    const qreal ratio = 2.0;
    QPixmap pixmap((chip + QSize(2 * kShadow, 2 * kShadow)) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = kShadow; i > 0; --i) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(AppColors::shadow.red(), AppColors::shadow.green(), AppColors::shadow.blue(), 10));
        p.drawRoundedRect(QRectF(kShadow - i, kShadow - i + 2, chip.width() + 2 * i, chip.height() + 2 * i), 10 + i, 10 + i);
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
        if (!draggable_ || !(event->buttons() & Qt::LeftButton)
            || (event->position().toPoint() - pressedAt_).manhattanLength() < QApplication::startDragDistance())
            return QFrame::mouseMoveEvent(event);
        auto* drag = new QDrag(this);
        drag->setMimeData(DocArchiveScreen::manualFileMime(file_));
        drag->setPixmap(dragChip(file_.name));
        drag->setHotSpot(QPoint(20, 20));
        // The row stays in place, faded, while it travels.
        auto* fade = new QGraphicsOpacityEffect(this);
        fade->setOpacity(0.4);
        setGraphicsEffect(fade);
        const QPointer<ManualRow> alive(this);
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
    PullToReload(QScrollArea* area, std::function<void()> reload) : QObject(area), area_(area), reload_(std::move(reload))
    {
        area->viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Wheel && area_->verticalScrollBar()->value() == 0) {
            const auto* wheel = static_cast<QWheelEvent*>(event);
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

EtcFolderManager* DocArchiveScreen::etcManager() const { return etcManager_; }

QList<DocumentArchiveRow> DocArchiveScreen::listedRows() const
{
    if (searching())
        return DocArchiveTree::search(rows_, query_);
    const DocNode* node = activeId_.isEmpty() ? nullptr : DocArchiveTree::find(roots_, activeId_);
    if (!node || DocArchiveTree::isEtcNode(node->id))
        return {};
    return DocArchiveTree::newestFirst(node->rows);
}

bool DocArchiveScreen::showsListAlone() const
{
    if (searching())
        return true;
    const DocNode* node = activeId_.isEmpty() ? nullptr : DocArchiveTree::find(roots_, activeId_);
    return node && node->children.isEmpty();
}

QWidget* DocArchiveScreen::centredMessage(const QString& text)
{
    auto* message = styledLabel(text, "archiveMuted");
    message->setObjectName(QStringLiteral("listMessage"));
    message->setAlignment(Qt::AlignCenter);
    message->setMinimumHeight(200);
    return message;
}

QWidget* DocArchiveScreen::buildCrumb()
{
    if (activePath_.isEmpty())
        return styledLabel(QStringLiteral("왼쪽에서 폴더를 선택하세요."), "archiveMuted");
    auto* crumb = new QWidget;
    auto* row = new QHBoxLayout(crumb);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (int i = 0; i < activePath_.size(); ++i) {
        if (i > 0)
            row->addWidget(styledLabel(QStringLiteral("\u00A0\u00A0▸\u00A0\u00A0"), "archiveMuted"));
        // The site and the open folder stand out; the folders between them do not.
        const bool edge = i == 0 || i == activePath_.size() - 1;
        auto* part = new QLabel(activePath_.at(i));
        part->setTextFormat(Qt::PlainText);
        if (edge)
            setRole(part, "archiveAccent");
        row->addWidget(part);
    }
    row->addStretch(1);
    crumb->setObjectName(QStringLiteral("crumb"));
    crumb->setToolTip(activePath_.join(QStringLiteral("  ▸  ")));
    return crumb;
}

QWidget* DocArchiveScreen::buildListHeader()
{
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(16, 12, 16, 8);
    if (searching()) {
        auto* caption = styledLabel(QStringLiteral("검색 결과: '%1'").arg(query_.trimmed()), "archiveAccent");
        caption->setObjectName(QStringLiteral("searchCaption"));
        row->addWidget(caption, 1);
    } else {
        row->addWidget(buildCrumb(), 1);
    }
    if (uploadAllowed()) {
        auto* upload = new QPushButton(QStringLiteral("＋ 업로드"));
        upload->setObjectName(QStringLiteral("uploadButton"));
        upload->setCursor(Qt::PointingHandCursor);
        setRole(upload, "archiveUpload");
        connect(upload, &QPushButton::clicked, this, &DocArchiveScreen::uploadManual);
        row->addWidget(upload);
    }
    return header;
}

QWidget* DocArchiveScreen::buildListPane()
{
    auto* pane = new QWidget;
    pane->setObjectName(QStringLiteral("archiveList"));
    auto* column = new QVBoxLayout(pane);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildListHeader());
    if (!searching() && DocArchiveTree::isEtcNode(activeId_)) {
        const QString siteId = DocArchiveTree::siteOfNode(activeId_);
        if (etcManager_ && etcManager_->siteId() != siteId) {
            retireWidget(etcManager_);
            etcManager_ = nullptr;
        }
        if (!etcManager_)
            etcManager_ = new EtcFolderManager(siteId, DocFileService::etcType);
        column->addWidget(etcManager_, 1);
        etcManager_->show();
        etcPlaced_ = true;
        return pane;
    }
    QScrollArea* scroll = nullptr;
    if (uploadAllowed()) {
        auto* drop = new DropScrollArea;
        drop->setAcceptDrops(true);
        drop->viewport()->setAcceptDrops(true);
        drop->onHover = [this](bool over) { setDragOver(over); };
        drop->onDrop = [this](const QList<QUrl>& urls) {
            QList<DroppedItem> items;
            for (const QUrl& url : urls)
                if (url.isLocalFile())
                    items.append({url.toLocalFile(), std::nullopt});
            onExternalDrop(items);
        };
        scroll = drop;
        dropArea_ = drop;
        setRole(drop, dragOver_ ? "archiveDropOver" : "archiveDrop");
    } else {
        scroll = new QScrollArea;
    }
    scroll->setObjectName(QStringLiteral("listBody"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(buildListBody());
    new PullToReload(scroll, [this] { load(); });
    column->addWidget(scroll, 1);
    return pane;
}

QWidget* DocArchiveScreen::buildListBody()
{
    if (!searching() && activeId_.isEmpty())
        return centredMessage(QStringLiteral("왼쪽에서 폴더를 선택하세요."));
    const QList<DocumentArchiveRow> rows = listedRows();
    const QList<DocFile> files = listedManualFiles();
    if (rows.isEmpty() && files.isEmpty())
        return centredMessage(uploadAllowed() ? QStringLiteral("표시할 서류가 없습니다.\n(PDF를 끌어다 놓거나 ＋업로드)")
                                              : QStringLiteral("표시할 서류가 없습니다."));
    return buildDayList(rows, files);
}

QWidget* DocArchiveScreen::buildDayList(const QList<DocumentArchiveRow>& rows, const QList<DocFile>& files)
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

QWidget* DocArchiveScreen::buildDayGroup(const QString& dayKey, const QList<DayEntry>& entries)
{
    auto* group = new DayGroup;
    group->setObjectName(QStringLiteral("dayGroup"));
    group->setProperty("day", dayKey);
    setRole(group, "archiveDayGroup");
    if (canEdit_) {
        const QDate day = QDate::fromString(dayKey, QStringLiteral("yyyy-MM-dd"));
        group->setAcceptDrops(true);
        group->accepts = [this, day](const QString& id) {
            const std::optional<DocFile> file = manualFileById(id);
            return file && (!file->docDate || *file->docDate != day);
        };
        group->onDrop = [this, day](const QString& id) {
            if (const std::optional<DocFile> file = manualFileById(id))
                moveManualToDate(*file, day);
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

QWidget* DocArchiveScreen::buildManualFileRow(const DocFile& file)
{
    auto* card = new ManualRow(file, canEdit_);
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
    connect(previewButton, &QPushButton::clicked, this, [this, file] { manualPreview(file); });
    line->addWidget(previewButton);
    auto* downloadButton = new QPushButton(QStringLiteral("⬇ 다운로드"));
    downloadButton->setObjectName(QStringLiteral("downloadButton"));
    setRole(downloadButton, "archiveGold");
    connect(downloadButton, &QPushButton::clicked, this, [this, file] { manualDownload(file); });
    line->addWidget(downloadButton);
    if (canEdit_) {
        QToolButton* bin = iconButton(kitIcon(KitIcon::bin, AppColors::error, 20), QStringLiteral("삭제"),
                                      [this, file] { manualDelete(file); }, 20);
        bin->setObjectName(QStringLiteral("deleteButton"));
        line->addWidget(bin);
    }
    return card;
}

QWidget* DocArchiveScreen::buildFileRow(const DocumentArchiveRow& row)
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
    connect(previewButton, &QPushButton::clicked, this, [this, row] { preview(row); });
    line->addWidget(previewButton);
    auto* downloadButton = new QPushButton(QStringLiteral("⬇ 다운로드"));
    downloadButton->setObjectName(QStringLiteral("downloadButton"));
    setRole(downloadButton, "archiveFileDownload");
    connect(downloadButton, &QPushButton::clicked, this, [this, row] { download(row); });
    line->addWidget(downloadButton);
    QToolButton* bin = iconButton(kitIcon(KitIcon::bin, AppColors::error, 20), QStringLiteral("삭제"),
                                  [this, row] { deleteRow(row); }, 20);
    bin->setObjectName(QStringLiteral("deleteButton"));
    line->addWidget(bin);
    return card;
}

QWidget* DocArchiveScreen::buildBackBar()
{
    auto* bar = new ClickableFrame([this] { backToTree(); });
    bar->setObjectName(QStringLiteral("backBar"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 8, 8, 8);
    auto* chevron = new QLabel;
    chevron->setPixmap(kitIcon(KitIcon::chevronLeft, AppColors::primary, 20).pixmap(20, 20));
    row->addWidget(chevron);
    row->addWidget(styledLabel(QStringLiteral("폴더 목록"), "archiveAccent"), 1);
    return bar;
}

} // namespace veltaro
