#include "desktop/screens/tbm/tbm_editor_dialogs.h"

#include "desktop/widgets/core/kit_icons.h"
#include "models/core/home_memo.h"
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

QString joinFilled(const QStringList& parts)
{
    QStringList kept;
    for (const QString& part : parts)
        if (!part.isEmpty())
            kept << part;
    return kept.join(QStringLiteral(" · "));
}

// A check row: the box, a title and a grey subtitle below it.
QWidget* checkRow(QCheckBox* box, const QString& title, const QString& subtitle)
{
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("tbmCheckRow"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->addWidget(box, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel* heading = styledLabel(title, "tbmCheckTitle");
    heading->setWordWrap(true);
    texts->addWidget(heading);
    if (!subtitle.isEmpty()) {
        QLabel* sub = styledLabel(subtitle, "tbmCheckSubtitle");
        sub->setWordWrap(true);
        texts->addWidget(sub);
    }
    layout->addLayout(texts, 1);
    return row;
}

QPushButton* filledButton(const QString& label)
{
    auto* button = new QPushButton(label);
    button->setObjectName(QStringLiteral("actionButton"));
    button->setCursor(Qt::PointingHandCursor);
    setRole(button, "tbmDialogConfirm");
    return button;
}

QPushButton* plainButton(const QString& label)
{
    auto* button = new QPushButton(label);
    button->setObjectName(QStringLiteral("cancelButton"));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QScrollArea* scrollOf(QVBoxLayout*& rows)
{
    auto* host = new QWidget;
    rows = new QVBoxLayout(host);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    auto* scroll = plainScrollArea(host);
    return scroll;
}

void clearRows(QVBoxLayout* rows)
{
    while (QLayoutItem* item = rows->takeAt(0)) {
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
}
} // namespace

// ---- SusiPickDialog ----

SusiPickDialog::SusiPickDialog(QList<RaSusiItem> pool, int maxPicks, QWidget* parent)
    : QDialog(parent), pool_(std::move(pool)), max_(maxPicks)
{
    setWindowTitle(QStringLiteral("위험요인·대책 차출"));
    setFixedSize(680, 560);
    auto* layout = new QVBoxLayout(this);
    auto* titleRow = new QHBoxLayout;
    QLabel* title = styledLabel(QStringLiteral("위험요인·대책 차출"), "tbmDialogTitle");
    titleRow->addWidget(title);
    QLabel* limit = styledLabel(QStringLiteral("수시 위험성평가에서 최대 %1개").arg(max_), "tbmDialogHint");
    titleRow->addWidget(limit);
    titleRow->addStretch(1);
    count_ = styledLabel(QString(), "tbmDialogCount");
    titleRow->addWidget(count_);
    layout->addLayout(titleRow);

    search_ = textField(QStringLiteral("위험요인·대책·공종 검색"), 36);
    search_->addAction(kitIcon(KitIcon::search, AppColors::secondaryText, 18), QLineEdit::LeadingPosition);
    connect(search_, &QLineEdit::textChanged, this, &SusiPickDialog::setSearch);
    layout->addWidget(search_);
    layout->addWidget(scrollOf(rows_), 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    QPushButton* cancel = plainButton(QStringLiteral("취소"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel);
    confirm_ = filledButton({});
    connect(confirm_, &QPushButton::clicked, this, &QDialog::accept);
    makeConfirming(confirm_, cancel);
    buttons->addWidget(confirm_);
    layout->addLayout(buttons);
    rebuild();
    refreshCount();
}

bool SusiPickDialog::passes(const RaSusiItem& line, const QString& query)
{
    const QString q = query.trimmed();
    if (q.isEmpty())
        return true;
    const QString haystack = textOf(line.repWork) + QLatin1Char(' ') + textOf(line.subWork) + QLatin1Char(' ')
                             + line.hazard + QLatin1Char(' ') + textOf(line.measure);
    return haystack.contains(q, Qt::CaseSensitive);
}

void SusiPickDialog::setSearch(const QString& text)
{
    if (search_->text() != text) {
        search_->setText(text);  // comes back here through textChanged
        return;
    }
    rebuild();
}

QList<int> SusiPickDialog::shownIndexes() const
{
    QList<int> shown;
    for (int i = 0; i < pool_.size(); ++i)
        if (passes(pool_[i], search_->text()))
            shown << i;
    return shown;
}

void SusiPickDialog::setPicked(int index, bool picked)
{
    if (index < 0 || index >= pool_.size())
        return;
    if (picked && !picked_.contains(index) && picked_.size() < max_)
        picked_.insert(index);
    else if (!picked)
        picked_.remove(index);
    for (const auto& [i, box] : std::as_const(boxes_))
        if (i == index) {
            const QSignalBlocker quiet(box);
            box->setChecked(picked_.contains(index));  // a refused tick stays clear
        }
    refreshCount();
}

QList<RaSusiItem> SusiPickDialog::chosen() const
{
    QList<int> order(picked_.begin(), picked_.end());
    std::sort(order.begin(), order.end());
    QList<RaSusiItem> lines;
    for (int i : order)
        lines << pool_[i];
    return lines;
}

void SusiPickDialog::rebuild()
{
    clearRows(rows_);
    boxes_.clear();
    for (int i : shownIndexes()) {
        const RaSusiItem& line = pool_[i];
        auto* box = new QCheckBox;
        box->setChecked(picked_.contains(i));
        connect(box, &QCheckBox::toggled, this, [this, i](bool on) { setPicked(i, on); });
        boxes_.append({i, box});
        const QString where = joinFilled({textOf(line.repWork), textOf(line.subWork)});
        rows_->addWidget(checkRow(box, line.hazard, QStringLiteral("→ ") + textOf(line.measure) + QStringLiteral("   ") + where));
    }
    rows_->addStretch(1);
}

void SusiPickDialog::refreshCount()
{
    count_->setText(QStringLiteral("%1/%2").arg(picked_.size()).arg(max_));
    confirm_->setText(QStringLiteral("차출 (%1)").arg(picked_.size()));
    confirm_->setEnabled(!picked_.isEmpty());
}

// ---- TbmCopyDialog ----

TbmCopyDialog::TbmCopyDialog(const QString& siteId, QWidget* parent)
    : QDialog(parent), day_(Clock::instance().today())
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
    layout->addWidget(scrollOf(body_), 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    QPushButton* close = plainButton(QStringLiteral("닫기"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(close);
    copy_ = filledButton(QStringLiteral("복사"));
    copy_->setIcon(kitIcon(KitIcon::copy, Qt::white, 18));
    connect(copy_, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(copy_);
    layout->addLayout(buttons);
    rebuild();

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
    day_ = day_.addDays(days);
    selected_.reset();
    rebuild();
}

QList<TbmLog> TbmCopyDialog::dayLogs() const
{
    QList<TbmLog> logs;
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
    if (!error_.isEmpty())
        return error_;
    if (!loading_ && dayLogs().isEmpty())
        return QStringLiteral("이 날짜에 작성된 TBM 일지가 없습니다.");
    return {};
}

void TbmCopyDialog::rebuild()
{
    clearRows(body_);
    dayLabel_->setText(dayText(day_));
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
        box->setChecked(selected_ && *selected_ == log.id);
        connect(box, &QCheckBox::toggled, this, [this, id = log.id](bool on) { select(id, on); });
        const QString work = textOf(log.workName);
        body_->addWidget(checkRow(box, work.isEmpty() ? QStringLiteral("TBM 일지") : work,
                                  joinFilled({work, textOf(log.location), textOf(log.workCompany)})));
    }
    body_->addStretch(1);
}

} // namespace veltaro
