/*
 * Lets the user walk down a folder tree one level at a time and returns the level they stand on as
 * the destination. The position is kept in path_ alone: enter() appends to it, jumpTo() cuts it
 * back, and both then reload. A reload draws a waiting state, lists the subfolders through
 * runAsync(), leaves out the excluded ones and draws again. A serial number ties each answer to
 * its request, so a late answer for a folder already left is dropped. Drawing replaces the path
 * bar and the list whole, while the header and buttons stay.
 */
#include "desktop/screens/archive/move_target_dialog.h"

#include "desktop/screens/archive/etc_folder_manager.h"
#include "desktop/widgets/kit/form_dialog.h"
#include "platform/async/async.h"
#include "services/archive/doc_folder_service.h"
#include "theme/app_colors.h"
#include "theme/theme_roles.h"
#include "widgets/busy_spinner.h"
#include "widgets/clickable_frame.h"
#include "widgets/controls.h"
#include "widgets/elided_label.h"
#include "widgets/retire_widget.h"
#include "widgets/svg_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace veltaro {

namespace {
QFrame* divider()
{
    auto* line = new QFrame;
    line->setProperty("divider", true);
    return line;
}
} // namespace

MoveTargetDialog::MoveTargetDialog(QString siteId, QString docType, QSet<QString> excluded, const QString& title,
                                   QWidget* parent)
    : FormDialog(parent), siteId_(std::move(siteId)), docType_(std::move(docType)), excluded_(std::move(excluded))
{
    setObjectName(QStringLiteral("moveTargetDialog"));
    setWindowTitle(title);
    setFixedSize(460, 520);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("moveDialogHeader"));
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(18, 14, 18, 14);
    auto* heading = new ElidedLabel(title);
    heading->setObjectName(QStringLiteral("moveDialogTitle"));
    setRole(heading, "moveDialogTitle");
    headerRow->addWidget(heading);
    column->addWidget(header);

    auto* pathRow = new QWidget;
    pathHost_ = new QVBoxLayout(pathRow);
    pathHost_->setContentsMargins(16, 8, 16, 8);
    column->addWidget(pathRow);
    column->addWidget(divider());

    auto* listArea = new QWidget;
    listHost_ = new QVBoxLayout(listArea);
    listHost_->setContentsMargins(0, 0, 0, 0);
    // The stretch gives the list all the height left in the fixed-size dialog, which keeps the
    // buttons at the bottom however few folders there are.
    column->addWidget(listArea, 1);
    column->addWidget(divider());

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(16, 10, 16, 12);
    auto* cancel = new QPushButton(QStringLiteral("취소"));
    cancel->setObjectName(QStringLiteral("cancelButton"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    // Created without text, because render() names it after the current destination.
    moveButton_ = new QPushButton;
    moveButton_->setObjectName(QStringLiteral("moveButton"));
    setRole(moveButton_, "etcNewFolder");
    connect(moveButton_, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(moveButton_);
    column->addLayout(buttons);
    // Has to come last: reload() renders at once, and render() writes into pathHost_, listHost_
    // and moveButton_.
    reload();
}

std::optional<std::optional<QString>> MoveTargetDialog::choose(QWidget* parent, const QString& siteId,
                                                               const QString& docType, const QSet<QString>& excluded,
                                                               const QString& title)
{
    MoveTargetDialog dialog(siteId, docType, excluded, title, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // The id is wrapped, not flattened: at the top level the outer optional holds an empty inner
    // one, which keeps that choice apart from a cancel.
    return dialog.currentId();
}

std::optional<QString> MoveTargetDialog::currentId() const
{
    return path_.isEmpty() ? std::nullopt : std::optional(path_.last().id);
}

void MoveTargetDialog::enter(const DocFolder& folder)
{
    // Checked here as well as in reload(), since enter() is public. The path grows only through
    // this method, so refusing a folder also keeps everything below it out of reach.
    if (excluded_.contains(folder.id))
        return;
    path_.append(folder);
    reload();
}

void MoveTargetDialog::jumpTo(int index)
{
    // With a path of three folders, -1, 0 and 1 are accepted, and 0 keeps just the first folder.
    // Index 2 is the current folder and is ignored, so tapping it starts no reload.
    if (index != -1 && (index < 0 || index >= path_.size() - 1))
        return;
    path_ = index < 0 ? QList<DocFolder>{} : path_.first(index + 1);
    reload();
}

void MoveTargetDialog::reload()
{
    // offered_ still holds the previous level's folders here; the flag makes render() draw the
    // spinner in their place.
    loading_ = true;
    render();
    const int serial = ++serial_;
    runAsync(
        this,
        [parent = currentId(), site = siteId_, excluded = excluded_] {
            QList<DocFolder> offered;
            for (const DocFolder& folder : DocFolderService::listByParent(parent, site))
                if (!excluded.contains(folder.id))
                    offered << folder;
            return offered;
        },
        [this, serial](QList<DocFolder> offered) {
            // If request 1 is still running when the user enters a folder, that starts request 2,
            // and answer 1 is then discarded without a redraw or a signal.
            if (serial != serial_)
                return;
            offered_ = offered;
            loading_ = false;
            render();
            emit reloaded();
        },
        // The list stays empty; where the dialog stands can still be chosen.
        [this, serial](std::exception_ptr) {
            if (serial != serial_)
                return;
            // Without this, the previous level's folders would be drawn as if they lay in this
            // one.
            offered_.clear();
            loading_ = false;
            render();
            emit reloaded();
        });
}

void MoveTargetDialog::render()
{
    // Both are null on the first call. Later calls can come from a click on an entry or on the
    // path bar, so a plain delete here could destroy the widget whose click is still being
    // handled.
    for (QWidget* part : {pathBar_, list_}) {
        if (part)
            retireWidget(part);
    }
    pathBar_ = etcPathBar(path_, [this](int index) { jumpTo(index); });
    pathHost_->addWidget(pathBar_);
    if (loading_) {
        list_ = new QWidget;
        auto* centre = new QVBoxLayout(list_);
        centre->addWidget(new BusySpinner(AppColors::primary, 28, 3), 0, Qt::AlignCenter);
    } else if (offered_.isEmpty()) {
        auto* none = styledLabel(QStringLiteral("하위 폴더가 없습니다."), "etcEmpty");
        none->setObjectName(QStringLiteral("moveEmpty"));
        none->setAlignment(Qt::AlignCenter);
        list_ = none;
    } else {
        auto* entries = new QWidget;
        auto* rows = new QVBoxLayout(entries);
        rows->setContentsMargins(8, 6, 8, 6);
        rows->setSpacing(2);
        for (const DocFolder& folder : std::as_const(offered_))
            rows->addWidget(buildEntry(folder));
        rows->addStretch(1);
        auto* scroll = plainScrollArea(entries);
        list_ = scroll;
    }
    listHost_->addWidget(list_);
    const QString target = path_.isEmpty() ? QStringLiteral("기타") : path_.last().name;
    // Set in every state, and the button is not disabled while loading: the destination depends on
    // the path, not on the list being there.
    moveButton_->setText(QStringLiteral("'") + target + QStringLiteral("'로 이동"));
}

QWidget* MoveTargetDialog::buildEntry(const DocFolder& folder)
{
    // The folder is captured by value because offered_ is replaced by later reloads while the
    // entry may still exist.
    auto* entry = new ClickableFrame([this, folder] { enter(folder); });
    entry->setObjectName(QStringLiteral("moveEntry"));
    entry->setProperty("folderId", folder.id);
    auto* row = new QHBoxLayout(entry);
    row->setContentsMargins(10, 8, 10, 8);
    row->setSpacing(10);
    auto* icon = new QLabel;
    icon->setPixmap(svgPixmap(QStringLiteral("folder"), AppColors::primary, 22));
    row->addWidget(icon);
    auto* name = new ElidedLabel(folder.name);
    setRole(name, "bodyMedium");
    row->addWidget(name, 1);
    auto* chevron = new QLabel;
    chevron->setPixmap(svgPixmap(QStringLiteral("chevron_right"), AppColors::hint, 18));
    row->addWidget(chevron);
    return entry;
}

} // namespace veltaro

#include "moc_move_target_dialog.cpp"
