/*
 * Shows one site's nested folders and files one level at a time, with actions to create, upload,
 * preview, download, move and delete. The folders from the top level down to the open one are held
 * in path_, and reload() lists whatever its last entry contains. Each reload redraws twice through
 * render(), first with a spinner, then with rows or an error. Writes go through runWrite() or
 * upload(), which reload after success, so rows are never patched in place. File contents for PDF
 * previews and downloads come through fetch(), while images are opened by URL in a zoomable
 * dialog.
 */
#include "desktop/screens/archive/etc_folder_manager.h"

#include "desktop/screens/archive/doc_archive_tree.h"
#include "desktop/screens/archive/move_target_dialog.h"
#include "desktop/screens/archive/stored_file_fetch.h"
#include "desktop/screens/archive/upload_counts.h"
#include "desktop/widgets/kit/kit_icons.h"
#include "platform/async/async.h"
#include "platform/files/picked_file.h"
#include "platform/system/pdf_saver.h"
#include "platform/system/system_services.h"
#include "services/archive/doc_file_service.h"
#include "services/archive/doc_folder_service.h"
#include "theme/app_colors.h"
#include "theme/theme_roles.h"
#include "widgets/busy_spinner.h"
#include "widgets/clickable_frame.h"
#include "widgets/confirm_dialog.h"
#include "widgets/controls.h"
#include "widgets/elided_label.h"
#include "widgets/pdf_preview_dialog.h"
#include "widgets/retire_widget.h"
#include "widgets/svg_icon.h"
#include "widgets/toast.h"
#include "widgets/url_image.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace veltaro {

namespace {

// Both halves of one level, loaded by a single task so that they arrive together: if either query
// throws, neither list is replaced.
struct Listing {
    QList<DocFolder> folders;
    QList<DocFile> files;
};

// The button has no parent yet; the layout that receives it gives it one. The role is passed to
// setRole(), while the name becomes the Qt object name.
QPushButton* smallButton(const QString& text, const char* role, const QString& name)
{
    auto* button = new QPushButton(text);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    setRole(button, role);
    return button;
}

QToolButton* binButton(std::function<void()> onPressed)
{
    QToolButton* bin =
        iconButton(kitIcon(KitIcon::bin, AppColors::error, 20), QStringLiteral("삭제"), std::move(onPressed), 20);
    bin->setObjectName(QStringLiteral("deleteButton"));
    return bin;
}

// Runs inside the task started by fetch(). An exception thrown here ends up in that task's failure
// callback.
QByteArray fetchStored(const QString& url)
{
    return fetchStoredFile(DocArchiveTree::bust(url), "저장된 파일의 주소가 올바르지 않습니다");
}

// A file without an extension yields an empty string, which matches neither the image list nor
// "pdf", so such a file gets a download button and a blank badge.
QString lowerExtension(const DocFile& file) { return file.ext.value_or(QString()).toLower(); }

} // namespace

// Index -1 stands for the top level, and 0 upwards for positions in the path. For a path of A, B
// the bar reads root ▸ A ▸ B: root calls jump(-1), A calls jump(0), and B is a plain label because
// it is already open.
QWidget* etcPathBar(const QList<DocFolder>& path, const std::function<void(int)>& jump)
{
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("etcPathBar"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    // With an empty path this is -1, so the loop runs once and the root itself becomes the
    // current, unclickable entry.
    const int last = int(path.size()) - 1;
    for (int index = -1; index <= last; ++index) {
        const QString name = index < 0 ? DocFileService::etcType : path.at(index).name;
        if (index >= 0)
            row->addWidget(styledLabel(QStringLiteral("▸"), "etcPathSeparator"));
        if (index == last) {
            auto* current = styledLabel(name, "etcPathCurrent");
            current->setObjectName(QStringLiteral("pathCurrent"));
            row->addWidget(current);
        } else {
            QPushButton* entry = smallButton(name, "etcPathEntry", QStringLiteral("pathEntry"));
            // The button is also the connection's context, and jump is copied into the lambda, so
            // the handler does not depend on the caller's function object staying alive.
            QObject::connect(entry, &QPushButton::clicked, entry, [jump, index] { jump(index); });
            row->addWidget(entry);
        }
    }
    row->addStretch(1);
    return bar;
}

// Starts the first listing itself, so a new instance shows the spinner until that listing ends.
// The column must exist before reload(), because render() adds widgets to it straight away.
EtcFolderManager::EtcFolderManager(QString siteId, QString docType, QWidget* parent)
    : QWidget(parent), siteId_(std::move(siteId)), docType_(std::move(docType))
{
    setObjectName(QStringLiteral("etcFolderManager"));
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    reload();
}

// No value means the top level. Listing, folder creation and uploads all take their parent from
// here, and moveFile() compares its target with it.
std::optional<QString> EtcFolderManager::currentId() const
{
    return path_.isEmpty() ? std::nullopt : std::optional(path_.last().id);
}

// Lists the open level again. The old rows give way to a spinner at once, and reloaded() follows
// on success and on failure alike, unless a newer reload has started in the meantime.
void EtcFolderManager::reload()
{
    loading_ = true;
    error_.clear();
    render();
    // Each call takes a new number and a result is used only if its number is still the latest. If
    // folder A is requested as 5 and the user jumps to the root as 6, the late answer for A is
    // dropped instead of appearing under the root's path.
    const int serial = ++serial_;
    runAsync(
        this,
        [folder = currentId(), site = siteId_] {
            // The folder and site were copied when the task was created, so later navigation
            // cannot change what this query asks for.
            return Listing{DocFolderService::listByParent(folder, site), DocFileService::list(folder, site)};
        },
        [this, serial](Listing listing) {
            if (serial != serial_)
                return;
            folders_ = listing.folders;
            files_ = listing.files;
            loading_ = false;
            render();
            emit reloaded();
        },
        [this, serial](std::exception_ptr error) {
            if (serial != serial_)
                return;
            error_ = errorText(error);
            loading_ = false;
            render();
            emit reloaded();
        });
}

// The folder must be a child of the open level, since it is appended as the next path entry
// without a check.
void EtcFolderManager::enter(const DocFolder& folder)
{
    path_.append(folder);
    reload();
}

// Accepts -1 for the root and any ancestor of the open folder. With three folders in the path, 0
// and 1 are valid, while 2 is the open folder and is ignored, as is anything beyond it.
void EtcFolderManager::jumpTo(int index)
{
    if (index != -1 && (index < 0 || index >= path_.size() - 1))
        return;
    // The entry at the index stays as the new last one: index 1 keeps the first two folders.
    path_ = index < 0 ? QList<DocFolder>{} : path_.first(index + 1);
    reload();
}

// Expects the extension without a dot, in any letter case. Both the button chosen in
// buildFileRow() and the branch taken in previewFile() depend on this list, so a new format added
// here changes both.
bool EtcFolderManager::isImage(const QString& extension)
{
    static const QStringList images{QStringLiteral("png"), QStringLiteral("jpg"),  QStringLiteral("jpeg"),
                                    QStringLiteral("gif"), QStringLiteral("webp"), QStringLiteral("bmp")};
    return images.contains(extension.toLower());
}

// ---- actions ----

void EtcFolderManager::runWrite(std::function<void()> write, const QString& failureWord, const QString& doneText)
{
    runAsync(
        this, std::move(write),
        [this, doneText] {
            // This merely starts a new listing. actionFinished() therefore reports the end of the
            // write, and reloaded() is the signal to wait for when the new rows matter.
            reload();
            if (!doneText.isEmpty())
                Toast::show(this, doneText);
            emit actionFinished();
        },
        [this, failureWord](std::exception_ptr error) {
            Toast::showFailure(this, failureWord, error);
            emit actionFinished();
        });
}

void EtcFolderManager::newFolder()
{
    // The dialog runs its own event loop, during which this widget may be destroyed. The pointer
    // is tested first, before any member is touched.
    const QPointer<EtcFolderManager> alive(this);
    const std::optional<QString> typed = NewFolderDialog::ask(this);
    // A name of nothing but spaces is treated like a cancelled dialog. Otherwise the trimmed text
    // is stored, so "  A  " creates "A".
    if (!alive || !typed || typed->trimmed().isEmpty())
        return;
    runWrite([name = typed->trimmed(), parent = currentId(),
              site = siteId_] { DocFolderService::addNested(name, parent, site); },
             QStringLiteral("폴더 생성"), QString());
}

// Uploads the picked files one after another into the folder that was open when the upload began.
// If the user moves to another folder meanwhile, the files still go to the first one, and the
// final reload lists the folder now open.
void EtcFolderManager::upload()
{
    const QPointer<EtcFolderManager> alive(this);
    const QStringList paths = SystemServices::instance().openFiles(this, QStringLiteral("업로드할 파일 선택"), {});
    if (!alive || paths.isEmpty())
        return;
    const QList<PickedFile> picked = PickedFile::readAll(paths);
    Toast::show(this, QStringLiteral("업로드 중…"));
    runAsync(
        this,
        [picked, folder = currentId(), site = siteId_] {
            UploadCounts counts;
            for (const PickedFile& file : picked) {
                // A picked file without bytes has nothing to send, so it counts as failed and the
                // loop goes on.
                if (!file.bytes) {
                    ++counts.failed;
                    continue;
                }
                const QString extension = DocFileService::extensionOf(file.name);
                // Caught per file so that one failure does not stop the rest. With three files,
                // one lacking bytes and one rejected by the service, the counts end at done 1 and
                // failed 2.
                try {
                    DocFileService::upload(*file.bytes, DocFileService::contentTypeFor(extension), extension, folder,
                                           file.name, site);
                    ++counts.done;
                } catch (...) {
                    ++counts.failed;
                }
            }
            return counts;
        },
        [this](UploadCounts counts) {
            // Reloads even when some files failed, since the others are already stored.
            reload();
            Toast::show(this, counts.summary());
            emit actionFinished();
        },
        [this](std::exception_ptr error) {
            Toast::showFailure(this, QStringLiteral("업로드"), error);
            emit actionFinished();
        });
}

// Loads the file's bytes and hands them to onBytes. actionFinished() is emitted after a failed
// load, and after onBytes has returned or thrown, as long as this widget still exists.
void EtcFolderManager::fetch(const DocFile& file, const QString& failureWord,
                             std::function<void(const QByteArray&)> onBytes)
{
    runAsync(
        this, [url = file.url.value_or(QString())] { return fetchStored(url); },
        [this, failureWord, onBytes = std::move(onBytes)](QByteArray bytes) {
            // onBytes is the caller's code and may open a window with its own event loop, so this
            // widget could be gone when it returns. Both the toast and the signal check for that.
            const QPointer<EtcFolderManager> alive(this);
            // An exception from onBytes is reported with the same failure word as a failed load,
            // instead of escaping into the event loop.
            try {
                onBytes(bytes);
            } catch (...) {
                if (alive)
                    Toast::showFailure(this, failureWord, std::current_exception());
            }
            if (alive)
                emit actionFinished();
        },
        [this, failureWord](std::exception_ptr error) {
            Toast::showFailure(this, failureWord, error);
            emit actionFinished();
        });
}

// Chooses by extension: images open from their URL, PDFs are fetched first, and anything else
// falls through to a download. The image branch and the missing-file branch return without
// actionFinished(), because neither passes through fetch().
void EtcFolderManager::previewFile(const DocFile& file)
{
    if (!file.url || file.url->isEmpty()) {
        Toast::show(this, QStringLiteral("저장된 파일이 없습니다."));
        return;
    }
    const QString extension = lowerExtension(file);
    if (isImage(extension)) {
        // exec() blocks until the dialog is closed, which is why it can live on the stack.
        EtcImageDialog dialog(this, DocArchiveTree::bust(*file.url), file.name);
        dialog.exec();
        return;
    }
    if (extension == QLatin1String("pdf")) {
        fetch(file, QStringLiteral("미리보기"),
              [this, name = file.name](const QByteArray& bytes) { showArchivePdfPreview(this, bytes, name); });
        return;
    }
    Toast::show(this, QStringLiteral("미리보기를 지원하지 않는 형식입니다. 다운로드로 확인하세요."));
    // Rows offer the preview button for viewable formats only, so this fallback serves direct
    // callers of previewFile().
    downloadFile(file);
}

void EtcFolderManager::downloadFile(const DocFile& file)
{
    if (!file.url || file.url->isEmpty()) {
        Toast::show(this, QStringLiteral("저장된 파일이 없습니다."));
        return;
    }
    fetch(file, QStringLiteral("다운로드"), [this, name = file.name](const QByteArray& bytes) {
        // No path back means nothing was saved, and in that case no message appears.
        if (const std::optional<QString> path = PdfSaver::save(bytes, name))
            Toast::show(this, QStringLiteral("저장 완료: ") + *path);
    });
}

void EtcFolderManager::deleteFile(const DocFile& file)
{
    if (!ConfirmDialog::ask(this, QStringLiteral("파일 삭제"),
                            file.name + QStringLiteral("\n\n이 파일을 삭제합니다. 되돌릴 수 없습니다.")))
        return;
    // The id and storage path are copied into the task, so it does not rely on the row or on
    // files_, which a reload replaces.
    runWrite([id = file.id, key = file.path] { DocFileService::softDelete(id, key); }, QStringLiteral("삭제"),
             QStringLiteral("삭제되었습니다."));
}

// Takes the whole subtree with it, as the question warns. The site goes along with the folder id,
// as in the listing calls.
void EtcFolderManager::deleteFolder(const DocFolder& folder)
{
    if (!ConfirmDialog::ask(
            this, QStringLiteral("폴더 삭제"),
            folder.name + QStringLiteral("\n\n이 폴더와 안의 모든 하위 폴더·파일을 삭제합니다. 되돌릴 수 없습니다.")))
        return;
    runWrite([id = folder.id, site = siteId_] { DocFolderService::deleteCascade(id, site); }, QStringLiteral("삭제"),
             QStringLiteral("삭제되었습니다."));
}

// The exclusion set is empty here because a file has no descendants, so no folder can be an
// invalid target.
void EtcFolderManager::moveFile(const DocFile& file)
{
    const QPointer<EtcFolderManager> alive(this);
    const auto chosen =
        MoveTargetDialog::choose(this, siteId_, docType_, {}, QStringLiteral("파일 이동 — ") + file.name);
    if (!alive || !chosen)
        return;
    // Moving to the open folder would change nothing, so it ends with a message and without a
    // write or a reload. At the top level currentId() has no value, and the comparison covers that
    // case too.
    if (*chosen == currentId()) {
        Toast::show(this, QStringLiteral("같은 폴더입니다."));
        return;
    }
    runWrite([id = file.id, target = *chosen] { DocFileService::move(id, target); }, QStringLiteral("이동"),
             QStringLiteral("이동했습니다."));
}

// Works in two steps: the ids of the folder's subtree are loaded first, then the dialog opens with
// them excluded. Putting a folder beneath its own descendant would detach the branch from the
// root: with A containing B, moving A into B leaves neither reachable.
void EtcFolderManager::moveFolder(const DocFolder& folder)
{
    runAsync(
        this, [id = folder.id, site = siteId_] { return DocFolderService::subtreeIds(id, site); },
        [this, folder](QSet<QString> excluded) {
            const QPointer<EtcFolderManager> alive(this);
            const auto chosen = MoveTargetDialog::choose(this, siteId_, docType_, excluded,
                                                         QStringLiteral("폴더 이동 — ") + folder.name);
            if (!alive || !chosen)
                return;
            // Compared with the folder's own parent and not with currentId(), because the subtree
            // lookup takes time and the user may have opened another level since.
            if (*chosen == folder.parentId) {
                Toast::show(this, QStringLiteral("같은 위치입니다."));
                return;
            }
            runWrite([id = folder.id, target = *chosen] { DocFolderService::move(id, target); }, QStringLiteral("이동"),
                     QStringLiteral("이동했습니다."));
        },
        // Without the subtree the dialog could offer the folder itself; better to say so.
        [this](std::exception_ptr error) { Toast::showFailure(this, QStringLiteral("이동"), error); });
}

// ---- drawing ----

void EtcFolderManager::render()
{
    for (QWidget* part : {bar_, body_}) {
        if (part) {
            column_->removeWidget(part);
            // render() is often reached from a click on a widget inside these parts, such as a
            // path entry or a folder row. Deleting them directly would destroy the sender while
            // its handler is still running, so they are handed to retireWidget().
            retireWidget(part);
        }
    }
    bar_ = buildBar();
    column_->addWidget(bar_);
    if (loading_) {
        body_ = new QWidget;
        auto* centre = new QVBoxLayout(body_);
        centre->addWidget(new BusySpinner(AppColors::primary, 28, 3), 0, Qt::AlignCenter);
    } else if (!error_.isEmpty()) {
        auto* message = styledLabel(QStringLiteral("불러오기 실패: ") + error_, "etcError");
        message->setObjectName(QStringLiteral("etcMessage"));
        message->setAlignment(Qt::AlignCenter);
        message->setWordWrap(true);
        body_ = message;
    } else {
        body_ = buildBody();
    }
    // The stretch gives the body all the height that the bar leaves.
    column_->addWidget(body_, 1);
}

QWidget* EtcFolderManager::buildBar()
{
    auto* bar = new QFrame;
    bar->setObjectName(QStringLiteral("etcBar"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(8);
    row->addWidget(etcPathBar(path_, [this](int index) { jumpTo(index); }), 1);
    QPushButton* uploadButton =
        smallButton(QStringLiteral("＋ 업로드"), "archiveUpload", QStringLiteral("etcUploadButton"));
    connect(uploadButton, &QPushButton::clicked, this, &EtcFolderManager::upload);
    row->addWidget(uploadButton);
    QPushButton* folderButton =
        smallButton(QStringLiteral("＋ 폴더"), "etcNewFolder", QStringLiteral("newFolderButton"));
    connect(folderButton, &QPushButton::clicked, this, &EtcFolderManager::newFolder);
    row->addWidget(folderButton);
    return bar;
}

// Folders come before files, each in the order the service returned them; no sorting happens here.
QWidget* EtcFolderManager::buildBody()
{
    if (folders_.isEmpty() && files_.isEmpty()) {
        auto* empty = styledLabel(QStringLiteral("비어 있습니다. [＋ 폴더]로 폴더를 만들 수 있어요."), "etcEmpty");
        empty->setObjectName(QStringLiteral("etcMessage"));
        empty->setAlignment(Qt::AlignCenter);
        return empty;
    }
    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("etcList"));
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(16, 10, 16, 16);
    column->setSpacing(6);
    // std::as_const keeps the range loop from detaching, and so copying, the shared Qt list.
    for (const DocFolder& folder : std::as_const(folders_))
        column->addWidget(buildFolderRow(folder));
    for (const DocFile& file : std::as_const(files_))
        column->addWidget(buildFileRow(file));
    column->addStretch(1);
    auto* scroll = plainScrollArea(list);
    return scroll;
}

QWidget* EtcFolderManager::buildFolderRow(const DocFolder& folder)
{
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("etcFolderRow"));
    card->setProperty("folderId", folder.id);
    auto* line = new QHBoxLayout(card);
    line->setContentsMargins(12, 6, 8, 6);
    line->setSpacing(8);
    // Only the icon and name sit inside the clickable frame. The move and delete buttons are its
    // siblings, so pressing them does not also open the folder. The handlers hold their own copy
    // of the folder, which stays valid when folders_ is replaced.
    auto* open = new ClickableFrame([this, folder] { enter(folder); });
    open->setObjectName(QStringLiteral("folderOpen"));
    auto* openRow = new QHBoxLayout(open);
    openRow->setContentsMargins(0, 0, 0, 0);
    openRow->setSpacing(8);
    auto* icon = new QLabel;
    icon->setPixmap(svgPixmap(QStringLiteral("folder"), AppColors::primary, 22));
    openRow->addWidget(icon);
    auto* name = new ElidedLabel(folder.name);
    name->setObjectName(QStringLiteral("folderName"));
    setRole(name, "etcName");
    openRow->addWidget(name, 1);
    line->addWidget(open, 1);
    QPushButton* move = smallButton(QStringLiteral("↪ 이동"), "archiveSmall", QStringLiteral("moveButton"));
    connect(move, &QPushButton::clicked, this, [this, folder] { moveFolder(folder); });
    line->addWidget(move);
    line->addWidget(binButton([this, folder] { deleteFolder(folder); }));
    return card;
}

QWidget* EtcFolderManager::buildFileRow(const DocFile& file)
{
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("etcFileRow"));
    card->setProperty("fileId", file.id);
    auto* line = new QHBoxLayout(card);
    line->setContentsMargins(12, 6, 8, 6);
    line->setSpacing(8);
    const QString extension = lowerExtension(file);
    auto* badge = styledLabel(extension.toUpper(), "etcExtBadge");
    badge->setObjectName(QStringLiteral("extBadge"));
    badge->setAlignment(Qt::AlignCenter);
    badge->setFixedWidth(44);
    line->addWidget(badge);
    auto* name = new ElidedLabel(file.name);
    name->setObjectName(QStringLiteral("fileName"));
    setRole(name, "etcName");
    line->addWidget(name, 1);
    // Must agree with the branches in previewFile(). A format accepted here but not there would
    // show a preview button that ends in a download.
    const bool viewable = isImage(extension) || extension == QLatin1String("pdf");
    QPushButton* action =
        viewable ? smallButton(QStringLiteral("👁 미리보기"), "archiveSmall", QStringLiteral("previewButton"))
                 : smallButton(QStringLiteral("⬇ 다운로드"), "archiveSmall", QStringLiteral("downloadButton"));
    connect(action, &QPushButton::clicked, this,
            [this, file, viewable] { viewable ? previewFile(file) : downloadFile(file); });
    line->addWidget(action);
    QPushButton* move = smallButton(QStringLiteral("↪ 이동"), "archiveSmall", QStringLiteral("moveButton"));
    connect(move, &QPushButton::clicked, this, [this, file] { moveFile(file); });
    line->addWidget(move);
    line->addWidget(binButton([this, file] { deleteFile(file); }));
    return card;
}

// ---- "새 폴더" ----

NewFolderDialog::NewFolderDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("newFolderDialog"));
    setWindowTitle(QStringLiteral("새 폴더"));
    setMinimumWidth(360);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(14);
    column->addWidget(styledLabel(QStringLiteral("새 폴더"), "dialogTitle"));
    field_ = textField(QStringLiteral("폴더 이름"));
    field_->setObjectName(QStringLiteral("folderNameField"));
    field_->setProperty("outlined", true);
    connect(field_, &QLineEdit::returnPressed, this, &QDialog::accept);
    column->addWidget(field_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("취소"));
    cancel->setObjectName(QStringLiteral("cancelButton"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel);
    auto* create = new QPushButton(QStringLiteral("만들기"));
    create->setObjectName(QStringLiteral("actionButton"));
    setRole(create, "etcNewFolder");
    create->setDefault(true);
    connect(create, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(create);
    column->addLayout(buttons);
    field_->setFocus();
}

QString NewFolderDialog::text() const { return field_->text(); }

// No value means the dialog was cancelled, while accepting an empty field returns an empty string.
// Callers have to handle both.
std::optional<QString> NewFolderDialog::ask(QWidget* parent)
{
    NewFolderDialog dialog(parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.text();
}

// ---- the image dialog ----

EtcImageDialog::EtcImageDialog(QWidget* caller, const QString& url, const QString& title) : QDialog(caller)
{
    setObjectName(QStringLiteral("etcImageDialog"));
    setWindowTitle(title);
    const QSize window = caller ? caller->window()->size() : QSize(1200, 800);
    // Takes nine tenths of the caller's window less 40 pixels, and at least 320 by 240. A 1200 by
    // 800 window, also the fallback without a caller, gives 1040 by 680.
    resize(std::max(320, int(window.width() * 0.9) - 40), std::max(240, int(window.height() * 0.9) - 40));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* titleBar = new QWidget;
    titleBar->setObjectName(QStringLiteral("imageDialogTitleBar"));
    auto* titleRow = new QHBoxLayout(titleBar);
    titleRow->setContentsMargins(16, 8, 8, 8);
    auto* name = new ElidedLabel(title);
    setRole(name, "imageDialogTitle");
    titleRow->addWidget(name, 1);
    QToolButton* close = iconButton(
        kitIcon(KitIcon::close, Qt::white, 20), QStringLiteral("닫기"), [this] { reject(); }, 20);
    close->setObjectName(QStringLiteral("closeButton"));
    setRole(close, "onDarkButton");
    titleRow->addWidget(close);
    column->addWidget(titleBar);

    area_ = new QScrollArea;
    area_->setObjectName(QStringLiteral("imageDialogBody"));
    area_->setAlignment(Qt::AlignCenter);
    area_->setFrameShape(QFrame::NoFrame);
    // Wheel, drag and resize events are handled in eventFilter(), which sees them before the
    // scroll area's own processing.
    area_->viewport()->installEventFilter(this);
    // A starting size only, with 48 pixels left out for the title bar. fit() replaces it once the
    // viewport is resized.
    image_ = new UrlImage(url, QSize(width(), height() - 48), UrlImage::Fit::contain);
    // The area is not set to resize its widget, so the image keeps the size given by fit() and
    // scroll bars appear when it is larger than the viewport.
    area_->setWidget(image_);
    column->addWidget(area_, 1);
    brokenText_ = styledLabel(QStringLiteral("이미지를 불러오지 못했습니다."), "etcEmpty");
    brokenText_->setObjectName(QStringLiteral("imageBroken"));
    brokenText_->setAlignment(Qt::AlignCenter);
    brokenText_->hide();
    column->addWidget(brokenText_, 1);
    // The swap happens before settled() is passed on, so listeners already find the dialog showing
    // either the image or the message.
    connect(image_, &UrlImage::settled, this, [this] {
        if (isBroken()) {
            area_->hide();
            brokenText_->show();
        }
        emit settled();
    });
}

bool EtcImageDialog::isBroken() const { return image_->state() == UrlImage::State::broken; }

// Zoom is relative to the viewport: 1.0 fills it and is the lower limit, maxZoom the upper. The
// steps 1.25 and 0.8 are inverses, so one notch in and one out return to the same zoom unless a
// limit cuts in.
void EtcImageDialog::zoomBy(double factor)
{
    zoom_ = std::clamp(zoom_ * factor, 1.0, maxZoom);
    fit();
}

// Sizes the image widget to the viewport times the zoom: 1000 by 600 at 1.25 gives 1250 by 750.
// The 1 by 1 minimum keeps the size from reaching zero when the viewport has no extent yet.
void EtcImageDialog::fit()
{
    const QSize view = area_->viewport()->size();
    image_->setFixedSize(QSize(int(view.width() * zoom_), int(view.height() * zoom_)).expandedTo(QSize(1, 1)));
}

bool EtcImageDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != area_->viewport())
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    // Recalculates for the new viewport while keeping zoom_, so an enlarged image stays enlarged
    // in proportion.
    case QEvent::Resize: fit(); break;
    case QEvent::Wheel: {
        // Only the sign counts, so a large and a small vertical delta both zoom by one step. A
        // purely horizontal wheel movement gives 0 and leaves the zoom alone.
        const int steps = static_cast<QWheelEvent*>(event)->angleDelta().y();
        if (steps != 0)
            zoomBy(steps > 0 ? 1.25 : 0.8);
        // Consumes the event; otherwise the scroll area would scroll as well as zoom.
        return true;
    }
    case QEvent::MouseButtonPress: dragFrom_ = static_cast<QMouseEvent*>(event)->position().toPoint(); break;
    case QEvent::MouseMove: {
        const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
        // Subtracting the movement makes the picture follow the pointer: dragging 10 pixels right
        // lowers the scroll value by 10. The scroll bar limits the value to its own range.
        area_->horizontalScrollBar()->setValue(area_->horizontalScrollBar()->value() - (at.x() - dragFrom_.x()));
        area_->verticalScrollBar()->setValue(area_->verticalScrollBar()->value() - (at.y() - dragFrom_.y()));
        // Each move is measured from the previous one, so the start point has to advance; without
        // this the same distance would be applied again on every event.
        dragFrom_ = at;
        break;
    }
    default: break;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace veltaro

#include "moc_etc_folder_manager.cpp"
