/*
 * Shows the workers who can attend an education log and writes each tick straight to the store.
 * The host callbacks supply the log id and the form; load() or showCandidates() brings the
 * profiles to takeCandidates(), which derives the assigned ids, updates the count field and
 * rebuilds the rows. A tick, a move and an import each run their write through runAsync and touch
 * the widgets in the answer. A tick then patches the one profile and its row, while a move or an
 * import reads the whole list again. Without a log id nothing is read or written and the body
 * shows a hint instead.
 */
#include "desktop/screens/edu/edu_attendee_card.h"

#include "constants/edu/edu_kind.h"
#include "desktop/screens/edu/edu_attendee_dialogs.h"
#include "platform/async/async.h"
#include "services/edu/education_log_service.h"
#include "services/sites/worker_profile_service.h"
#include "theme/app_colors.h"
#include "theme/theme_roles.h"
#include "widgets/busy_spinner.h"
#include "widgets/svg_icon.h"
#include "widgets/toast.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace veltaro {

namespace {
const QString kEmpty = QStringLiteral("이 현장에 미배정 근로자가 없습니다 — QR 등록 또는 근로자정보 탭에서 추가하세요");

// An empty site id counts as no site, so callers pass std::nullopt to the services rather than a
// blank id to filter by.
std::optional<QString> siteOf(const EducationLog& log)
{
    return log.siteId.value_or(QString()).isEmpty() ? std::nullopt : log.siteId;
}

// Empties the layout but keeps the layout itself. takeAt() hands over the item, which is deleted
// here, while its widget is hidden at once and deleted later from the event loop, so old rows do
// not show beside the new ones in the meantime.
void clearLayout(QVBoxLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
}
} // namespace

QString attendeeCompanyLine(const WorkerProfile& profile)
{
    QStringList parts;
    for (const std::optional<QString>& part : {profile.companyName, profile.trade})
        if (!part.value_or(QString()).isEmpty())
            parts << *part;
    return parts.join(QStringLiteral(" · "));
}

// The creation time is converted to local time first. A submit date has no time of day, so its
// line carries the start of that day: 2024-03-05 normally reads "제출 2024-03-05 00:00".
QString attendeeSubmittedLine(const WorkerProfile& profile)
{
    if (profile.createdAt)
        return QStringLiteral("제출 ") + profile.createdAt->toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    if (profile.submitDate)
        return QStringLiteral("제출 ") + profile.submitDate->startOfDay().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    return {};
}

// The host's logId must be callable already, because the closing redraw() asks for it through
// bodyText(). No candidates are read here; that waits for load() or showCandidates().
EduAttendeeCard::EduAttendeeCard(EduAttendeeHost host, QWidget* parent) : QFrame(parent), host_(std::move(host))
{
    setObjectName(QStringLiteral("attendeeCard"));
    setRole(this, "eduCard");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 14);
    column->setSpacing(8);
    auto* head = new QHBoxLayout;
    head->setSpacing(8);
    head->addWidget(styledLabel(QStringLiteral("참석 근로자"), "eduCardTitle"));
    QLabel* note = styledLabel(QStringLiteral("(이 현장 미배정 + 이 일지 배정분 · 체크 시 이 일지에 배정)"), "eduHint");
    note->setWordWrap(true);
    head->addWidget(note, 1);
    spinner_ = new BusySpinner(AppColors::primary, 16);
    spinner_->hide();
    head->addWidget(spinner_);
    import_ = new QPushButton(svgIcon(QStringLiteral("person_add"), AppColors::primary, 18),
                              QStringLiteral("기존 근로자 불러오기"));
    import_->setObjectName(QStringLiteral("importWorkers"));
    setRole(import_, "editorAction");
    connect(import_, &QPushButton::clicked, this, [this] { importExisting(); });
    head->addWidget(import_);
    refresh_ =
        new QPushButton(svgIcon(QStringLiteral("autorenew"), AppColors::primary, 18), QStringLiteral("새로고침"));
    refresh_->setObjectName(QStringLiteral("refreshWorkers"));
    setRole(refresh_, "eduTextButton");
    connect(refresh_, &QPushButton::clicked, this, [this] { load(true); });
    head->addWidget(refresh_);
    column->addLayout(head);
    body_ = new QVBoxLayout;
    body_->setSpacing(6);
    column->addLayout(body_);
    redraw();
}

// A missing part leaves its slot empty, so the others keep their position, and a missing document
// number counts as 1. Site "s1", 2024-03-05, kind "k", no special number, no document number and
// company " A " give "s1|2024-03-05|k||1|A". Because the company is trimmed, blanks typed around
// it do not cause a new read.
QString EduAttendeeCard::setKeyText(const EducationLog& log)
{
    return QStringList{log.siteId.value_or(QString()),
                       log.logDate ? log.logDate->toString(QStringLiteral("yyyy-MM-dd")) : QString(),
                       log.eduCategory.value_or(QString()),
                       log.specialWorkNo ? QString::number(*log.specialWorkNo) : QString(),
                       QString::number(log.docNo.value_or(1)),
                       log.companyName.value_or(QString()).trimmed()}
        .join(QLatin1Char('|'));
}

WorkerSetKey EduAttendeeCard::setKeyOf(const EducationLog& log) { return EducationLogService::attendeeKey(log); }

EducationLogService::AttendeeFiling EduAttendeeCard::pendingFiling(const QString& logId) const
{
    EducationLogService::AttendeeFiling filing;
    for (const WorkerProfile& profile : candidates_) {
        // The assigned set is asked first, so a profile lands in one list at most. A waiting
        // profile that is neither ticked nor filed under logId is left out of both.
        if (assigned_.contains(profile.id))
            filing.assign << profile.id;
        else if (profile.educationLogId == logId)
            filing.unassign << profile.id;
    }
    return filing;
}

QSet<QString> EduAttendeeCard::assignedIn(const QList<WorkerProfile>& profiles) const
{
    QSet<QString> ids;
    const std::optional<QString> logId = host_.logId();
    // The logId test is needed: two empty optionals compare equal, so without it each waiting
    // profile would count as assigned while the log has no id.
    for (const WorkerProfile& profile : profiles)
        if (logId && profile.educationLogId == logId)
            ids.insert(profile.id);
    return ids;
}

void EduAttendeeCard::showCandidates(QList<WorkerProfile> profiles)
{
    if (!host_.logId())
        return;
    // Recording the key makes a later load() without force return early as long as the form keeps
    // this set key.
    lastKey_ = setKeyText(host_.form());
    ++readSerial_; // a read still under way answers too late
    takeCandidates(std::move(profiles));
}

// The order matters: syncCount() must see loadedOnce_ as it was before this read to recognise the
// first one, and redraw() must follow it because row() takes its ticks from assigned_. The signal
// comes last, so listeners find the new list in place.
void EduAttendeeCard::takeCandidates(QList<WorkerProfile> profiles)
{
    candidates_ = std::move(profiles);
    setBusy(false);
    syncCount(assignedIn(candidates_), !loadedOnce_);
    loadedOnce_ = true;
    redraw();
    emit loadFinished();
}

void EduAttendeeCard::load(bool force)
{
    // Without a log id there is nothing to read for, so only the hint is redrawn and loadFinished
    // is not emitted.
    const std::optional<QString> logId = host_.logId();
    if (!logId) {
        redraw();
        return;
    }
    const EducationLog form = host_.form();
    const QString key = setKeyText(form);
    if (!force && loadedOnce_ && lastKey_ == key)
        return;
    lastKey_ = key;
    setBusy(true);
    // Each read remembers its own number. If reads 4 and 5 are both under way, answer 4 is dropped
    // whenever it arrives, success or failure, and the busy state stays until answer 5 clears it.
    const int serial = ++readSerial_;
    runAsync(
        this, [site = siteOf(form), id = *logId] { return WorkerProfileService::candidatesForLog(site, id); },
        [this, serial](QList<WorkerProfile> profiles) {
            if (serial != readSerial_)
                return; // a newer read is under way: its answer counts
            takeCandidates(std::move(profiles));
        },
        [this, serial](std::exception_ptr error) {
            if (serial != readSerial_)
                return;
            setBusy(false);
            Toast::showFailure(this, QStringLiteral("참석 근로자 로드"), error);
            emit loadFinished();
        });
}

void EduAttendeeCard::syncCount(const QSet<QString>& assigned, bool initial)
{
    // An unchanged set leaves the field alone, so a number typed by hand survives a refresh that
    // finds the same workers.
    if (assigned == assigned_)
        return;
    assigned_ = assigned;
    // The set is already taken over at this point; only the text is kept. With a stored count of
    // 12 and 3 assigned workers the first load leaves 12, and ticking a fourth then writes 4. A
    // blank field is filled even on the first load.
    if (initial && !host_.count->text().trimmed().isEmpty())
        return;
    host_.count->setText(QString::number(assigned.size()));
}

void EduAttendeeCard::toggle(const QString& profileId, bool on)
{
    const std::optional<QString> logId = host_.logId();
    // The box has already flipped by the time this runs, so showAssignment() puts it back to match
    // assigned_.
    if (!logId) {
        Toast::show(this, noIdText);
        showAssignment(profileId);
        return;
    }
    // The id and set key are captured at the click, so edits to the form while the write runs do
    // not change where the profile goes. Clearing a box calls assign() with the profile alone,
    // naming no log.
    runAsync(
        this,
        [profileId, on, id = *logId, key = setKeyOf(host_.form())] {
            if (on)
                WorkerProfileService::moveToLog(profileId, id, key);
            else
                WorkerProfileService::assign(profileId);
        },
        [this, profileId, on, id = *logId] {
            // The local copy is patched instead of reading the list again. This has to happen
            // before syncCount(), since assignedIn() derives the set from the log ids in
            // candidates_.
            for (WorkerProfile& profile : candidates_)
                if (profile.id == profileId)
                    profile = on ? profile.copyWith(id) : profile.copyWith(std::nullopt, true);
            syncCount(assignedIn(candidates_), false);
            showAssignment(profileId);
            emit changed();
        },
        [this, profileId](std::exception_ptr error) {
            // assigned_ was not touched before the answer, so showAssignment() returns the box to
            // its state before the click.
            Toast::showFailure(this, QStringLiteral("배정"), error);
            showAssignment(profileId);
            emit changed();
        });
}

void EduAttendeeCard::moveToOtherLog(const WorkerProfile& profile)
{
    const EducationLog form = host_.form();
    const std::optional<QString> site = siteOf(form);
    runAsync(
        this, [site] { return EducationLogService::list(site ? std::optional(QStringList{*site}) : std::nullopt); },
        [this, profile, site](QList<EducationLog> logs) {
            // The log id is read when the list arrives, not at the click, so an id the form gained
            // in between is left out too. Drafts are no targets either.
            const std::optional<QString> own = host_.logId();
            QList<EducationLog> offered;
            for (const EducationLog& log : logs)
                if (log.id != own && !log.isDraft())
                    offered << log;
            if (offered.isEmpty()) {
                Toast::show(this, QStringLiteral("이동할 다른 교육일지가 없습니다."));
                return;
            }
            const std::optional<EducationLog> target = chooseOtherLog(this, profile.workerName, offered);
            if (!target)
                return;
            runAsync(
                this,
                [id = profile.id, target = *target] {
                    // The profile is filed under the target log's set key, not the key of the form
                    // being edited.
                    WorkerProfileService::moveToLog(id, target.id, setKeyOf(target));
                },
                [this] {
                    // Connected before load() starts, so its answer cannot be missed. The message
                    // waits for that answer, and the single-shot connection keeps later reads from
                    // repeating it.
                    connect(
                        this, &EduAttendeeCard::loadFinished, this,
                        [this] { Toast::show(this, QStringLiteral("다른 교육일지로 이동했습니다.")); },
                        Qt::SingleShotConnection);
                    load(true);
                    emit changed();
                },
                [this](std::exception_ptr error) { Toast::showFailure(this, QStringLiteral("이동"), error); });
        },
        [this](std::exception_ptr error) { Toast::showFailure(this, QStringLiteral("교육일지 목록 로드"), error); });
}

void EduAttendeeCard::importExisting()
{
    const std::optional<QString> logId = host_.logId();
    if (!logId) {
        Toast::show(this, noIdText);
        return;
    }
    // The form and log id are fixed here, so the copies follow the form as it stood at the click,
    // however long the list and the dialog take.
    const EducationLog form = host_.form();
    const std::optional<QString> site = siteOf(form);
    runAsync(
        this, [site] { return WorkerProfileService::list(site ? std::optional(QStringList{*site}) : std::nullopt); },
        [this, form, id = *logId](QList<WorkerProfile> profiles) {
            if (profiles.isEmpty()) {
                Toast::show(this, QStringLiteral("불러올 근로자 프로필이 없습니다."));
                return;
            }
            const QList<WorkerProfile> chosen = chooseWorkersToImport(this, profiles);
            if (chosen.isEmpty())
                return;
            runAsync(
                this,
                [chosen, form, id] {
                    int copied = 0;
                    for (const WorkerProfile& profile : chosen) {
                        // Each copy has its own try block, so one failure does not stop the rest:
                        // with 5 chosen and 1 failing, the message reports 4.
                        try {
                            WorkerProfileService::clone(profile, form.companyName.value_or(QString()),
                                                        form.docNo.value_or(1), form.eduCategory.value_or(QString()),
                                                        id, form.specialWorkNo, form.logDate.value_or(QDate()));
                            ++copied;
                        } catch (...) {
                            // A failed copy is left out of the count.
                        }
                    }
                    return copied;
                },
                [this](int copied) {
                    connect(
                        this, &EduAttendeeCard::loadFinished, this,
                        [this, copied] {
                            Toast::show(this, QStringLiteral("%1명을 불러와 이 일지에 배정했습니다.").arg(copied));
                        },
                        Qt::SingleShotConnection);
                    load(true);
                    emit changed();
                },
                [](std::exception_ptr) {});
        },
        [this](std::exception_ptr error) { Toast::showFailure(this, QStringLiteral("근로자 목록 로드"), error); });
}

// Covers reads of the candidates only. Ticks, moves and imports do not set it, and the tick boxes
// stay usable during a read.
void EduAttendeeCard::setBusy(bool busy)
{
    busy_ = busy;
    spinner_->setVisible(busy);
    import_->setEnabled(!busy);
    refresh_->setEnabled(!busy);
}

// An empty result means there are rows to show; redraw() relies on that to choose between the hint
// and the list. The missing id is tested first, so its hint wins over the empty-list text.
QString EduAttendeeCard::bodyText() const
{
    if (!host_.logId())
        return noIdText;
    return candidates_.isEmpty() ? kEmpty : QString();
}

// Only the one row changes: rebuilding the list would hide the ticked box, and the scroll
// area would follow the focus to the last rows while the user is still ticking.
void EduAttendeeCard::showAssignment(const QString& profileId)
{
    // A write can answer after the list was rebuilt without this profile; then there is no row to
    // update.
    const auto found = rows_.constFind(profileId);
    if (found == rows_.cend())
        return;
    const bool assigned = assigned_.contains(profileId);
    setRole(found->frame, assigned ? "eduAttendeeAssigned" : "eduAttendee");
    // Without the blocker setChecked() would emit toggled, which calls toggle() and starts another
    // write.
    const QSignalBlocker quiet(found->tick);
    found->tick->setChecked(assigned);
}

void EduAttendeeCard::redraw()
{
    clearLayout(body_);
    // Must go together with clearLayout(): the entries point to widgets that are about to be
    // deleted, and showAssignment() would otherwise still find them.
    rows_.clear();
    if (const QString text = bodyText(); !text.isEmpty()) {
        QLabel* label = styledLabel(text, "eduHint");
        label->setObjectName(QStringLiteral("attendeeBodyText"));
        label->setWordWrap(true);
        body_->addWidget(label);
        return;
    }
    for (const WorkerProfile& profile : std::as_const(candidates_))
        body_->addWidget(row(profile));
}

QWidget* EduAttendeeCard::row(const WorkerProfile& profile)
{
    const bool assigned = assigned_.contains(profile.id);
    auto* frame = new QFrame;
    frame->setObjectName(QStringLiteral("attendeeRow"));
    setRole(frame, assigned ? "eduAttendeeAssigned" : "eduAttendee");
    auto* line = new QHBoxLayout(frame);
    line->setContentsMargins(8, 6, 8, 6);
    line->setSpacing(10);
    auto* tick = new QCheckBox;
    tick->setObjectName(QStringLiteral("attendeeTick"));
    // Set before the connection below, so drawing an assigned row does not write the assignment
    // again.
    tick->setChecked(assigned);
    connect(tick, &QCheckBox::toggled, this, [this, id = profile.id](bool on) { toggle(id, on); });
    line->addWidget(tick);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    const QString name = profile.workerName.value_or(QString());
    QLabel* nameLabel = styledLabel(name.isEmpty() ? QStringLiteral("(이름 없음)") : name, "eduBlockTitle");
    // QLabel guesses the format by default; plain text shows a name containing markup exactly as
    // stored.
    nameLabel->setTextFormat(Qt::PlainText);
    texts->addWidget(nameLabel);
    for (const QString& extra : {attendeeCompanyLine(profile), attendeeSubmittedLine(profile)})
        if (!extra.isEmpty()) {
            QLabel* label = styledLabel(extra, "eduHint");
            label->setTextFormat(Qt::PlainText);
            texts->addWidget(label);
        }
    line->addLayout(texts, 1);
    line->addWidget(attendeeBadge(QStringLiteral("사진"), !profile.photoUrls.isEmpty()));
    line->addWidget(attendeeBadge(QStringLiteral("서명"), !profile.signatureUrl.value_or(QString()).isEmpty()));
    auto* move = new QToolButton;
    move->setObjectName(QStringLiteral("moveAttendee"));
    move->setIcon(svgIcon(QStringLiteral("open_with"), AppColors::secondaryText, 18));
    move->setToolTip(QStringLiteral("다른 교육일지로 이동"));
    move->setAutoRaise(true);
    // The profile is captured by value, since candidates_ may be replaced while the row still
    // exists.
    connect(move, &QToolButton::clicked, this, [this, profile] { moveToOtherLog(profile); });
    line->addWidget(move);
    rows_.insert(profile.id, {frame, tick});
    return frame;
}

} // namespace veltaro

#include "moc_edu_attendee_card.cpp"
