/*
 * Draws a two-pane notice board and runs its loads, edits, deletions and downloads. User actions
 * and runAsync callbacks change the member state first and then call renderList() or
 * renderRight(), which retire the old widgets and build new ones from that state, so a change
 * without a redraw stays invisible. The right pane shows the open editor, else the selected
 * notice, else a placeholder. Choosing a notice starts a second request for its attachments, whose
 * result is taken only while that notice is still selected. A save and a deletion both end in a
 * fresh load(), and their follow-up work waits for listLoaded.
 */
#include "desktop/screens/archive/notice_screen.h"

#include "desktop/screens/archive/notice_editor.h"
#include "desktop/widgets/archive/file_type_icon.h"
#include "desktop/widgets/kit/kit_icons.h"
#include "platform/async/async.h"
#include "platform/files/file_names.h"
#include "platform/files/file_writes.h"
#include "platform/system/system_services.h"
#include "services/accounts/auth_service.h"
#include "services/archive/notice_service.h"
#include "theme/app_colors.h"
#include "theme/text_style.h"
#include "theme/theme_roles.h"
#include "widgets/busy_spinner.h"
#include "widgets/clickable_frame.h"
#include "widgets/confirm_dialog.h"
#include "widgets/controls.h"
#include "widgets/elided_label.h"
#include "widgets/svg_icon.h"
#include "widgets/toast.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace veltaro {

namespace {
// QFrame's own shape is turned off, which leaves the look of the line to whatever styles the
// "divider" property.
QWidget* hairline()
{
    auto* line = new QFrame;
    line->setProperty("divider", true);
    line->setFrameShape(QFrame::NoFrame);
    return line;
}

QLabel* pinIcon()
{
    auto* pin = new QLabel;
    pin->setObjectName(QStringLiteral("pinIcon"));
    pin->setPixmap(svgPixmap(QStringLiteral("push_pin"), AppColors::primary, 16));
    return pin;
}

// The body keeps its line breaks and reads with some air between lines.
QString bodyHtml(const QString& body)
{
    // Escaping has to come before the breaks go in, or the inserted break tags would be escaped as
    // well and show up as text. A "<" typed in the body becomes an entity and reads as typed,
    // while a newline becomes a real break.
    return QStringLiteral("<div style=\"line-height: 160%;\">%1</div>")
        .arg(body.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>")));
}
} // namespace

NoticeScreen::NoticeScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("page"));
    // A plain QWidget subclass does not paint a style sheet background unless this attribute is
    // set.
    setAttribute(Qt::WA_StyledBackground);
    auto* panes = new QHBoxLayout(this);
    panes->setContentsMargins(0, 0, 0, 0);
    panes->setSpacing(0);

    auto* listPane = new QFrame;
    listPane->setObjectName(QStringLiteral("noticeListPane"));
    listPane->setFixedWidth(340);
    auto* listColumn = new QVBoxLayout(listPane);
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->setSpacing(0);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(20, 16, 16, 16);
    header->setSpacing(8);
    header->addWidget(styledLabel(QStringLiteral("공지"), "archiveTitle"));
    count_ = styledLabel(QString(), "noticeCount");
    header->addWidget(count_);
    header->addStretch(1);
    newButton_ = new QPushButton(kitIcon(KitIcon::add, Qt::white, 18), QStringLiteral("새 공지"));
    newButton_->setProperty("kind", QStringLiteral("filled"));
    setRole(newButton_, "noticeButton");
    connect(newButton_, &QPushButton::clicked, this, &NoticeScreen::startCreate);
    header->addWidget(newButton_);
    listColumn->addLayout(header);
    listColumn->addWidget(hairline());
    // Holds the list body that renderList() swaps. The count and the button above it live as long
    // as the screen and are only updated.
    listHost_ = new QVBoxLayout;
    listColumn->addLayout(listHost_, 1);
    panes->addWidget(listPane);

    // Takes turns between the editor and the content built by renderRight(); the stretch of 1
    // gives it all the width that the fixed list pane leaves.
    rightHost_ = new QVBoxLayout;
    panes->addLayout(rightHost_, 1);

    // The first draws need count_, newButton_ and both hosts, so they come after the layout is
    // built. loading_ starts as true, so the list pane opens with the spinner while the right pane
    // shows its placeholder.
    renderList();
    renderRight();
    load();
}

QString NoticeScreen::fmtDate(const QDateTime& at)
{
    // The conversion comes before formatting, so a time stored as 00:05 UTC reads 09:05 on a
    // machine set to UTC+9.
    return at.toLocalTime().toString(QStringLiteral("yyyy.MM.dd HH:mm"));
}

QString NoticeScreen::fmtSize(std::optional<qint64> bytes) { return formatSizeSpaced(bytes); }

// The normal case leaves the switch and takes the secondary text colour, as would a value that
// matches no case.
QColor NoticeScreen::importanceColor(NoticeImportance importance)
{
    switch (importance) {
    case NoticeImportance::urgent: return AppColors::error;
    case NoticeImportance::important: return AppColors::noticeImportant;
    case NoticeImportance::normal: break;
    }
    return AppColors::secondaryText;
}

// The importance goes into a dynamic property so that a style rule can choose the colours. The
// fixed size policy keeps the badge as small as its text when the row around it grows.
QLabel* NoticeScreen::importanceBadge(NoticeImportance importance)
{
    auto* badge = new QLabel(noticeImportanceLabel(importance));
    badge->setObjectName(QStringLiteral("importanceBadge"));
    badge->setProperty("importance", noticeImportanceValue(importance));
    badge->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return badge;
}

bool NoticeScreen::isAdmin() const { return AuthService::hasRole(UserRole::admin); }

// ---- loading ----

void NoticeScreen::load()
{
    // Both fields are set before the redraw, which therefore shows the spinner and not an earlier
    // error. notices_ keeps its old content until the answer replaces it.
    loading_ = true;
    error_.clear();
    renderList();
    runAsync(
        this, [] { return NoticeService::listNotices(); },
        [this](QList<Notice> notices) {
            notices_ = notices;
            // selected_ is a copy, so it has to be found again by id to pick up edits made on the
            // server. The id is saved first because the reset destroys the copy it is read from. A
            // notice that is no longer listed leaves nothing selected, and the right pane falls
            // back to the placeholder.
            if (selected_) {
                const QString id = selected_->id;
                selected_.reset();
                for (const Notice& notice : std::as_const(notices_))
                    if (notice.id == id)
                        selected_ = notice;
            }
            // The state is complete before the redraws, and the signal goes out last, so a
            // listener such as the one set up in afterSave() already sees the new list and
            // selection.
            loading_ = false;
            renderList();
            renderRight();
            emit listLoaded();
        },
        [this](std::exception_ptr error) {
            // A failed load touches neither notices_ nor selected_, and the right pane is left as
            // it is; only the list pane turns into the error with its retry button. The signal
            // goes out here too, which releases the single-shot listeners.
            error_ = errorText(error);
            loading_ = false;
            renderList();
            emit listLoaded();
        });
}

// Drops the previous notice's attachments and ticks and draws at once with the loading flag set,
// so the preview appears before its attachments do. When a row was clicked, `notice` refers to the
// copy held by that row; renderList() retires the row with deleteLater(), which keeps the
// reference valid until control is back in the event loop.
void NoticeScreen::select(const Notice& notice)
{
    closeEditor();
    selected_ = notice;
    attachments_.clear();
    ticked_.clear();
    attachmentsLoading_ = true;
    renderList();
    renderRight();
    loadAttachments(notice.id);
}

void NoticeScreen::loadAttachments(const QString& noticeId)
{
    runAsync(
        this, [noticeId] { return NoticeService::listAttachments(noticeId); },
        [this, noticeId](QList<NoticeAttachment> attachments) {
            // If notice A and then B are clicked and the answer for A comes last, its id no longer
            // matches and the list of B stays in place.
            if (!selected_ || selected_->id != noticeId)
                return; // the selection moved on meanwhile
            attachments_ = attachments;
            attachmentsLoading_ = false;
            renderRight();
        },
        [this](std::exception_ptr) {
            attachmentsLoading_ = false;
            renderRight();
        });
}

// ticked_ can hold ids that have left the list, because the reload after a save replaces
// attachments_ but not the ticks. Walking the list filters them out: ticks on a and c with only a
// and b listed give just a.
QList<NoticeAttachment> NoticeScreen::tickedAttachments() const
{
    QList<NoticeAttachment> ticked;
    for (const NoticeAttachment& attachment : attachments_)
        if (ticked_.contains(attachment.id))
            ticked << attachment;
    return ticked;
}

void NoticeScreen::setTicked(const QString& attachmentId, bool ticked)
{
    if (ticked)
        ticked_.insert(attachmentId);
    else
        ticked_.remove(attachmentId);
    // The selection count, the download button and the row's look all derive from ticked_, so the
    // pane is rebuilt. This runs inside the toggled signal of a checkbox in the old pane, which
    // survives the call because renderRight() deletes it later and not at once.
    renderRight();
}

// ---- editor ----

void NoticeScreen::startCreate()
{
    // The button is hidden from other users, but only as of the last draw, so the role is asked
    // again here.
    if (!isAdmin())
        return;
    closeEditor();
    // The callback keeps its own copy of this number, by which afterSave() tells this form from
    // one opened later.
    const int serial = ++editorSerial_;
    editor_ = new NoticeEditor(
        this, std::nullopt, [this, serial](const QString& id, bool) { afterSave(id, serial); },
        [this] { cancelEdit(); });
    // The list is redrawn as well because its rows lose their highlight while a form is open.
    renderList();
    renderRight();
}

void NoticeScreen::startEdit(const Notice& notice)
{
    if (!isAdmin())
        return;
    // One form is open at a time: an earlier one is closed before its pointer is overwritten,
    // otherwise it would stay visible in the right pane with nothing referring to it.
    closeEditor();
    const int serial = ++editorSerial_;
    editor_ = new NoticeEditor(
        this, notice, [this, serial](const QString& id, bool) { afterSave(id, serial); }, [this] { cancelEdit(); });
    renderList();
    renderRight();
}

// Opening a form leaves selected_ alone, so these redraws bring back the preview and the
// highlighted row from before.
void NoticeScreen::cancelEdit()
{
    closeEditor();
    renderList();
    renderRight();
}

void NoticeScreen::closeEditor()
{
    // The call can come from the form's own cancel or save callback, whose code is still running,
    // so the form is deleted later and only hidden now. Clearing the pointer makes the very next
    // draw treat the form as gone.
    if (editor_) {
        editor_->hide();
        editor_->deleteLater();
    }
    editor_ = nullptr;
}

// Suppose form 1 is still saving when the user opens form 2. editorSerial_ is then 2 while the
// callback brings 1, so form 2 stays open. If form 1 was closed and no other was opened, the
// numbers match and closeEditor() finds nothing to close.
void NoticeScreen::afterSave(const QString& noticeId, int editorSerial)
{
    // A form opened after the one that saved keeps its input.
    if (editorSerial == editorSerial_)
        closeEditor();
    renderRight();
    // load() renews the notices but not the attachments, so a save that added or removed files of
    // the selected notice needs this second request. The connection is made before load() so that
    // it is in place when the signal comes, and it is single-shot so that later loads do not
    // repeat the request.
    connect(
        this, &NoticeScreen::listLoaded, this,
        [this, noticeId] {
            if (selected_ && selected_->id == noticeId)
                loadAttachments(noticeId);
        },
        Qt::SingleShotConnection);
    load();
}

// ---- deleting and downloading ----

void NoticeScreen::deleteNotice(const Notice& notice)
{
    const QString message = QStringLiteral("\"%1\" 공지를 삭제할까요?").arg(notice.title);
    if (!ConfirmDialog::ask(this, QStringLiteral("공지 삭제"), message))
        return;
    runAsync(
        this, [id = notice.id] { NoticeService::softDelete(id); },
        [this, id = notice.id] {
            // Another notice may have been chosen while the deletion ran; that selection and its
            // ticks must survive, so only the deleted notice is cleared.
            if (selected_ && selected_->id == id) {
                selected_.reset();
                attachments_.clear();
                ticked_.clear();
            }
            // The message waits until the reload has ended, so it appears over the redrawn list.
            // Being single-shot, it is not repeated by later loads.
            connect(
                this, &NoticeScreen::listLoaded, this, [this] { Toast::show(this, QStringLiteral("삭제했습니다.")); },
                Qt::SingleShotConnection);
            load();
        },
        [this](std::exception_ptr error) { Toast::show(this, errorText(error)); });
}

void NoticeScreen::download(const NoticeAttachment& attachment)
{
    // Shared by both steps below, so a failed fetch and a failed write give the same kind of
    // message.
    const auto failed = [this](std::exception_ptr error) {
        Toast::show(this, QStringLiteral("다운로드 실패: ") + errorText(error));
    };
    runAsync(
        this, [attachment] { return NoticeService::downloadBytes(attachment); },
        [this, attachment, failed](QByteArray bytes) {
            // The bytes are fetched before the user is asked for a place, so a failed or empty
            // download ends here without a dialog.
            if (bytes.isEmpty()) {
                Toast::show(this, QStringLiteral("파일 내용이 비어 있습니다: ") + attachment.fileName);
                return;
            }
            // Only the name suggested in the dialog is cleaned; the messages show the attachment's
            // name as it is stored.
            const QString suggested = cleanFileName(attachment.fileName);
            const QString path =
                SystemServices::instance().saveFile(this, QStringLiteral("저장 위치 선택"), suggested, {});
            // An empty path means that no place was chosen, and the fetched bytes are dropped
            // without a message.
            if (path.isEmpty())
                return;
            runAsync(
                this, [path, bytes] { writeFileReplacing(path, bytes); },
                [this, name = attachment.fileName] { Toast::show(this, QStringLiteral("저장 완료: ") + name); },
                failed);
        },
        failed);
}

void NoticeScreen::downloadSelected()
{
    // Taken as a copy before the dialog opens, so ticks changed later do not alter the download
    // that is running.
    const QList<NoticeAttachment> ticked = tickedAttachments();
    // The button is disabled without ticks, but the method is public and can be called directly.
    if (ticked.isEmpty()) {
        Toast::show(this, QStringLiteral("다운로드할 파일을 선택하세요."));
        return;
    }
    const QString folder = SystemServices::instance().chooseFolder(this, QStringLiteral("저장 폴더 선택"));
    if (folder.isEmpty())
        return;
    runAsync(
        this, [folder, ticked] { return NoticeService::downloadToFolder(folder, ticked); },
        [this, folder](FolderDownload result) { Toast::show(this, result.summary(folder)); },
        [this](std::exception_ptr error) { Toast::show(this, QStringLiteral("다운로드 실패: ") + errorText(error)); });
}

// ---- drawing ----

void NoticeScreen::renderList()
{
    count_->setText(loading_ ? QString() : QString::number(notices_.size()));
    newButton_->setVisible(isAdmin());
    // The redraw can be started by a click on a row or on the retry button inside the old body, so
    // that body must outlive the current handler; hence deleteLater().
    if (listBody_)
        listBody_->deleteLater();
    listBody_ = buildListBody();
    listHost_->addWidget(listBody_);
    listBody_->show();
}

// The order of the checks matters. After a failed first load notices_ is empty too, and testing
// that before error_ would claim that there are no notices instead of showing the error.
QWidget* NoticeScreen::buildListBody()
{
    if (loading_) {
        auto* host = new QWidget;
        (new QVBoxLayout(host))->addWidget(new BusySpinner(AppColors::primary, 28, 3.0), 0, Qt::AlignCenter);
        return host;
    }
    if (!error_.isEmpty()) {
        auto* host = new QWidget;
        auto* column = new QVBoxLayout(host);
        column->addStretch(1);
        auto* text = new QLabel(QStringLiteral("불러오기 실패\n") + error_);
        text->setObjectName(QStringLiteral("noticeLoadError"));
        text->setAlignment(Qt::AlignCenter);
        text->setWordWrap(true);
        column->addWidget(text);
        auto* retry = new QPushButton(QStringLiteral("다시 시도"));
        retry->setProperty("kind", QStringLiteral("filled"));
        setRole(retry, "noticeRetry");
        connect(retry, &QPushButton::clicked, this, [this] { load(); });
        column->addWidget(retry, 0, Qt::AlignCenter);
        column->addStretch(1);
        return host;
    }
    if (notices_.isEmpty()) {
        auto* empty = styledLabel(QStringLiteral("등록된 공지가 없습니다."), "kitEmpty");
        empty->setAlignment(Qt::AlignCenter);
        return empty;
    }
    auto* rows = new QWidget;
    rows->setObjectName(QStringLiteral("noticeRows"));
    auto* column = new QVBoxLayout(rows);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (const Notice& notice : std::as_const(notices_)) {
        column->addWidget(buildNoticeRow(notice));
        column->addWidget(hairline());
    }
    // The stretch at the end keeps a short list at the top of the pane instead of spreading its
    // rows over the height.
    column->addStretch(1);
    return plainScrollArea(rows);
}

QWidget* NoticeScreen::buildNoticeRow(const Notice& notice)
{
    // The closure holds its own copy of the notice, because a load can replace notices_ while the
    // row still exists.
    auto* row = new ClickableFrame([this, notice] { select(notice); });
    row->setObjectName(QStringLiteral("noticeRow"));
    row->setCursor(Qt::PointingHandCursor);
    // While a form fills the right pane no row is highlighted, although selected_ is kept for the
    // return from the form.
    const bool marked = !editor_ && selected_ && selected_->id == notice.id;
    row->setProperty("selected", marked);
    auto* column = new QVBoxLayout(row);
    column->setContentsMargins(20, 12, 20, 12);
    column->setSpacing(6);
    auto* badges = new QHBoxLayout;
    badges->setSpacing(6);
    badges->addWidget(importanceBadge(notice.importance));
    if (notice.isPinned)
        badges->addWidget(pinIcon());
    badges->addStretch(1);
    column->addLayout(badges);
    auto* title = new ElidedLabel(notice.title);
    title->setObjectName(QStringLiteral("noticeRowTitle"));
    setRole(title, "kitRowTitle");
    column->addWidget(title);
    column->addWidget(styledLabel(fmtDate(notice.createdAt), textStyleRole(TextStyle::bodySmall)));
    return row;
}

void NoticeScreen::renderRight()
{
    // The old content may hold the button or checkbox whose signal led here, so it is hidden now
    // and deleted later. The pointer is cleared separately because the editor branch returns
    // without creating new content.
    if (rightContent_) {
        rightContent_->hide();
        rightContent_->deleteLater();
    }
    rightContent_ = nullptr;
    if (editor_) {
        // Unlike the preview, the editor is not rebuilt, so a load that ends during editing does
        // not cost the user any input. It joins the layout at the first draw after it was opened;
        // later draws find its index and only show it.
        if (rightHost_->indexOf(editor_) < 0)
            rightHost_->addWidget(editor_);
        editor_->show();
        return;
    }
    if (!selected_) {
        auto* placeholder = styledLabel(QStringLiteral("왼쪽에서 공지를 선택하세요."), "noticePlaceholder");
        placeholder->setObjectName(QStringLiteral("noticePlaceholder"));
        placeholder->setAlignment(Qt::AlignCenter);
        rightContent_ = placeholder;
    } else {
        rightContent_ = plainScrollArea(buildPreview(*selected_));
    }
    rightHost_->addWidget(rightContent_);
    rightContent_->show();
}

// Takes the notice as an argument but its attachments from the members, so it gives a matching
// page only for the notice in selected_.
QWidget* NoticeScreen::buildPreview(const Notice& notice)
{
    auto* preview = new QWidget;
    preview->setObjectName(QStringLiteral("noticePreview"));
    auto* column = new QVBoxLayout(preview);
    column->setContentsMargins(32, 32, 32, 32);
    column->setSpacing(12);

    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    top->addWidget(importanceBadge(notice.importance));
    if (notice.isPinned)
        top->addWidget(pinIcon());
    top->addStretch(1);
    // The role is checked at each build. The closures below carry a copy of the notice as drawn,
    // so they stay usable when selected_ changes.
    if (isAdmin()) {
        auto* edit = new QPushButton(kitIcon(KitIcon::edit, AppColors::primary, 16), QStringLiteral("수정"));
        setRole(edit, "noticeAction");
        connect(edit, &QPushButton::clicked, this, [this, notice] { startEdit(notice); });
        top->addWidget(edit);
        auto* remove = new QPushButton(kitIcon(KitIcon::bin, AppColors::error, 16), QStringLiteral("삭제"));
        remove->setProperty("kind", QStringLiteral("danger"));
        setRole(remove, "noticeAction");
        connect(remove, &QPushButton::clicked, this, [this, notice] { deleteNotice(notice); });
        top->addWidget(remove);
    }
    column->addLayout(top);

    auto* title = new QLabel(notice.title);
    title->setObjectName(QStringLiteral("noticeTitle"));
    title->setWordWrap(true);
    setRole(title, "noticeTitle");
    column->addWidget(title);
    auto* byline = styledLabel(notice.createdByName.value_or(QStringLiteral("—")) + QStringLiteral(" · ")
                                   + fmtDate(notice.createdAt),
                               "noticeByline");
    byline->setObjectName(QStringLiteral("noticeByline"));
    column->addWidget(byline);
    column->addWidget(hairline());

    auto* body = new QLabel;
    body->setObjectName(QStringLiteral("noticeBody"));
    body->setWordWrap(true);
    body->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Lets a style rule set the placeholder text apart from a real body.
    body->setProperty("empty", notice.body.isEmpty());
    setRole(body, "noticeBody");
    if (notice.body.isEmpty()) {
        body->setText(QStringLiteral("(내용 없음)"));
    } else {
        // The format is named because bodyHtml() returns markup; the placeholder above is plain
        // text and needs none.
        body->setTextFormat(Qt::RichText);
        body->setText(bodyHtml(notice.body));
    }
    column->addWidget(body);
    column->addSpacing(12);
    column->addWidget(buildAttachmentSection());
    column->addStretch(1);
    return preview;
}

// Has three outcomes: a loading line, an empty widget without a heading when there are no
// attachments, or the heading with its button and one row per attachment.
QWidget* NoticeScreen::buildAttachmentSection()
{
    auto* section = new QWidget;
    section->setObjectName(QStringLiteral("noticeAttachments"));
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    if (attachmentsLoading_) {
        column->addWidget(styledLabel(QStringLiteral("첨부 불러오는 중..."), textStyleRole(TextStyle::bodySmall)));
        return section;
    }
    if (attachments_.isEmpty())
        return section;
    // Counted through tickedAttachments() and not from ticked_, so ids that are no longer listed
    // neither raise the number nor enable the button.
    const int tickedCount = int(tickedAttachments().size());
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(
        styledLabel(QStringLiteral("첨부 파일 (%1)").arg(attachments_.size()), "noticeAttachmentHeading"));
    header->addStretch(1);
    if (tickedCount > 0)
        header->addWidget(styledLabel(QStringLiteral("%1개 선택").arg(tickedCount), "noticeTickedCount"));
    auto* downloadTicked = new QPushButton(kitIcon(KitIcon::download, Qt::white, 16), QStringLiteral("선택 다운로드"));
    downloadTicked->setObjectName(QStringLiteral("downloadSelectedButton"));
    downloadTicked->setProperty("kind", QStringLiteral("filled"));
    setRole(downloadTicked, "noticeSmallFilled");
    downloadTicked->setEnabled(tickedCount > 0);
    connect(downloadTicked, &QPushButton::clicked, this, &NoticeScreen::downloadSelected);
    header->addWidget(downloadTicked);
    column->addLayout(header);
    for (const NoticeAttachment& attachment : std::as_const(attachments_))
        column->addWidget(buildAttachmentRow(attachment));
    return section;
}

QWidget* NoticeScreen::buildAttachmentRow(const NoticeAttachment& attachment)
{
    const bool ticked = ticked_.contains(attachment.id);
    auto* row = new QFrame;
    row->setObjectName(QStringLiteral("noticeAttachmentRow"));
    row->setProperty("ticked", ticked);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(10, 6, 6, 6);
    line->setSpacing(8);
    auto* tick = new QCheckBox;
    // Set before the signal is connected. The other way round, drawing a ticked row would call
    // setTicked(), which redraws the pane and builds the row again.
    tick->setChecked(ticked);
    connect(tick, &QCheckBox::toggled, this, [this, id = attachment.id](bool on) { setTicked(id, on); });
    line->addWidget(tick);
    auto* icon = new QLabel;
    icon->setPixmap(fileKindPixmap(fileKindOf(attachment.fileName), 20));
    line->addWidget(icon);
    auto* name = new ElidedLabel(attachment.fileName);
    name->setObjectName(QStringLiteral("attachmentName"));
    line->addWidget(name, 1);
    // The label depends on whether a size is known, not on its value, so a known size of 0 is
    // shown too.
    if (attachment.sizeBytes)
        line->addWidget(styledLabel(fmtSize(attachment.sizeBytes), textStyleRole(TextStyle::bodySmall)));
    // Downloads this one file through the save dialog, whether or not its row is ticked.
    line->addWidget(iconButton(
        kitIcon(KitIcon::download, AppColors::secondaryText, 18), QStringLiteral("다운로드"),
        [this, attachment] { download(attachment); }, 18));
    return row;
}

} // namespace veltaro

#include "moc_notice_screen.cpp"
