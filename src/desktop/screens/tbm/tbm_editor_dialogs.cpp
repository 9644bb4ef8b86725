/*
 * Lets the user pick one stored log of a site, one day at a time. The constructor lays out the
 * window and starts a single background read of the site's logs; the result or the error lands in
 * members. Moving to another day or ticking a row changes members too, and after each such change
 * rebuild() redraws the day label, the list and the copy button from them. The choice is held as
 * an id, which chosen() looks up in the loaded logs.
 */
#include "desktop/screens/tbm/tbm_editor_dialogs.h"

#include "desktop/widgets/kit/form_dialog.h"
#include "desktop/widgets/kit/kit_icons.h"
#include "desktop/widgets/kit/pick_dialog_parts.h"
#include "models/home/home_memo.h"
#include "platform/async/async.h"
#include "platform/clock/clock.h"
#include "services/tbm/tbm_service.h"
#include "theme/app_colors.h"
#include "theme/theme_roles.h"
#include "widgets/controls.h"
#include "widgets/toast.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace veltaro {

namespace {
QString textOf(const std::optional<QString>& text) { return text.value_or(QString()); }
} // namespace

// ---- TbmCopyDialog ----

TbmCopyDialog::TbmCopyDialog(const QString& siteId, QWidget* parent)
    : FormDialog(parent), day_(Clock::instance().today())
{
    setWindowTitle(QStringLiteral("TBM 일지 복사"));
    setFixedSize(600, 520);
    auto* layout = new QVBoxLayout(this);
    auto* titleRow = new QHBoxLayout;
    QLabel* title = styledLabel(QStringLiteral("TBM 일지 복사"), "tbmDialogTitle");
    titleRow->addWidget(title);
    titleRow->addStretch(1);
    QLabel* hint = styledLabel(QStringLiteral("복사할 일지를 선택하세요"), "tbmDialogHint");
    titleRow->addWidget(hint);
    layout->addLayout(titleRow);

    auto* nav = new QHBoxLayout;
    previous_ = new QPushButton(kitIcon(KitIcon::chevronLeft, AppColors::text, 20), {});
    previous_->setToolTip(QStringLiteral("이전 날"));
    connect(previous_, &QPushButton::clicked, this, [this] { moveDay(-1); });
    next_ = new QPushButton(kitIcon(KitIcon::chevronRight, AppColors::text, 20), {});
    next_->setToolTip(QStringLiteral("다음 날"));
    connect(next_, &QPushButton::clicked, this, [this] { moveDay(1); });
    dayLabel_ = styledLabel(QString(), "tbmDialogDay");
    dayLabel_->setAlignment(Qt::AlignCenter);
    nav->addWidget(previous_);
    nav->addWidget(dayLabel_, 1);
    nav->addWidget(next_);
    layout->addLayout(nav);
    layout->addWidget(pickdialog::scrollOf(body_), 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    QPushButton* close = pickdialog::cancelButton(QStringLiteral("닫기"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(close);
    copy_ = pickdialog::confirmButton(QStringLiteral("복사"));
    copy_->setIcon(kitIcon(KitIcon::copy, Qt::white, 18));
    connect(copy_, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(copy_);
    layout->addLayout(buttons);
    // loading_ is still true here, so this first pass shows the busy bar and a disabled copy
    // button until the read ends.
    rebuild();

    // The work lambda holds its own copy of siteId and touches no member. Both result handlers
    // clear loading_ before rebuild(), which would otherwise draw the busy bar again, and emit
    // loaded() last, when the list is already up to date.
    runAsync(
        this, [siteId] { return TbmService::listLogs(siteId); },
        [this](QList<TbmLog> logs) {
            logs_ = std::move(logs);
            loading_ = false;
            rebuild();
            emit loaded();
        },
        [this](std::exception_ptr error) {
            error_ = failureMessage(QStringLiteral("불러오기"), error);
            loading_ = false;
            rebuild();
            emit loaded();
        });
}

QString TbmCopyDialog::dayText(const QDate& day)
{
    return day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" (") + koreanWeekdayLetter(day)
           + QLatin1Char(')');
}

void TbmCopyDialog::moveDay(int days)
{
    // The choice is dropped with the day, so the copy button can't stay enabled for a log that is
    // no longer listed. From 2024-05-01, -1 leads to 2024-04-30.
    day_ = day_.addDays(days);
    selected_.reset();
    rebuild();
}

QList<TbmLog> TbmCopyDialog::dayLogs() const
{
    QList<TbmLog> logs;
    // A log without a date matches no day, so it can't be chosen here.
    for (const TbmLog& log : logs_)
        if (log.tbmDate && *log.tbmDate == day_)
            logs << log;
    return logs;
}

void TbmCopyDialog::select(const QString& logId, bool selected)
{
    if (selected)
        selected_ = logId;
    else if (selected_ == logId)
        selected_.reset();
    rebuild();
}

std::optional<TbmLog> TbmCopyDialog::chosen() const
{
    for (const TbmLog& log : logs_)
        if (selected_ && log.id == *selected_)
            return log;
    return std::nullopt;
}

QString TbmCopyDialog::bodyText() const
{
    // The error comes first because a failed read also leaves logs_ empty, which would otherwise
    // read as a day without logs. While loading, the text is empty.
    if (!error_.isEmpty())
        return error_;
    if (!loading_ && dayLogs().isEmpty())
        return QStringLiteral("이 날짜에 작성된 TBM 일지가 없습니다.");
    return {};
}

void TbmCopyDialog::rebuild()
{
    pickdialog::clearRows(body_);
    dayLabel_->setText(dayText(day_));
    // Set before the early returns below, so the button is also right while loading, after an
    // error and on an empty day.
    copy_->setEnabled(chosen().has_value());
    if (loading_) {
        body_->addWidget(busyBar(120), 0, Qt::AlignCenter);
        return;
    }
    if (const QString text = bodyText(); !text.isEmpty()) {
        QLabel* label = styledLabel(text, "tbmDialogMessage");
        label->setProperty("error", !error_.isEmpty());
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        body_->addWidget(label, 1);
        return;
    }
    for (const TbmLog& log : dayLogs()) {
        auto* box = new QCheckBox;
        // Ticked before the signal is connected; otherwise restoring the tick would call select()
        // and start another rebuild() from inside this one.
        box->setChecked(selected_ && *selected_ == log.id);
        connect(box, &QCheckBox::toggled, this, [this, id = log.id](bool on) { select(id, on); });
        const QString work = textOf(log.workName);
        body_->addWidget(
            pickdialog::checkRow(box, work.isEmpty() ? QStringLiteral("TBM 일지") : work,
                                 pickdialog::joinFilled({work, textOf(log.location), textOf(log.workCompany)})));
    }
    body_->addStretch(1);
}

} // namespace veltaro

#include "moc_tbm_editor_dialogs.cpp"
