#include "desktop/screens/archive/doc_archive_screen.h"

#include "desktop/desktop_router.h"
#include "desktop/screens/archive/archive_duplicate_dialog.h"
#include "desktop/screens/archive/etc_folder_manager.h"
#include "desktop/widgets/archive/file_type_icon.h"
#include "desktop/widgets/archive/progress_overlay.h"
#include "desktop/widgets/core/kit_icons.h"
#include "platform/async/async.h"
#include "platform/http/http_client.h"
#include "platform/system/pdf_saver.h"
#include "platform/system/picked_file.h"
#include "platform/system/system_services.h"
#include "services/archive/doc_file_service.h"
#include "services/archive/doc_source_delete.h"
#include "services/archive/document_archive_service.h"
#include "services/core/auth_service.h"
#include "services/core/site_scope.h"
#include "services/core/site_service.h"
#include "theme/action_colors.h"
#include "theme/app_colors.h"
#include "theme/theme_roles.h"
#include "utils/responsive.h"
#include "widgets/busy_spinner.h"
#include "widgets/clickable_frame.h"
#include "widgets/confirm_dialog.h"
#include "widgets/controls.h"
#include "widgets/date_picker.h"
#include "widgets/elided_label.h"
#include "widgets/pdf_preview_dialog.h"
#include "widgets/toast.h"
#include "widgets/retire_widget.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QFile>
#include <QGraphicsOpacityEffect>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <stdexcept>

namespace veltaro {

namespace {

struct Loaded {
    QList<Site> sites;
    QList<DocumentArchiveRow> rows;
    QList<DocFile> files;
};

struct UploadCounts {
    int done = 0;
    int failed = 0;
};

QString uploadSummary(const UploadCounts& counts)
{
    QString text = QStringLiteral("업로드 완료 %1건").arg(counts.done);
    if (counts.failed > 0)
        text += QStringLiteral(" · 실패 %1건").arg(counts.failed);
    return text;
}

const QString kTypeMark = QStringLiteral("/type:");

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

// An outlined white-on-blue text button of the app bar.
QPushButton* lineButton(const QString& text, const QString& name)
{
    auto* button = new QPushButton(text);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    setRole(button, "archiveBarButton");
    return button;
}

QToolButton* barIcon(KitIcon icon, const QString& tooltip, const QString& name, const QColor& color = Qt::white)
{
    QToolButton* button = iconButton(kitIcon(icon, color, 20), tooltip, {}, 20);
    button->setObjectName(name);
    return button;
}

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

DocArchiveScreen::DocArchiveScreen(bool canEdit, QWidget* parent) : QWidget(parent), canEdit_(canEdit)
{
    setObjectName(QStringLiteral("page"));
    setAttribute(Qt::WA_StyledBackground);
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);

    searchField_ = textField(QStringLiteral("파일명 · 종류 검색"));
    searchField_->setObjectName(QStringLiteral("archiveSearch"));
    searchField_->addAction(kitIcon(KitIcon::search, AppColors::secondaryText, 18), QLineEdit::LeadingPosition);
    connect(searchField_, &QLineEdit::textChanged, this, &DocArchiveScreen::setQuery);

    overlay_ = new ProgressOverlay(this);
    render();
    load();
}

bool DocArchiveScreen::isWide() const { return Responsive::of(this).isTablet(); }

bool DocArchiveScreen::isDeveloper() const
{
    return resolveDesktopRole(AuthService::currentProfile()) == DesktopRole::developer;
}

bool DocArchiveScreen::searching() const { return searchOpen_ && !query_.trimmed().isEmpty(); }

void DocArchiveScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (isWide() != wideShown_)
        render();
}

// ---- loading and the tree ----

void DocArchiveScreen::load()
{
    loading_ = true;
    error_.clear();
    renderContent();
    runAsync(
        this,
        [] {
            Loaded result;
            try {
                result.sites = SiteService::getScoped();
            } catch (...) {
            }
            for (const Site& site : std::as_const(result.sites)) {
                result.rows += DocumentArchiveService::listBySite(site.id);
                // A site whose files cannot be listed only lacks their month nodes.
                try {
                    result.files += DocFileService::listDatedBySite(site.id);
                } catch (...) {
                }
            }
            return result;
        },
        [this](Loaded result) {
            rows_ = result.rows;
            roots_ = DocArchiveTree::build(result.sites, rows_, DocArchiveTree::manualMonths(result.files));
            if (!activeId_.isEmpty() && !DocArchiveTree::find(roots_, activeId_)) {
                activeId_.clear();
                activePath_.clear();
            } else if (!activeId_.isEmpty()) {
                activePath_ = DocArchiveTree::labelPath(roots_, activeId_);
            }
            loading_ = false;
            renderContent();
            emit loaded();
            loadManualForActive();
        },
        [this](std::exception_ptr error) {
            error_ = errorText(error);
            loading_ = false;
            renderContent();
            emit loaded();
        });
}

void DocArchiveScreen::tapNode(const QString& nodeId)
{
    const DocNode* node = DocArchiveTree::find(roots_, nodeId);
    if (!node)
        return;
    if (!node->children.isEmpty()) {
        if (!expanded_.remove(nodeId))
            expanded_.insert(nodeId);
    }
    activeId_ = nodeId;
    activePath_ = DocArchiveTree::labelPath(roots_, nodeId);
    if (searchOpen_)
        setSearchOpen(false);
    else
        renderContent();
    loadManualForActive();
}

void DocArchiveScreen::loadManualForActive()
{
    const QString nodeId = activeId_;
    const int serial = ++manualSerial_;
    const std::optional<QPair<QString, QString>> typeAndMonth = DocArchiveTree::typeAndMonthOf(nodeId);
    if (!typeAndMonth) {
        const bool shown = !manualFiles_.isEmpty();
        manualFiles_.clear();
        manualFor_ = nodeId.isEmpty() ? std::nullopt : std::optional(nodeId);
        if (shown)
            renderContent();
        return;
    }
    runAsync(
        this,
        [site = DocArchiveTree::siteOfNode(nodeId), type = typeAndMonth->first, month = typeAndMonth->second] {
            try {
                return DocArchiveTree::inMonth(DocFileService::listDatedByType(type, site), month);
            } catch (...) {
                return QList<DocFile>{};
            }
        },
        [this, serial, nodeId](QList<DocFile> files) {
            if (serial != manualSerial_)
                return;
            manualFiles_ = files;
            manualFor_ = nodeId;
            renderContent();
        },
        [](std::exception_ptr) {});
}

QList<DocFile> DocArchiveScreen::listedManualFiles() const
{
    if (searching() || !activeId_.contains(kTypeMark) || manualFor_ != activeId_)
        return {};
    return manualFiles_;
}

bool DocArchiveScreen::uploadAllowed() const { return canEdit_ && !searching() && activeId_.contains(kTypeMark); }

EtcFolderManager* DocArchiveScreen::etcManager() const { return etcManager_; }

void DocArchiveScreen::toggleCheck(const QString& nodeId, bool ticked)
{
    const DocNode* node = DocArchiveTree::find(roots_, nodeId);
    if (!node)
        return;
    for (const QString& key : DocArchiveTree::descKeys(*node))
        ticked ? void(ticked_.insert(key)) : void(ticked_.remove(key));
    renderContent();
}

bool DocArchiveScreen::allTicked() const
{
    const QStringList keys = DocArchiveTree::allKeys(roots_);
    return !keys.isEmpty() && std::all_of(keys.begin(), keys.end(), [this](const QString& k) { return ticked_.contains(k); });
}

void DocArchiveScreen::toggleAll(bool ticked)
{
    for (const QString& key : DocArchiveTree::allKeys(roots_))
        ticked ? void(ticked_.insert(key)) : void(ticked_.remove(key));
    renderContent();
}

void DocArchiveScreen::setSearchOpen(bool open)
{
    searchOpen_ = open;
    if (!open) {
        const QSignalBlocker quiet(searchField_);
        searchField_->clear();
        query_.clear();
    }
    render();
    if (open)
        searchField_->setFocus();
}

void DocArchiveScreen::setQuery(const QString& query)
{
    query_ = query;
    if (searchField_->text() != query) {
        const QSignalBlocker quiet(searchField_);
        searchField_->setText(query);
    }
    renderContent();
}

void DocArchiveScreen::backToTree()
{
    activeId_.clear();
    activePath_.clear();
    setSearchOpen(false);
    loadManualForActive();
}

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

// ---- actions ----

void DocArchiveScreen::setBusy(bool busy, int done, int total, const QString& text)
{
    busy_ = busy;
    overlay_->setProgress(done, total, text);
    overlay_->setVisible(busy);
}

void DocArchiveScreen::fetchPdf(const QString& storedUrl, const QString& failureWord,
                                std::function<void(const QByteArray&)> onBytes, bool withOverlay)
{
    if (withOverlay)
        setBusy(true);
    const QString url = DocArchiveTree::bust(storedUrl);
    runAsync(
        this,
        [url] {
            const QUrl target(url);
            if (target.scheme() != QLatin1String("http") && target.scheme() != QLatin1String("https"))
                throw std::runtime_error("저장된 PDF의 주소가 올바르지 않습니다");
            const HttpResponse response = HttpClient::get(target);
            if (response.status != 200)
                throw std::runtime_error(QStringLiteral("HTTP %1").arg(response.status).toStdString());
            return response.body;
        },
        [this, failureWord, withOverlay, onBytes = std::move(onBytes)](QByteArray bytes) {
            QPointer<DocArchiveScreen> alive(this);
            try {
                onBytes(bytes);
            } catch (...) {
                if (alive)
                    Toast::showFailure(this, failureWord, std::current_exception());
            }
            if (!alive)
                return;
            if (withOverlay)
                setBusy(false);
            emit actionFinished();
        },
        [this, failureWord, withOverlay](std::exception_ptr error) {
            if (withOverlay)
                setBusy(false);
            Toast::showFailure(this, failureWord, error);
            emit actionFinished();
        });
}

void DocArchiveScreen::preview(const DocumentArchiveRow& row)
{
    if (!row.pdfUrl || row.pdfUrl->isEmpty()) {
        Toast::show(this, QStringLiteral("저장된 PDF가 없습니다."));
        return;
    }
    const QString name = DocArchiveTree::fileName(row);
    fetchPdf(*row.pdfUrl, QStringLiteral("미리보기"),
             [this, name](const QByteArray& bytes) { showPdfFilePreview(this, bytes, name, name); });
}

void DocArchiveScreen::download(const DocumentArchiveRow& row)
{
    if (!row.pdfUrl || row.pdfUrl->isEmpty()) {
        Toast::show(this, QStringLiteral("저장된 PDF가 없습니다."));
        return;
    }
    const QString name = DocArchiveTree::fileName(row);
    fetchPdf(*row.pdfUrl, QStringLiteral("다운로드"), [this, name](const QByteArray& bytes) {
        if (const std::optional<QString> path = PdfSaver::save(bytes, name))
            Toast::show(this, QStringLiteral("저장 완료: ") + *path);
    });
}

void DocArchiveScreen::deleteRow(const DocumentArchiveRow& row)
{
    const QString message = DocArchiveTree::fileName(row)
                            + QStringLiteral("\n\n원본 문서와 보관 서류를 모두 삭제합니다. 되돌릴 수 없습니다.");
    if (!ConfirmDialog::ask(this, QStringLiteral("서류 삭제"), message))
        return;
    // The source goes first; when it cannot be deleted the entry stays, or a rebuild would
    // bring it back while the list says it is gone.
    runAsync(
        this,
        [row] {
            DocSourceDelete::softDelete(row.docType, row.sourceDocId);
            DocumentArchiveService::removeById(row.id, row.pdfPath);
        },
        [this, id = row.id] {
            rows_.removeIf([&id](const DocumentArchiveRow& r) { return r.id == id; });
            Toast::show(this, QStringLiteral("삭제되었습니다."));
            emit actionFinished();
            load();
        },
        [this](std::exception_ptr error) {
            Toast::showFailure(this, QStringLiteral("삭제"), error);
            emit actionFinished();
        });
}

// ---- dated manual files ----

const QString DocArchiveScreen::manualFileMimeType = QStringLiteral("application/x-veltaro-doc-file");

QMimeData* DocArchiveScreen::manualFileMime(const DocFile& file)
{
    auto* data = new QMimeData;
    data->setData(manualFileMimeType, file.id.toUtf8());
    return data;
}

std::optional<DocFile> DocArchiveScreen::manualFileById(const QString& id) const
{
    for (const DocFile& file : manualFiles_)
        if (file.id == id)
            return file;
    return std::nullopt;
}

void DocArchiveScreen::setDragOver(bool over)
{
    dragOver_ = over;
    if (dropArea_)
        setRole(dropArea_, over ? "archiveDropOver" : "archiveDrop");
}

void DocArchiveScreen::uploadManual()
{
    const std::optional<QPair<QString, QString>> parts = DocArchiveTree::typeParts(activeId_);
    if (!parts)
        return;
    const QPointer<DocArchiveScreen> alive(this);
    const QStringList paths = SystemServices::instance().openFiles(this, QStringLiteral("업로드할 PDF 선택"), {QStringLiteral("pdf")});
    if (!alive || paths.isEmpty())
        return;
    QList<DroppedItem> items;
    for (const PickedFile& file : PickedFile::readAll(paths))
        items.append({file.name, file.bytes ? file.bytes : std::optional<QByteArray>(QByteArray())});
    uploadDated(parts->first, parts->second, items);
}

void DocArchiveScreen::onExternalDrop(const QList<DroppedItem>& items)
{
    setDragOver(false);
    const std::optional<QPair<QString, QString>> parts = DocArchiveTree::typeParts(activeId_);
    if (!parts)
        return;
    QList<DroppedItem> taken;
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
                if (!bytes) {
                    QFile file(item.path);
                    if (file.open(QIODevice::ReadOnly))
                        bytes = file.readAll();
                }
                if (!bytes || bytes->isEmpty()) {
                    ++counts.failed;
                    continue;
                }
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
            Toast::show(this, uploadSummary(counts));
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
    if (file.docDate && *file.docDate == day)
        return;
    changeManualFile([id = file.id, day] { DocFileService::moveDate(day, id); }, QStringLiteral("이동했습니다."),
                     QStringLiteral("이동"));
}

void DocArchiveScreen::changeManualFile(std::function<void()> change, const QString& doneText, const QString& verb)
{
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
             [this, name = file.name](const QByteArray& bytes) { showPdfFilePreview(this, bytes, name, name); });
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
    changeManualFile([id = file.id, key = file.path] { DocFileService::softDelete(id, key); },
                     QStringLiteral("삭제되었습니다."), QStringLiteral("삭제"));
}

void DocArchiveScreen::exportChecked()
{
    const QList<DocumentArchiveRow> targets = ArchiveExport::targets(rows_, ticked_);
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
            const QUrl target(DocArchiveTree::bust(url));
            if (target.scheme() != QLatin1String("http") && target.scheme() != QLatin1String("https"))
                return std::nullopt;
            const HttpResponse response = HttpClient::get(target);
            return response.status == 200 ? std::optional(response.body) : std::nullopt;
        } catch (...) {
            return std::nullopt;
        }
    };
    // The question is asked on the window's thread while the copy waits for the answer.
    run.askDuplicate = [guard](const QString& name, bool& stop) {
        std::optional<ArchiveExport::Answer> answer;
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
        postWhileAlive(guard, [guard, done, total] {
            guard->overlay_->setProgress(done, total, QStringLiteral("내보내는 중…"));
        });
    };
    runAsync(
        this, [targets, destination, run] { return ArchiveExport::exportRows(targets, destination, run); },
        [this, destination](std::optional<ArchiveExport::Counts> counts) {
            setBusy(false);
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

// ---- drawing ----

void DocArchiveScreen::render()
{
    wideShown_ = isWide();
    // The field outlives the bar it sits in, so typing keeps its text and focus.
    searchField_->hide();
    searchField_->setParent(this);
    if (appBar_) {
        column_->removeWidget(appBar_);
        retireWidget(appBar_);
    }
    appBar_ = buildAppBar();
    column_->insertWidget(0, appBar_);
    appBar_->show();  // at once, not on the layout's next pass: the old bar is already gone
    renderContent();
}

void DocArchiveScreen::renderContent()
{
    // The "기타" manager keeps its place in the folders while the same site stays active.
    if (etcManager_) {
        etcManager_->hide();
        etcManager_->setParent(this);
    }
    etcPlaced_ = false;
    dropArea_ = nullptr;
    if (content_) {
        column_->removeWidget(content_);
        retireWidget(content_);
    }
    if (loading_) {
        content_ = new QWidget;
        auto* centre = new QVBoxLayout(content_);
        centre->addWidget(new BusySpinner(AppColors::primary, 32, 3), 0, Qt::AlignCenter);
    } else if (!error_.isEmpty()) {
        content_ = styledLabel(QStringLiteral("불러오기 실패: ") + error_, "archiveError");
        static_cast<QLabel*>(content_)->setAlignment(Qt::AlignCenter);
        static_cast<QLabel*>(content_)->setWordWrap(true);
    } else if (wideShown_) {
        content_ = new QWidget;
        auto* panes = new QHBoxLayout(content_);
        panes->setContentsMargins(0, 0, 0, 0);
        panes->setSpacing(0);
        panes->addWidget(buildTreePane());
        panes->addWidget(buildListPane(), 1);
    } else if (showsListAlone()) {
        content_ = new QWidget;
        auto* stack = new QVBoxLayout(content_);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(0);
        stack->addWidget(buildBackBar());
        stack->addWidget(buildListPane(), 1);
    } else {
        content_ = buildTreePane();
    }
    content_->setObjectName(content_->objectName().isEmpty() ? QStringLiteral("archiveContent") : content_->objectName());
    column_->addWidget(content_, 1);
    content_->show();
    if (etcManager_ && !etcPlaced_) {
        retireWidget(etcManager_);
        etcManager_ = nullptr;
    }
    overlay_->raise();
}

QWidget* DocArchiveScreen::buildAppBar()
{
    auto* bar = new QFrame;
    bar->setObjectName(QStringLiteral("archiveAppBar"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 10, 16, 10);
    row->setSpacing(8);
    QToolButton* back = barIcon(KitIcon::chevronLeft, QStringLiteral("뒤로"), QStringLiteral("archiveBack"));
    connect(back, &QToolButton::clicked, this, [this] {
        if (DesktopRouter* router = DesktopRouter::of(this); router && router->canPop())
            router->pop();
    });
    row->addWidget(back);
    row->addWidget(wideShown_ ? buildWideBar() : buildNarrowBar(), 1);
    return bar;
}

QWidget* DocArchiveScreen::buildWideBar()
{
    auto* host = new QWidget;
    auto* row = new QHBoxLayout(host);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(styledLabel(QStringLiteral("서류 조회"), "archiveBarTitle"));
    if (searchOpen_) {
        searchField_->setFixedWidth(240);
        row->addWidget(searchField_);
        searchField_->show();
    }
    row->addStretch(1);
    if (isDeveloper()) {
        QPushButton* rebuild = lineButton(QStringLiteral("기존 서류 일괄 반영"), QStringLiteral("rebuildButton"));
        connect(rebuild, &QPushButton::clicked, this, &DocArchiveScreen::runBackfill);
        row->addWidget(rebuild);
    }
    QPushButton* refresh = lineButton(QStringLiteral("↻ 새로고침"), QStringLiteral("refreshButton"));
    connect(refresh, &QPushButton::clicked, this, &DocArchiveScreen::load);
    row->addWidget(refresh);
    QPushButton* search = lineButton(QStringLiteral("🔍 검색"), QStringLiteral("searchButton"));
    connect(search, &QPushButton::clicked, this, [this] { setSearchOpen(!searchOpen_); });
    row->addWidget(search);
    if (canEdit_) {
        auto* exportButton = new QPushButton;
        exportButton->setObjectName(QStringLiteral("exportButton"));
        exportButton->setCursor(Qt::PointingHandCursor);
        auto* texts = new QHBoxLayout(exportButton);
        texts->setContentsMargins(12, 4, 12, 4);
        texts->setSpacing(4);
        texts->addWidget(styledLabel(QStringLiteral("⬇ PC로 내보내기"), "archiveExportText"));
        texts->addWidget(styledLabel(QStringLiteral("(체크한 폴더)"), "archiveExportNote"));
        exportButton->setMinimumSize(texts->sizeHint());
        connect(exportButton, &QPushButton::clicked, this, &DocArchiveScreen::exportChecked);
        row->addWidget(exportButton);
    }
    return host;
}

QWidget* DocArchiveScreen::buildNarrowBar()
{
    auto* host = new QWidget;
    auto* row = new QHBoxLayout(host);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    if (searchOpen_) {
        searchField_->setMinimumWidth(0);
        searchField_->setMaximumWidth(QWIDGETSIZE_MAX);
        row->addWidget(searchField_, 1);
        searchField_->show();
    } else {
        auto* title = new ElidedLabel(QStringLiteral("서류 조회"));
        setRole(title, "archiveBarTitle");
        row->addWidget(title, 1);
    }
    QToolButton* refresh = barIcon(KitIcon::refresh, QStringLiteral("새로고침"), QStringLiteral("refreshIcon"));
    connect(refresh, &QToolButton::clicked, this, &DocArchiveScreen::load);
    row->addWidget(refresh);
    QToolButton* search = barIcon(searchOpen_ ? KitIcon::close : KitIcon::search, QStringLiteral("검색"),
                                  QStringLiteral("searchIcon"));
    connect(search, &QToolButton::clicked, this, [this] { setSearchOpen(!searchOpen_); });
    row->addWidget(search);
    if (canEdit_) {
        QToolButton* exportIcon = barIcon(KitIcon::download, QStringLiteral("PC로 내보내기"), QStringLiteral("exportIcon"),
                                          AppColors::gold);
        connect(exportIcon, &QToolButton::clicked, this, &DocArchiveScreen::exportChecked);
        row->addWidget(exportIcon);
    }
    return host;
}

QWidget* DocArchiveScreen::buildTreePane()
{
    auto* pane = new QFrame;
    pane->setObjectName(QStringLiteral("archiveTree"));
    if (wideShown_)
        pane->setFixedWidth(270);
    auto* outer = new QVBoxLayout(pane);
    outer->setContentsMargins(0, 0, 0, 0);
    if (roots_.isEmpty()) {
        auto* empty = styledLabel(QStringLiteral("보관된 서류가 없습니다."), "archiveMuted");
        empty->setAlignment(Qt::AlignCenter);
        outer->addWidget(empty);
        return pane;
    }
    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("archiveTreeRows"));
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(6, 8, 6, 8);
    column->setSpacing(2);
    if (canEdit_) {
        auto* all = new ClickableFrame([this] { toggleAll(!allTicked()); });
        all->setObjectName(QStringLiteral("tickAllRow"));
        auto* row = new QHBoxLayout(all);
        row->setContentsMargins(8, 6, 8, 6);
        auto* box = new QCheckBox;
        box->setObjectName(QStringLiteral("tickAll"));
        box->setChecked(allTicked());
        connect(box, &QCheckBox::clicked, this, [this] { toggleAll(!allTicked()); });
        row->addWidget(box);
        row->addWidget(styledLabel(QStringLiteral("전체선택"), "archiveAccent"), 1);
        column->addWidget(all);
    }
    for (const DocNode& root : std::as_const(roots_))
        addNodeRows(column, root);
    column->addStretch(1);
    outer->addWidget(plainScrollArea(list));
    return pane;
}

void DocArchiveScreen::addNodeRows(QVBoxLayout* column, const DocNode& node)
{
    column->addWidget(buildNodeRow(node));
    if (!node.children.isEmpty() && expanded_.contains(node.id))
        for (const DocNode& child : node.children)
            addNodeRows(column, child);
}

QWidget* DocArchiveScreen::buildNodeRow(const DocNode& node)
{
    const bool active = node.id == activeId_;
    const QString id = node.id;
    auto* frame = new ClickableFrame([this, id] { tapNode(id); });
    frame->setObjectName(QStringLiteral("nodeRow"));
    frame->setProperty("nodeId", id);
    frame->setProperty("active", active);
    auto* row = new QHBoxLayout(frame);
    static const int indent[] = {8, 24, 42};
    row->setContentsMargins(indent[std::clamp(node.level, 0, 2)], 5, 6, 5);
    row->setSpacing(6);
    if (canEdit_) {
        auto* box = new QCheckBox;
        box->setObjectName(QStringLiteral("nodeTick"));
        box->setChecked(ticked_.contains(id));
        connect(box, &QCheckBox::clicked, this, [this, id](bool on) { toggleCheck(id, on); });
        row->addWidget(box);
    }
    const bool open = expanded_.contains(id) || (active && node.children.isEmpty());
    row->addWidget(new QLabel(open ? QStringLiteral("📂") : QStringLiteral("📁")));
    auto* text = new ElidedLabel(node.label);
    if (active)
        setRole(text, "archiveAccent");
    row->addWidget(text, 1);
    return frame;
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
