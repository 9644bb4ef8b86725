/*
 * Lets the user tick attendees from one site's roster, add an entry with an optional signature,
 * and sign or re-sign an existing one. Each load replaces workers_ and rebuilds the rows, while
 * ticked_ holds the selection by id, so ticks outlast a rebuild. The row boxes, the select-all
 * box, the count and the insert button are redrawn from that set. Registering or signing goes
 * through the service in the background and then reloads, so a new state reaches the rows from the
 * service's list. The result is left in answer_ just before the dialog accepts.
 */
#include "desktop/widgets/sites/tbm_worker_pick_dialog.h"
#include "desktop/widgets/kit/form_dialog.h"
#include "widgets/clickable_frame.h"

#include "desktop/widgets/kit/kit_icons.h"
#include "desktop/widgets/kit/sign_pad.h"
#include "platform/async/async.h"
#include "services/sites/tbm_worker_service.h"
#include "theme/app_colors.h"
#include "theme/theme_roles.h"
#include "widgets/busy_spinner.h"
#include "widgets/controls.h"
#include "widgets/svg_icon.h"
#include "widgets/toast.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>

namespace veltaro {

namespace {
// Returned without a parent; the layout it is added to gives it one, and rebuildList deletes those
// between rows.
QFrame* divider()
{
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    setRole(line, "rosterDivider");
    return line;
}

QPushButton* filledBlue(const QString& text)
{
    auto* button = new QPushButton(text);
    setRole(button, "rosterFilled");
    return button;
}

// `role` is "rosterError" or "rosterEmpty".
QLabel* centred(const QString& text, const char* role)
{
    QLabel* label = styledLabel(text, role);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

} // namespace

TbmWorkerPickDialog::TbmWorkerPickDialog(const QString& siteId, QWidget* parent) : FormDialog(parent), siteId_(siteId)
{
    setWindowTitle(QStringLiteral("참석자 명단"));
    // The size is fixed, so the scroll area, added with stretch 1, takes the height the other rows
    // leave.
    setFixedSize(520, 560);
    auto* layout = new QVBoxLayout(this);

    auto* heading = new QLabel(QStringLiteral("참석자 명단"));
    setRole(heading, "rosterHeading");
    layout->addWidget(heading);

    auto* registration = new QHBoxLayout;
    workType_ = new QLineEdit;
    workType_->setPlaceholderText(QStringLiteral("공종"));
    workType_->setFixedWidth(120);
    name_ = new QLineEdit;
    name_->setPlaceholderText(QStringLiteral("성명"));
    // Created without text or icon; refreshSignButton sets both according to whether a signature
    // is held.
    signButton_ = new QPushButton;
    connect(signButton_, &QPushButton::clicked, this, &TbmWorkerPickDialog::captureNewSign);
    register_ = filledBlue(QStringLiteral("명단 등록"));
    connect(register_, &QPushButton::clicked, this, &TbmWorkerPickDialog::registerWorker);
    registration->addWidget(workType_);
    registration->addWidget(name_, 1);
    registration->addWidget(signButton_);
    registration->addWidget(register_);
    layout->addLayout(registration);
    layout->addWidget(divider());

    selectAllRow_ = selectAllRow();
    layout->addWidget(selectAllRow_);

    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("rosterBody"));
    list_ = new QVBoxLayout(body);
    list_->setContentsMargins(0, 0, 0, 0);
    list_->setSpacing(0);
    auto* scroll = plainScrollArea(body);
    layout->addWidget(scroll, 1);
    // The lambda reads ticked_ at the time it is called, so it reports the current picks and not
    // those at construction.
    guardPicks(scroll, [this] { return QStringList(ticked_.cbegin(), ticked_.cend()); });
    layout->addWidget(divider());

    auto* bottom = new QHBoxLayout;
    blankRow_ = new QPushButton(kitIcon(KitIcon::add, AppColors::primary), QStringLiteral("빈 행 직접 추가"));
    blankRow_->setFlat(true);
    connect(blankRow_, &QPushButton::clicked, this, [this] {
        // An empty list is an answer of its own: it differs from the unset answer_ that a cancel
        // leaves behind.
        answer_ = QList<TbmWorker>{};
        accept();
    });
    cancel_ = new QPushButton(QStringLiteral("취소"));
    cancel_->setFlat(true);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    insert_ = filledBlue(QString());
    connect(insert_, &QPushButton::clicked, this, [this] {
        QList<TbmWorker> chosen;
        // Walks the roster and not the set, because a QSet has no defined order. With A, B, C
        // listed and C ticked before A, the answer is A, C.
        for (const TbmWorker& w : workers_)
            if (ticked_.contains(w.id.value_or(QString())))
                chosen << w;
        answer_ = chosen;
        accept();
    });
    bottom->addWidget(blankRow_);
    bottom->addStretch();
    bottom->addWidget(cancel_);
    bottom->addWidget(insert_);
    layout->addLayout(bottom);

    refreshSignButton();
    refreshCounts();
    // Comes last because load() rebuilds the list at once and, through refreshCounts(), touches
    // the select-all row, the count label and the insert button, which must exist by then.
    load();
}

// Creates selectAll_ and selectedCount_ as well as the row, so it has to run before the first
// refreshCounts().
QWidget* TbmWorkerPickDialog::selectAllRow()
{
    auto* row = new ClickableFrame([this] { toggleAll(); });
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(4, 2, 4, 2);
    selectAll_ = new QCheckBox;
    selectAll_->setTristate(true);
    // The box only mirrors the ticks; a click on it acts like a click on the row.
    selectAll_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Without focus the box cannot be toggled by the space key either, which would change its mark
    // without changing ticked_.
    selectAll_->setFocusPolicy(Qt::NoFocus);
    auto* label = new QLabel(QStringLiteral("전체선택"));
    setRole(label, "rosterSelectAll");
    selectedCount_ = new QLabel;
    setRole(selectedCount_, "rosterSelectedCount");
    h->addWidget(selectAll_);
    h->addWidget(label);
    h->addStretch();
    h->addWidget(selectedCount_);
    return row;
}

// Used for the first load and again after each successful registration or signature. Ticks are
// left alone: with 3 of 3 ticked, a fourth entry turns the select-all box to partially checked.
void TbmWorkerPickDialog::load()
{
    loading_ = true;
    rebuildList();
    // The background call works on a copied id, so it does not reach into the dialog while it
    // runs.
    const QString siteId = siteId_;
    runAsync(
        this, [siteId] { return TbmWorkerService::list(siteId); },
        [this](QList<TbmWorker> workers) {
            workers_ = std::move(workers);
            error_.clear();
            loading_ = false;
            rebuildList();
            emit loaded();
        },
        [this](std::exception_ptr error) {
            // workers_ keeps its previous content on failure, but rebuildList() tests the error
            // first and shows the message in place of rows.
            error_ = errorText(error);
            loading_ = false;
            rebuildList();
            emit loaded();
        });
}

// Draws exactly one of four states, tested in this order: loading, error, empty roster, rows. An
// old error therefore stays hidden behind the spinner during a reload.
void TbmWorkerPickDialog::rebuildList()
{
    // takeAt() only detaches the item, so the widget and the item are deleted separately. For the
    // trailing stretch widget() is null, and deleting null does nothing.
    while (QLayoutItem* item = list_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    selectAllRow_->setVisible(!loading_ && error_.isEmpty() && !workers_.isEmpty());
    if (loading_) {
        list_->addWidget(new BusySpinner(AppColors::primary, 28, 3), 1, Qt::AlignCenter);
    } else if (!error_.isEmpty()) {
        list_->addWidget(centred(QStringLiteral("불러오기 실패: ") + error_, "rosterError"), 1);
    } else if (workers_.isEmpty()) {
        list_->addWidget(
            centred(QStringLiteral("등록된 근로자가 없습니다.\n위에서 등록하거나 [빈 행 직접 추가]를 누르세요."),
                    "rosterEmpty"),
            1);
    } else {
        for (int i = 0; i < workers_.size(); ++i) {
            if (i > 0)
                list_->addWidget(divider());
            list_->addWidget(rowFor(workers_.at(i)));
        }
        // Takes up the spare height so that a short roster stays at the top.
        list_->addStretch();
    }
    refreshCounts();
}

QWidget* TbmWorkerPickDialog::rowFor(const TbmWorker& worker)
{
    const QString id = worker.id.value_or(QString());
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(4, 6, 4, 6);
    auto* box = new QCheckBox;
    // setTicked() and toggleAll() find the box through this name, so the prefix must match theirs.
    box->setObjectName(QStringLiteral("tick-") + id);
    // Set before the connection is made, so restoring a tick does not run setTicked() while the
    // list is being built.
    box->setChecked(ticked_.contains(id));
    connect(box, &QCheckBox::toggled, this, [this, id](bool on) { setTicked(id, on); });
    h->addWidget(box);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    texts->addWidget(new QLabel(worker.name));
    auto* type = new QLabel(worker.workType.value_or(QString()));
    setRole(type, "rosterWorkType");
    texts->addWidget(type);
    h->addLayout(texts, 1);

    const bool signedAlready = worker.hasSignature();
    const QColor stateColor = signedAlready ? AppColors::primary : AppColors::hint;
    auto* icon = new QLabel;
    icon->setPixmap(
        svgPixmap(signedAlready ? QStringLiteral("check_circle") : QStringLiteral("circle"), stateColor, 16));
    auto* state = new QLabel(signedAlready ? QStringLiteral("서명 있음") : QStringLiteral("서명 없음"));
    setRole(state, signedAlready ? "rosterSigned" : "rosterUnsigned");
    auto* edit = new QPushButton(signedAlready ? QStringLiteral("수정") : QStringLiteral("등록"));
    edit->setObjectName(QStringLiteral("sign-") + id);
    edit->setFlat(true);
    // Captures a copy of the worker, since a reload replaces workers_ and would invalidate a
    // reference into it.
    connect(edit, &QPushButton::clicked, this, [this, worker] { editSign(worker); });
    h->addWidget(icon);
    h->addWidget(state);
    h->addWidget(edit);
    return row;
}

// Finds the button by the object name given in rowFor(); returns null while no row with that id is
// displayed.
QPushButton* TbmWorkerPickDialog::editSignButton(const QString& id) const
{
    return findChild<QPushButton*>(QStringLiteral("sign-") + id);
}

bool TbmWorkerPickDialog::allSelected() const
{
    // The loop below would pass an empty roster as fully selected, so that case is answered here.
    if (workers_.isEmpty())
        return false;
    for (const TbmWorker& w : workers_)
        if (!ticked_.contains(w.id.value_or(QString())))
            return false;
    return true;
}

// With 5 workers, no ticks give Unchecked, 2 give PartiallyChecked and 5 give Checked.
Qt::CheckState TbmWorkerPickDialog::selectAllState() const
{
    if (allSelected())
        return Qt::Checked;
    return ticked_.isEmpty() ? Qt::Unchecked : Qt::PartiallyChecked;
}

void TbmWorkerPickDialog::setTicked(const QString& id, bool ticked)
{
    if (ticked)
        ticked_.insert(id);
    else
        ticked_.remove(id);
    // Keeps the box in step when the call did not come from it. setChecked() emits toggled and
    // re-enters this method once; the box then agrees with `ticked`, so the recursion ends.
    if (auto* box = findChild<QCheckBox*>(QStringLiteral("tick-") + id); box && box->isChecked() != ticked)
        box->setChecked(ticked);
    refreshCounts();
}

void TbmWorkerPickDialog::toggleAll()
{
    // Must be read before the set is cleared, as allSelected() would otherwise be false for any
    // roster. With 1 of 3 ticked the result is 3 ticks; with 3 of 3 it is none.
    const bool untick = allSelected();
    ticked_.clear();
    if (!untick)
        for (const TbmWorker& w : workers_)
            ticked_.insert(w.id.value_or(QString()));
    // The set already has its final content here, so the setTicked() calls that these changes
    // trigger repeat what is stored.
    for (const TbmWorker& w : workers_)
        if (auto* box = findChild<QCheckBox*>(QStringLiteral("tick-") + w.id.value_or(QString())))
            box->setChecked(!untick);
    refreshCounts();
}

// Derives the select-all box, the count and the insert button from ticked_. Call it after any
// change to ticked_ or workers_; with no ticks the insert button is disabled.
void TbmWorkerPickDialog::refreshCounts()
{
    const int n = tickedCount();
    selectAll_->setCheckState(selectAllState());
    selectedCount_->setText(QStringLiteral("%1명 선택됨").arg(n));
    insert_->setText(QStringLiteral("선택 넣기 (%1)").arg(n));
    insert_->setEnabled(n > 0);
}

void TbmWorkerPickDialog::refreshSignButton()
{
    const bool held = heldSignature_.has_value();
    signButton_->setIcon(held ? svgIcon(QStringLiteral("check_circle"), AppColors::primary, 16)
                              : svgIcon(QStringLiteral("draw"), AppColors::text, 16));
    signButton_->setText(held ? QStringLiteral("서명됨") : QStringLiteral("서명"));
}

// The sign button is locked too, so the held signature cannot be replaced while the entry that
// uses it is being saved.
void TbmWorkerPickDialog::setRegistering(bool running)
{
    registering_ = running;
    signButton_->setEnabled(!running);
    register_->setEnabled(!running);
}

void TbmWorkerPickDialog::registerWorker()
{
    const QString name = name_->text().trimmed();
    // A name of spaces counts as empty after trimming. The flag also stops a second start that
    // does not come through the disabled button.
    if (name.isEmpty() || registering_)
        return;
    setRegistering(true);
    TbmWorker fresh;
    fresh.siteId = siteId_;
    fresh.workType = workType_->text().trimmed();
    fresh.name = name;
    fresh.signature = heldSignature_;
    runAsync(
        this, [fresh] { return TbmWorkerService::add(fresh); },
        [this](TbmWorker) {
            // The form is emptied only after success; on failure the texts and the held signature
            // stay for another try.
            workType_->clear();
            name_->clear();
            heldSignature_.reset();
            refreshSignButton();
            setRegistering(false);
            load();
        },
        [this](std::exception_ptr error) {
            Toast::showFailure(this, QStringLiteral("명단 등록"), error);
            setRegistering(false);
        });
}

void TbmWorkerPickDialog::captureNewSign()
{
    showSignPad(this, QStringLiteral("신규 근로자 서명"), [this](std::optional<QByteArray> png) {
        // No image means the pad gave no signature, and one held earlier is kept.
        if (!png)
            return;
        heldSignature_ = QString::fromLatin1(png->toBase64());
        refreshSignButton();
    });
}

void TbmWorkerPickDialog::editSign(const TbmWorker& worker)
{
    // Only the id is carried into the callbacks, so they do not depend on the worker reference,
    // which may be gone when the pad answers.
    const QString id = worker.id.value_or(QString());
    showSignPad(this, worker.name + QStringLiteral(" 서명"), [this, id](std::optional<QByteArray> png) {
        if (!png)
            return;
        const QString base64 = QString::fromLatin1(png->toBase64());
        // Success reloads the whole roster, which redraws this row's icon, text and button;
        // failure leaves the list as it is and shows a toast.
        runAsync(
            this, [id, base64] { TbmWorkerService::setSignature(id, base64); }, [this] { load(); },
            [this](std::exception_ptr error) { Toast::showFailure(this, QStringLiteral("서명 저장"), error); });
    });
}

} // namespace veltaro

#include "moc_tbm_worker_pick_dialog.cpp"
