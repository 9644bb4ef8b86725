/*
 * Edits one notice with its attachments and saves both in one background run. The attachment rows
 * are drawn from three members: existing_ holds the stored files, removal_ the ids marked for
 * deletion, and newFiles_ the picked files not yet uploaded. submit() copies the form into a work
 * item, writes the notice first because uploads need its id, then deletes and uploads. Each
 * finished step is posted back and taken off the pending lists, so another submit after a failure
 * repeats only what is left. The form guard is given the save and cancel paths and is told how a
 * save ended.
 */
#include "desktop/screens/archive/notice_editor.h"

#include "desktop/screens/archive/archive_field_label.h"
#include "desktop/widgets/archive/file_type_icon.h"
#include "desktop/widgets/kit/form_guard.h"
#include "platform/async/async.h"
#include "platform/system/system_services.h"
#include "services/archive/notice_service.h"
#include "theme/app_colors.h"
#include "theme/text_style.h"
#include "theme/theme_roles.h"
#include "widgets/busy_spinner.h"
#include "widgets/controls.h"
#include "widgets/elided_label.h"
#include "widgets/svg_icon.h"
#include "widgets/toast.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTextBlock>
#include <QToolButton>
#include <QVBoxLayout>

namespace veltaro {

namespace {
// One attachment of the form: icon, name, size, the "새 파일" chip and its button.
QWidget* attachmentFormRow(const QString& fileName, std::optional<qint64> size, bool isNew, bool removed, bool enabled,
                           std::function<void()> onButton)
{
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("noticeFormAttachment"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 2, 0, 2);
    line->setSpacing(8);
    auto* icon = new QLabel;
    icon->setPixmap(fileKindPixmap(fileKindOf(fileName), 20));
    line->addWidget(icon);
    auto* name = new ElidedLabel(fileName);
    name->setObjectName(QStringLiteral("attachmentName"));
    QFont font = name->font();
    // A file marked for removal stays in the list, struck out, so that the mark can be undone
    // until the form is saved.
    font.setStrikeOut(removed);
    name->setFont(font);
    if (removed)
        setRole(name, "noticeRemovedFile");
    line->addWidget(name, 1);
    // A missing size leaves the label out instead of showing a zero.
    if (size)
        line->addWidget(styledLabel(formatSizeSpaced(size), textStyleRole(TextStyle::bodySmall)));
    if (isNew)
        line->addWidget(styledLabel(QStringLiteral("새 파일"), "noticeNewChip"));
    // One button serves both directions, so the callback for a stored file has to toggle the mark
    // and not just set it.
    QToolButton* button =
        iconButton(svgIcon(removed ? QStringLiteral("undo") : QStringLiteral("close"), AppColors::secondaryText, 18),
                   removed ? QStringLiteral("되돌리기") : QStringLiteral("제거"), std::move(onButton), 18);
    button->setEnabled(enabled);
    line->addWidget(button);
    return row;
}

// Rounds to the nearest percent: 1 of 3 gives 33 and 2 of 3 gives 67. A total of zero gives 0
// instead of dividing by it.
int gaugePercent(int done, int total) { return total > 0 ? qRound(done * 100.0 / total) : 0; }
} // namespace

// The list is built on the first call and then shared. The hint under the attach button describes
// the supported kinds in its own text, so a change here does not reach it.
const QStringList& NoticeEditor::pickableExtensions()
{
    static const QStringList extensions = {"xlsx", "xls",  "xlsm", "csv",  "pdf", "dwg",  "dxf", "jpg",
                                           "jpeg", "png",  "gif",  "webp", "hwp", "hwpx", "doc", "docx",
                                           "ppt",  "pptx", "txt",  "zip",  "rar", "7z",   "alz", "egg"};
    return extensions;
}

NoticeEditor::NoticeEditor(QWidget* board, const std::optional<Notice>& editing, OnSaved onSaved,
                           std::function<void()> onCancel, QWidget* parent)
    : QWidget(parent), board_(board), onSaved_(std::move(onSaved)), onCancel_(std::move(onCancel))
{
    setObjectName(QStringLiteral("noticeEditor"));
    build();
    guard_ = new FormGuard(
        this, [this] { submit(); },
        [this] {
            if (onCancel_)
                onCancel_();
        });
    // Picked files and removal marks are not held in input fields, so they are handed to the guard
    // separately. The marks are sorted because a QSet has no fixed order, and equal sets could
    // otherwise yield different lists.
    guard_->setExtraState([this] {
        QStringList marks = QStringList(removal_.cbegin(), removal_.cend());
        marks.sort();
        return newFileNames() + marks;
    });
    if (!editing)
        return;
    // Says how the form was opened and is not changed by saving. editingId_ cannot tell this,
    // since a new notice receives its id in the middle of its first save.
    openedAsNew_ = false;
    editingId_ = editing->id;
    title_->setText(editing->title);
    body_->setPlainText(editing->body);
    // Works because build() fills the combo box in the order of noticeImportances(), so both share
    // the same index. A value not in that list gives -1, which selects nothing.
    importance_->setCurrentIndex(int(noticeImportances().indexOf(editing->importance)));
    pinned_->setChecked(editing->isPinned);
    // build() has already drawn the heading for a new notice, before editingId_ was set.
    renderHeading();
    loadingAttachments_ = true;
    runAsync(
        this, [id = editing->id] { return NoticeService::listAttachments(id); },
        [this](QList<NoticeAttachment> attachments) {
            loadingAttachments_ = false;
            existing_ = attachments;
            renderAttachments();
        },
        // The form then lists none of them, so none can be marked for removal.
        [this](std::exception_ptr) { loadingAttachments_ = false; });
}

void NoticeEditor::build()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("noticeEditorContent"));
    scroll->setWidget(content);
    auto* form = new QVBoxLayout(content);
    form->setContentsMargins(32, 32, 32, 32);
    form->setSpacing(0);

    heading_ = styledLabel(QString(), "noticeEditorHeading");
    form->addWidget(heading_);
    form->addSpacing(20);

    form->addWidget(archiveFieldLabel(QStringLiteral("제목")));
    title_ = new QLineEdit;
    title_->setPlaceholderText(QStringLiteral("제목 입력"));
    setRole(title_, "noticeField");
    form->addWidget(title_);
    form->addSpacing(16);

    auto* settings = new QHBoxLayout;
    auto* importanceColumn = new QVBoxLayout;
    importanceColumn->setSpacing(0);
    importanceColumn->addWidget(archiveFieldLabel(QStringLiteral("중요도")));
    importance_ = new QComboBox;
    // The label is what the user sees and the value is stored as item data. submit() reads the
    // data, so the wording of a label can change without affecting what is saved.
    for (NoticeImportance importance : noticeImportances())
        importance_->addItem(noticeImportanceLabel(importance), noticeImportanceValue(importance));
    setRole(importance_, "noticeField");
    importance_->setMinimumWidth(160);
    importanceColumn->addWidget(importance_);
    settings->addLayout(importanceColumn);
    settings->addSpacing(24);
    pinned_ = new QCheckBox(QStringLiteral("상단 고정 📌"));
    settings->addWidget(pinned_, 0, Qt::AlignBottom);
    settings->addStretch(1);
    form->addLayout(settings);
    form->addSpacing(16);

    form->addWidget(archiveFieldLabel(QStringLiteral("본문")));
    body_ = new QPlainTextEdit;
    limitTypedText(body_);
    body_->setPlaceholderText(QStringLiteral("내용 입력"));
    setRole(body_, "noticeField");
    connect(body_, &QPlainTextEdit::textChanged, this, &NoticeEditor::fitBodyHeight);
    form->addWidget(body_);
    // An empty body has sent no textChanged yet, so the starting height is set by hand.
    fitBodyHeight();
    form->addSpacing(16);

    form->addWidget(archiveFieldLabel(QStringLiteral("첨부 파일")));
    auto* rows = new QWidget;
    attachmentRows_ = new QVBoxLayout(rows);
    attachmentRows_->setContentsMargins(0, 0, 0, 0);
    attachmentRows_->setSpacing(4);
    form->addWidget(rows);
    form->addSpacing(8);

    pick_ = new QPushButton(svgIcon(QStringLiteral("attach"), AppColors::primary, 18), QStringLiteral("파일 첨부"));
    pick_->setProperty("kind", QStringLiteral("outlined"));
    setRole(pick_, "noticeButton");
    connect(pick_, &QPushButton::clicked, this, &NoticeEditor::pickFiles);
    form->addWidget(pick_, 0, Qt::AlignLeft);
    form->addWidget(styledLabel(QStringLiteral("엑셀·CSV·PDF·캐드(dwg/dxf)·이미지·한글(hwp)·워드·PPT·압축(zip) 지원"),
                                "noticeEditorHint"));
    form->addSpacing(24);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    cancel_ = new QPushButton(QStringLiteral("취소"));
    cancel_->setProperty("kind", QStringLiteral("outlined"));
    setRole(cancel_, "noticeCancel");
    // Leaving is requested from the guard instead of calling onCancel_ directly, so the guard
    // comes between the click and the loss of typed content.
    connect(cancel_, &QPushButton::clicked, this, [this] {
        if (!saving_)
            guard_->requestLeave({});
    });
    buttons->addWidget(cancel_);
    submit_ = new QPushButton;
    submit_->setProperty("kind", QStringLiteral("filled"));
    // While saving it stays blue behind its white spinner.
    setRole(submit_, "noticeSubmit");
    // The text is emptied during a save, and without a minimum width the button could shrink
    // around the spinner.
    submit_->setMinimumWidth(96);
    connect(submit_, &QPushButton::clicked, this, &NoticeEditor::submit);
    pressOnSaveKey(this, submit_);
    // The spinner lies in a layout inside the button and takes the place of the text, which
    // renderHeading() clears while saving.
    auto* submitLayout = new QHBoxLayout(submit_);
    submitLayout->setContentsMargins(0, 0, 0, 0);
    spinner_ = new BusySpinner(Qt::white, 18, 2.0);
    submitLayout->addWidget(spinner_, 0, Qt::AlignCenter);
    buttons->addWidget(submit_);

    gauge_ = new QWidget;
    auto* gaugeLine = new QHBoxLayout(gauge_);
    gaugeLine->setContentsMargins(8, 0, 0, 0);
    gaugeLine->setSpacing(8);
    gaugeBar_ = new QProgressBar;
    gaugeBar_->setTextVisible(false);
    gaugeBar_->setFixedHeight(10);
    // Counts in thousandths, so the bar moves in finer steps than the whole percentages shown
    // beside it.
    gaugeBar_->setRange(0, 1000);
    setRole(gaugeBar_, "noticeGauge");
    gaugeLine->addWidget(gaugeBar_, 1);
    gaugePercent_ = styledLabel(QString(), "noticeGaugePercent");
    // A fixed width keeps the bar from changing length as the text grows from one digit to three.
    gaugePercent_->setFixedWidth(42);
    gaugePercent_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    gaugeLine->addWidget(gaugePercent_);
    gaugeCount_ = styledLabel(QString(), textStyleRole(TextStyle::bodySmall));
    gaugeLine->addWidget(gaugeCount_);
    buttons->addWidget(gauge_, 1);
    buttons->addStretch(0);
    form->addLayout(buttons);
    form->addStretch(1);

    renderHeading();
    renderAttachments();
    renderFooter();
}

void NoticeEditor::fitBodyHeight()
{
    int lines = 0;
    // Counts lines as they appear on screen, so a long paragraph wrapped over three lines counts
    // as three. A block without laid-out lines counts as one.
    for (QTextBlock block = body_->document()->begin(); block.isValid(); block = block.next())
        lines += block.layout() && block.layout()->lineCount() > 0 ? block.layout()->lineCount() : 1;
    // The field grows with its text between two limits: 3 lines are shown as 8, 10 as 10 and 40 as
    // 14, beyond which the text scrolls.
    const int shown = qBound(8, lines, 14);
    const int margins = body_->contentsMargins().top() + body_->contentsMargins().bottom()
                        + int(body_->document()->documentMargin() * 2) + 18;
    body_->setFixedHeight(shown * body_->fontMetrics().lineSpacing() + margins);
}

void NoticeEditor::renderHeading()
{
    // Both texts follow editingId_, not the way the form was opened. Once a new notice has been
    // created, the form reads as an edit, which matches what another submit would do.
    heading_->setText(editingId_ ? QStringLiteral("공지 수정") : QStringLiteral("새 공지"));
    submit_->setText(saving_ ? QString() : (editingId_ ? QStringLiteral("저장") : QStringLiteral("발행")));
}

QString NoticeEditor::headingText() const { return heading_->text(); }

// Gives the label that belongs to the form's state even during a save, when the button itself is
// blank.
QString NoticeEditor::submitText() const { return editingId_ ? QStringLiteral("저장") : QStringLiteral("발행"); }

QStringList NoticeEditor::newFileNames() const
{
    QStringList names;
    for (const NewFile& file : newFiles_)
        names << file.file.name;
    return names;
}

void NoticeEditor::renderAttachments()
{
    // takeAt() hands over the layout item but does not delete the widget it refers to, so both are
    // deleted.
    while (QLayoutItem* item = attachmentRows_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const NoticeAttachment& attachment : std::as_const(existing_)) {
        const QString id = attachment.id;
        attachmentRows_->addWidget(attachmentFormRow(attachment.fileName, attachment.sizeBytes, false,
                                                     removal_.contains(id), !saving_,
                                                     [this, id] { toggleRemoval(id); }));
    }
    for (int i = 0; i < newFiles_.size(); ++i) {
        // The button remembers the file's key because positions shift: with keys 4, 5 and 6,
        // dropping 4 moves 6 from index 2 to index 1. The index is looked up when the button is
        // clicked.
        const int key = newFiles_[i].key;
        attachmentRows_->addWidget(
            attachmentFormRow(newFiles_[i].file.name, newFiles_[i].file.size, true, false, !saving_, [this, key] {
                // Stops at the first match, since dropNewFile() shortens the list being walked.
                for (int j = 0; j < newFiles_.size(); ++j)
                    if (newFiles_[j].key == key)
                        return dropNewFile(j);
            }));
    }
    // Rows added to a shown form would otherwise appear only after the next event round.
    for (int i = 0; i < attachmentRows_->count(); ++i)
        attachmentRows_->itemAt(i)->widget()->show();
}

void NoticeEditor::renderFooter()
{
    renderHeading();
    spinner_->setVisible(saving_);
    submit_->setEnabled(!saving_);
    cancel_->setEnabled(!saving_);
    pick_->setEnabled(!saving_);
    // A save without attachment work has nothing to count, so it shows the spinner alone.
    gauge_->setVisible(saving_ && total_ > 0);
    // Multiplied before dividing, because the integer division 1 / 3 would give 0; this way 1 of 3
    // gives 333 of 1000.
    gaugeBar_->setValue(total_ > 0 ? done_ * 1000 / total_ : 0);
    gaugePercent_->setText(QStringLiteral("%1%").arg(gaugePercent(done_, total_)));
    gaugeCount_->setText(QStringLiteral("(%1/%2)").arg(done_).arg(total_));
}

// isVisibleTo() asks whether the gauge would show if the editor did, so the answer does not depend
// on the editor being on screen.
QString NoticeEditor::gaugePercentText() const { return gauge_->isVisibleTo(this) ? gaugePercent_->text() : QString(); }

QString NoticeEditor::gaugeCountText() const { return gauge_->isVisibleTo(this) ? gaugeCount_->text() : QString(); }

void NoticeEditor::pickFiles()
{
    if (saving_)
        return;
    const QStringList paths =
        SystemServices::instance().openFiles(this, QStringLiteral("파일 첨부"), pickableExtensions());
    if (paths.isEmpty())
        return;
    // The files are read as one batch: if reading throws, none of them is added and the error is
    // shown.
    runAsync(
        this, [paths] { return PickedFile::readAll(paths); }, [this](QList<PickedFile> files) { addFiles(files); },
        [this](std::exception_ptr error) { Toast::show(this, errorText(error)); });
}

void NoticeEditor::addFiles(const QList<PickedFile>& files)
{
    // Picked files are appended without comparing them to those already there. Two entries of the
    // same name stay apart through their keys, and each is uploaded.
    for (const PickedFile& file : files)
        newFiles_.append({nextKey_++, file});
    renderAttachments();
}

void NoticeEditor::toggleRemoval(const QString& attachmentId)
{
    if (saving_)
        return;
    // remove() returns true when the id was in the set, so a marked file is unmarked and an
    // unmarked one gets inserted. Nothing is deleted from storage before submit().
    if (!removal_.remove(attachmentId))
        removal_.insert(attachmentId);
    renderAttachments();
}

void NoticeEditor::dropNewFile(int index)
{
    // Refused during a save because the file may be uploading at that moment.
    if (saving_ || index < 0 || index >= newFiles_.size())
        return;
    newFiles_.removeAt(index);
    renderAttachments();
}

void NoticeEditor::stepFinished()
{
    // Callers update the lists first, so that the redraw shows the step's result. With two
    // removals and one upload the signal carries 1/3, 2/3 and 3/3; writing the notice itself is
    // not counted.
    ++done_;
    renderAttachments();
    renderFooter();
    emit progressChanged(done_, total_);
}

void NoticeEditor::savingEnded()
{
    saving_ = false;
    // A zero total keeps the gauge hidden. done_ keeps its value until the next submit() resets
    // it.
    total_ = 0;
    // The row buttons were built disabled for the save and become usable only by being built
    // again.
    renderAttachments();
    renderFooter();
}

void NoticeEditor::submit()
{
    // The button, the save key and the guard can all lead here, so a second call during a save
    // must do nothing.
    if (saving_)
        return;
    // Messages go to the board while it exists, since the editor may be closed before the save
    // ends.
    QWidget* toastPage = board_ ? board_.data() : this;
    const QString title = title_->text().trimmed();
    if (title.isEmpty()) {
        Toast::show(toastPage, QStringLiteral("제목을 입력하세요."));
        return;
    }
    // A copy of everything the save needs, taken before the background work starts, so that work
    // never reads the widgets or the form's lists.
    struct Work {
        std::optional<QString> id;
        QString title;
        QString body;
        NoticeImportance importance;
        bool pinned;
        QList<NoticeAttachment> removals;
        QList<NewFile> uploads;
    } work{editingId_,
           title,
           body_->toPlainText().trimmed(),
           noticeImportanceFromString(importance_->currentData().toString()),
           pinned_->isChecked(),
           {},
           newFiles_};
    // Walks existing_ and not removal_, because deleteAttachment() takes the whole attachment
    // while removal_ holds only ids.
    if (editingId_)
        for (const NoticeAttachment& attachment : std::as_const(existing_))
            if (removal_.contains(attachment.id))
                work.removals << attachment;

    saving_ = true;
    done_ = 0;
    total_ = int(work.removals.size() + work.uploads.size());
    // Drawn again now that saving_ is set, which disables the row buttons.
    renderAttachments();
    renderFooter();

    // Each finished step is written into the form at once, so a failure part-way leaves
    // the form holding only what is still to do.
    const QPointer<NoticeEditor> self(this);
    QPointer<QWidget> page(toastPage);
    // Copied out of the form because the success callback also handles the case where the form is
    // gone. If the notice is created but an upload fails, the next submit updates it, yet this is
    // still true and the save is reported as a publication.
    const bool created = openedAsNew_;
    OnSaved onSaved = onSaved_;
    runAsync(
        toastPage,
        [work, self] {
            QString id;
            if (work.id) {
                id = *work.id;
                NoticeService::updateNotice(id, work.title, work.body, work.importance, work.pinned);
            } else {
                id = NoticeService::createNotice(work.title, work.body, work.importance, work.pinned);
                // The form learns the id before any attachment is handled. If a later step fails,
                // the next submit() then updates this notice instead of creating a second one.
                postWhileAlive(self, [self, id] {
                    self->editingId_ = id;
                    self->renderHeading();
                });
            }
            for (const NoticeAttachment& removed : work.removals) {
                NoticeService::deleteAttachment(removed);
                postWhileAlive(self, [self, removedId = removed.id] {
                    // Removed from both lists, so that another submit() does not try to delete the
                    // same attachment again.
                    self->existing_.removeIf([&](const NoticeAttachment& a) { return a.id == removedId; });
                    self->removal_.remove(removedId);
                    self->stepFinished();
                });
            }
            for (const NewFile& upload : work.uploads) {
                // An exception here ends the whole run: the files after this one are not tried and
                // stay in newFiles_ for the next submit().
                const NoticeAttachment stored = NoticeService::uploadAttachment(id, upload.file);
                postWhileAlive(self, [self, key = upload.key, stored] {
                    // The file moves from the pending list to the stored one. Matching by key
                    // removes just this entry even when another has the same name, and the stored
                    // record lets the file be marked for removal later.
                    self->newFiles_.removeIf([&](const NewFile& f) { return f.key == key; });
                    self->existing_.append(stored);
                    self->stepFinished();
                });
            }
            return id;
        },
        [self, page, created, onSaved](const QString& id) {
            const QString message = created ? QStringLiteral("공지를 발행했습니다.") : QStringLiteral("수정했습니다.");
            const auto say = [page](const QString& text) { Toast::show(page, text); };
            if (self) {
                // Unlocks the form before the guard is told, so the guard finds it no longer
                // saving.
                self->savingEnded();
                // Where a leave that waited for this save asked to go, or the board as usual.
                self->guard_->saved(message, say);
            } else {
                say(message);
            }
            // Called whether or not the form still exists; the flag tells a new notice from an
            // edited one.
            if (onSaved)
                onSaved(id, created);
        },
        [self, page](std::exception_ptr error) {
            // The form becomes editable again with the unfinished items still listed. The error is
            // shown on the page even when the form has been closed.
            if (self) {
                self->savingEnded();
                self->guard_->saveFailed();
            }
            Toast::show(page, errorText(error));
        });
}

} // namespace veltaro

#include "moc_notice_editor.cpp"
