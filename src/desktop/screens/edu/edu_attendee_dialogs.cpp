/*
 * Two modal pickers for education records: one moves a worker to another education log, the other
 * imports existing workers. Callers use the two free functions, which run a dialog on the stack
 * and turn a cancel into none or an empty list. The move dialog ties list rows to logs_ by index,
 * and a click ends it. The import dialog keeps its ticks as ids in ticked_, apart from the row
 * widgets, because redraw throws the rows away and builds them again whenever the search text
 * changes. Small helpers supply the fallback texts that both share.
 */
#include "desktop/screens/edu/edu_attendee_dialogs.h"

#include "constants/edu/edu_kind.h"
#include "desktop/screens/edu/edu_attendee_card.h"
#include "desktop/widgets/kit/form_dialog.h"
#include "desktop/widgets/kit/form_guard.h"
#include "desktop/widgets/kit/kit_icons.h"
#include "theme/app_colors.h"
#include "theme/theme_roles.h"
#include "widgets/controls.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace veltaro {

namespace {
QString numbersLine(const std::optional<int>& specialNo, const std::optional<int>& docNo)
{
    // The special work number is left out when missing, but a missing document number reads as 1:
    // 3 and none give "제3호 · 문서 제1호".
    QStringList parts;
    if (specialNo)
        parts << QStringLiteral("제%1호").arg(*specialNo);
    parts << QStringLiteral("문서 제%1호").arg(docNo.value_or(1));
    return parts.join(QStringLiteral(" · "));
}

QString dateOr(const std::optional<QDate>& date)
{
    return date ? date->toString(QStringLiteral("yyyy-MM-dd")) : QStringLiteral("(날짜 없음)");
}

QString kindOr(const std::optional<QString>& code)
{
    const QString label = EduKind::labelOf(code);
    return label.isEmpty() ? QStringLiteral("(종류 미정)") : label;
}

QLabel* plainLabel(const QString& text, const char* role)
{
    QLabel* label = styledLabel(text, role);
    // QLabel guesses the format by default, so a stored name or company holding markup would be
    // rendered as rich text without this.
    label->setTextFormat(Qt::PlainText);
    return label;
}
} // namespace

QLabel* attendeeBadge(const QString& text, bool present)
{
    QLabel* badge = plainLabel((present ? QStringLiteral("✓ ") : QStringLiteral("○ ")) + text,
                               present ? "eduBadgeOn" : "eduBadgeOff");
    // The name depends on the text alone, so badges with the same text in different rows share it;
    // look one up within its row.
    badge->setObjectName(QStringLiteral("badge") + text);
    return badge;
}

// ---- MoveToLogDialog ----

MoveToLogDialog::MoveToLogDialog(QWidget* parent, const std::optional<QString>& workerName, QList<EducationLog> logs)
    : FormDialog(parent), logs_(std::move(logs))
{
    // None and an empty name both take the fallback, so the dereference is reached only with a
    // name set.
    const QString name = workerName.value_or(QString()).isEmpty() ? QStringLiteral("근로자") : *workerName;
    const QString title = name + QStringLiteral(" — 이동할 교육일지 선택");
    setWindowTitle(title);
    resize(560, 420);
    auto* column = new QVBoxLayout(this);
    column->addWidget(plainLabel(title, "dialogTitle"));
    list_ = new QListWidget;
    list_->setObjectName(QStringLiteral("moveTargets"));
    for (const EducationLog& log : std::as_const(logs_)) {
        auto* row = new QWidget;
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(8, 6, 8, 6);
        auto* icon = new QLabel;
        icon->setPixmap(kitIcon(KitIcon::document, AppColors::primary, 20).pixmap(20, 20));
        line->addWidget(icon);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(plainLabel(titleOf(log), "eduBlockTitle"));
        texts->addWidget(plainLabel(subtitleOf(log), "eduHint"));
        line->addLayout(texts, 1);
        // Building the item with the list as parent appends it, so row i stays the log at
        // logs_[i]. choose() relies on that; sorting or inserting other items would pick the wrong
        // log.
        auto* item = new QListWidgetItem(list_);
        // Measured once in the list, under the page's style rules.
        list_->setItemWidget(item, row);
        // An item does not take its height from the widget set on it, so without the hint the two
        // text lines would not get the room they need.
        item->setSizeHint(row->sizeHint());
    }
    connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { choose(list_->row(item)); });
    column->addWidget(list_, 1);
    auto* cancel = new QPushButton(QStringLiteral("취소"));
    cancel->setObjectName(QStringLiteral("cancelButton"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    column->addLayout(buttons);
}

QString MoveToLogDialog::titleOf(const EducationLog& log)
{
    return dateOr(log.logDate) + QStringLiteral(" · ") + kindOr(log.eduCategory);
}

QString MoveToLogDialog::subtitleOf(const EducationLog& log)
{
    // The work number is shown whatever the log's kind is.
    QString text = numbersLine(log.specialWorkNo, log.docNo);
    if (!log.companyName.value_or(QString()).isEmpty())
        text += QStringLiteral(" · ") + *log.companyName;
    return text;
}

void MoveToLogDialog::choose(int index)
{
    // An index outside the list leaves the dialog open and nothing chosen.
    if (index < 0 || index >= logs_.size())
        return;
    // Stored before accept(), which ends exec(); chooseOtherLog reads the choice right after.
    chosen_ = logs_[index];
    accept();
}

std::optional<EducationLog> chooseOtherLog(QWidget* parent, const std::optional<QString>& workerName,
                                           const QList<EducationLog>& logs)
{
    MoveToLogDialog dialog(parent, workerName, logs);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.chosen();
}

// ---- ImportWorkersDialog ----

ImportWorkersDialog::ImportWorkersDialog(QWidget* parent, QList<WorkerProfile> profiles)
    : FormDialog(parent), profiles_(std::move(profiles))
{
    setWindowTitle(QStringLiteral("기존 근로자 불러오기"));
    resize(560, 520);
    auto* column = new QVBoxLayout(this);
    column->addWidget(styledLabel(QStringLiteral("기존 근로자 불러오기"), "dialogTitle"));
    search_ = new QLineEdit;
    search_->setObjectName(QStringLiteral("workerSearch"));
    search_->setPlaceholderText(QStringLiteral("이름으로 검색"));
    markSearchField(search_, 18);
    setRole(search_, "kitSearch");
    connect(search_, &QLineEdit::textChanged, this, [this] { redraw(); });
    column->addWidget(search_);
    // Two nested hosts: redraw() empties rows_ completely, so the stretch that keeps short lists
    // at the top sits in the outer layout, where it survives.
    auto* rowsHost = new QWidget;
    rows_ = new QVBoxLayout(rowsHost);
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(4);
    auto* rowsColumn = new QWidget;
    auto* rowsColumnLayout = new QVBoxLayout(rowsColumn);
    rowsColumnLayout->setContentsMargins(0, 0, 0, 0);
    rowsColumnLayout->addWidget(rowsHost);
    rowsColumnLayout->addStretch(1);
    QWidget* list = plainScrollArea(rowsColumn);
    column->addWidget(list, 1);
    // The lambda reads ticked_ when called, so it reports ticks made after this point. A QSet
    // gives the ids in no fixed order.
    guardPicks(list, [this] { return QStringList(ticked_.cbegin(), ticked_.cend()); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("취소"));
    cancel->setObjectName(QStringLiteral("cancelButton"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel);
    import_ = new QPushButton;
    import_->setObjectName(QStringLiteral("importButton"));
    setRole(import_, "kitNew");
    connect(import_, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(import_);
    column->addLayout(buttons);
    // The first redraw fills the rows and also gives the import button its text and enabled state,
    // so search_, rows_ and import_ must all exist by now.
    redraw();
    search_->setFocus();
}

QList<WorkerProfile> ImportWorkersDialog::shown() const
{
    // Trimmed and lowercased, so " Kim " finds "KIM Minsu". An empty needle is contained in any
    // text and shows the whole list; a profile without a name drops out once something is typed.
    const QString needle = search_->text().trimmed().toLower();
    QList<WorkerProfile> out;
    for (const WorkerProfile& profile : profiles_)
        if (profile.workerName.value_or(QString()).toLower().contains(needle))
            out << profile;
    return out;
}

QList<WorkerProfile> ImportWorkersDialog::ticked() const
{
    QList<WorkerProfile> out;
    // Walks all profiles rather than shown(), so a worker ticked under an earlier search is still
    // imported when the current search hides the row.
    for (const WorkerProfile& profile : profiles_)
        if (ticked_.contains(profile.id))
            out << profile;
    return out;
}

void ImportWorkersDialog::setTicked(const QString& id, bool on)
{
    if (on)
        ticked_.insert(id);
    else
        ticked_.remove(id);
    // The count includes ticks hidden by the search, so it can exceed the ticked boxes in view.
    // With no ticks the button is disabled.
    import_->setText(QStringLiteral("불러오기 (%1)").arg(ticked_.size()));
    import_->setEnabled(!ticked_.isEmpty());
}

QString ImportWorkersDialog::emptyText() const
{
    return shown().isEmpty() ? QStringLiteral("일치하는 근로자가 없습니다.") : QString();
}

void ImportWorkersDialog::redraw()
{
    // takeAt() hands over the layout item but does not delete its widget, so both are disposed of
    // here. deleteLater() waits for the event loop; hiding first keeps old rows from showing among
    // the new ones until then.
    while (QLayoutItem* item = rows_->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    // Called for its side effect: removing a null id leaves the ticks of real ids alone while the
    // button is refreshed, ahead of the early return below.
    setTicked({}, false);
    if (const QString empty = emptyText(); !empty.isEmpty()) {
        rows_->addWidget(styledLabel(empty, "eduHint"));
        return;
    }
    for (const WorkerProfile& profile : shown()) {
        auto* row = new QFrame;
        setRole(row, "eduAttendee");
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(8, 6, 8, 6);
        auto* tick = new QCheckBox;
        // Set before the signal is connected, so restoring a tick does not run setTicked() again.
        tick->setChecked(ticked_.contains(profile.id));
        // The id is captured by value because profile refers into the temporary list from shown(),
        // which is gone after the loop.
        connect(tick, &QCheckBox::toggled, this, [this, id = profile.id](bool on) { setTicked(id, on); });
        line->addWidget(tick);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        const QString name = profile.workerName.value_or(QString());
        texts->addWidget(plainLabel(name.isEmpty() ? QStringLiteral("(이름 없음)") : name, "eduBlockTitle"));
        if (const QString company = attendeeCompanyLine(profile); !company.isEmpty())
            texts->addWidget(plainLabel(company, "eduHint"));
        texts->addWidget(plainLabel(dateOr(profile.submitDate) + QStringLiteral(" · ") + kindOr(profile.eduCategory)
                                        + QStringLiteral(" · ") + numbersLine(profile.specialWorkNo, profile.docNo),
                                    "eduHint"));
        line->addLayout(texts, 1);
        line->addWidget(attendeeBadge(QStringLiteral("사진"), !profile.photoUrls.isEmpty()));
        // An empty signature address counts as missing, the same as none.
        line->addWidget(attendeeBadge(QStringLiteral("서명"), !profile.signatureUrl.value_or(QString()).isEmpty()));
        rows_->addWidget(row);
    }
}

QList<WorkerProfile> chooseWorkersToImport(QWidget* parent, const QList<WorkerProfile>& profiles)
{
    ImportWorkersDialog dialog(parent, profiles);
    // A cancel gives an empty list, so the caller needs no separate case for it.
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.ticked();
}

} // namespace veltaro

#include "moc_edu_attendee_dialogs.cpp"
