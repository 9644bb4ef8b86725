/*
 * Lets the user pick one earlier meeting and hands its contents to a callback. run() drives it: it
 * lists the site's meetings, filters them with candidatesOf(), shows the dialog modally, then
 * reads the rows and attendees of the chosen meeting and passes all three to `apply`. Inside the
 * dialog the choice is one index, ticked_, into both candidates_ and boxes_, so these two lists
 * must keep the same order and length. The copy button is enabled only while that index is set.
 */
#include "desktop/screens/risk/ra_meeting_copy_dialog.h"

#include "desktop/screens/risk/ra_meeting_write.h"
#include "platform/async/async.h"
#include "services/risk/ra_meeting_service.h"
#include "theme/app_colors.h"
#include "theme/theme_roles.h"
#include "widgets/toast.h"
#include "widgets/controls.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace veltaro {

namespace {
QFrame* divider()
{
    // Created without a parent; the layout it is added to gives it one.
    auto* line = new QFrame;
    line->setFixedHeight(1);
    line->setProperty("divider", true);
    return line;
}
} // namespace

// Keeps the order of `meetings`. The result may be empty, which run() answers with a toast instead
// of an empty dialog.
QList<RaMeetingLog> RaMeetingCopyDialog::candidatesOf(const QList<RaMeetingLog>& meetings, const QString& ownId)
{
    QList<RaMeetingLog> out;
    for (const RaMeetingLog& meeting : meetings)
        if (meeting.id != ownId && RaMeetingWrite::hasMeetingContent(meeting))
            out << meeting;
    return out;
}

QString RaMeetingCopyDialog::entryTitle(const RaMeetingLog& meeting)
{
    // The Korean locale is named explicitly so that the weekday reads "금" whatever the system
    // language is.
    const QString date =
        meeting.meetDate ? QLocale(QLocale::Korean).toString(*meeting.meetDate, QStringLiteral("yyyy-MM-dd (ddd)")) : QString();
    const QString workType = meeting.workType.value_or(QString()).trimmed();
    // The outer trim removes the two separating spaces when there is no date: "  철근" becomes "철근".
    // A work type of blanks only was already trimmed to empty, so it falls back to the document
    // type.
    return (date + QStringLiteral("  ") + (workType.isEmpty() ? RaMeetingService::docType : workType)).trimmed();
}

QString RaMeetingCopyDialog::entrySubtitle(const RaMeetingLog& meeting)
{
    // Blank parts are dropped before joining, so a meeting with a place but no writer shows the
    // place alone, without a dangling " · ". With neither, the result is empty and the constructor
    // adds no label.
    QStringList parts;
    for (const std::optional<QString>& text : {meeting.place, meeting.writer})
        if (const QString t = text.value_or(QString()).trimmed(); !t.isEmpty())
            parts << t;
    return parts.join(QStringLiteral(" · "));
}

RaMeetingCopyDialog::RaMeetingCopyDialog(QList<RaMeetingLog> candidates, QWidget* parent)
    : QDialog(parent), candidates_(std::move(candidates))
{
    setObjectName(QStringLiteral("meetingCopyDialog"));
    setWindowTitle(QStringLiteral("위험성평가 회의록 복사"));
    resize(600, 520);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 16);
    auto* head = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("위험성평가 회의록 복사"));
    setRole(title, "raCopyTitle");
    head->addWidget(title);
    head->addStretch(1);
    auto* hint = new QLabel(QStringLiteral("복사할 회의록을 선택하세요"));
    setRole(hint, "raMuted");
    head->addWidget(hint);
    column->addLayout(head);
    column->addWidget(divider());

    auto* list = new QWidget;
    auto* entries = new QVBoxLayout(list);
    entries->setContentsMargins(0, 0, 0, 0);
    entries->setSpacing(0);
    // Read candidates_ here, not the parameter, which has been moved from.
    for (int i = 0; i < candidates_.size(); ++i) {
        auto* entry = new QWidget;
        auto* row = new QHBoxLayout(entry);
        row->setContentsMargins(4, 10, 4, 10);
        auto* box = new QCheckBox;
        // Uses clicked, which only the user's action emits. setTicked() calls setChecked() on the
        // boxes, and with toggled those calls would come back in here.
        connect(box, &QCheckBox::clicked, this, [this, i](bool on) { setTicked(i, on); });
        boxes_ << box;
        row->addWidget(box, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* entryTitleLabel = new QLabel(entryTitle(candidates_[i]));
        setRole(entryTitleLabel, "raRowTitle");
        texts->addWidget(entryTitleLabel);
        if (const QString sub = entrySubtitle(candidates_[i]); !sub.isEmpty()) {
            auto* subLabel = new QLabel(sub);
            setRole(subLabel, "raNote");
            texts->addWidget(subLabel);
        }
        row->addLayout(texts, 1);
        entries->addWidget(entry);
        entries->addWidget(divider());
    }
    entries->addStretch(1);
    auto* scroll = plainScrollArea(list);
    column->addWidget(scroll, 1);
    column->addWidget(divider());

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* close = new QPushButton(QStringLiteral("닫기"));
    close->setObjectName(QStringLiteral("cancelButton"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(close);
    copy_ = new QPushButton(QStringLiteral("복사"));
    copy_->setObjectName(QStringLiteral("actionButton"));
    copy_->setProperty("kind", QStringLiteral("filled"));
    // Nothing is ticked at first; setTicked() enables the button.
    copy_->setEnabled(false);
    connect(copy_, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(copy_);
    column->addLayout(buttons);
}

void RaMeetingCopyDialog::setTicked(int index, bool ticked)
{
    // Ticking takes over the choice, and unticking clears it only if that entry was the chosen
    // one. With entry 1 chosen, ticking 3 gives 3; unticking 3 then gives -1.
    ticked_ = ticked ? index : (ticked_ == index ? -1 : ticked_);
    // Writes the state back to every box, so the previously chosen one loses its tick and the
    // boxes act as an exclusive group that can also be empty.
    for (int i = 0; i < boxes_.size(); ++i)
        boxes_[i]->setChecked(i == ticked_);
    copy_->setEnabled(ticked_ >= 0);
}

std::optional<RaMeetingLog> RaMeetingCopyDialog::chosen() const
{
    // Returns a copy, so the meeting outlives the dialog.
    return ticked_ >= 0 ? std::optional<RaMeetingLog>(candidates_[ticked_]) : std::nullopt;
}

void RaMeetingCopyDialog::run(QWidget* editor, const QString& siteId, const QString& ownId, Apply apply)
{
    QPointer<QWidget> page(editor);
    // The ids and the callback are captured by value because the answer arrives after run() has
    // returned.
    runAsync(
        editor, [siteId] { return RaMeetingService::listLogs(siteId); },
        [page, ownId, apply](QList<RaMeetingLog> meetings) {
            const QList<RaMeetingLog> candidates = candidatesOf(meetings, ownId);
            if (candidates.isEmpty()) {
                Toast::show(page, QStringLiteral("복사할 이전 위험성평가 회의록이 없습니다."));
                return;
            }
            RaMeetingCopyDialog dialog(candidates, page);
            if (dialog.exec() != QDialog::Accepted || !page)
                return;
            // An accepted dialog has a choice, since the button that accepts is enabled only while
            // one is ticked.
            const RaMeetingLog source = *dialog.chosen();
            using Children = std::pair<QList<RaMeetingRow>, QList<RaMeetingAttendee>>;
            // Second read, made only for the chosen meeting. Rows and attendees come back as one
            // pair, so `apply` runs once with both, or not at all if either read throws. Such a
            // failure is reported as "복사", one in the first read as "불러오기".
            runAsync(
                page.data(),
                [id = source.id] { return Children{RaMeetingService::listRows(id), RaMeetingService::listAttendees(id)}; },
                [page, source, apply](Children children) {
                    apply(source, children.first, children.second);
                    Toast::show(page, QStringLiteral("위험성평가 회의록 내용을 복사했습니다. 수정 후 저장하세요."));
                },
                [page](std::exception_ptr error) { Toast::showFailure(page, QStringLiteral("복사"), error); });
        },
        [page](std::exception_ptr error) { Toast::showFailure(page, QStringLiteral("불러오기"), error); });
}

} // namespace veltaro
