#include "desktop/screens/risk/ra_meeting_tab.h"

#include "desktop/screens/risk/ra_meeting_write.h"
#include "platform/clock/clock.h"
#include "services/risk/ra_meeting_pdf.h"
#include "services/risk/ra_meeting_service.h"

#include <QFrame>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace veltaro {

namespace {
const QString kTitle = QStringLiteral("위험성평가 회의록");
const QString kCopy = QStringLiteral("copy");
const QString kDelete = QStringLiteral("delete");
const QString kPdf = QStringLiteral("pdf");

QString trimmed(const std::optional<QString>& text) { return text.value_or(QString()).trimmed(); }

QDate firstOfMonth(QDate date) { return QDate(date.year(), date.month(), 1); }
} // namespace

RaMeetingTab::RaMeetingTab(QWidget* parent)
    : DocListPage(
          DocListSetup<RaMeetingLog>{
              .docType = RaMeetingService::docType,
              .texts = {.newLabel = QStringLiteral("새 회의록"),
                        .emptyText = {},
                        .deleteTitle = QStringLiteral("회의록 삭제"),
                        .deleteQuestion = QStringLiteral("이 회의록을 삭제할까요?")},
              .revision = &RaMeetingService::revision(),
              .list = [](const Site& site) { return RaMeetingService::listLogs(site.id); },
              .idOf = [](const RaMeetingLog& meeting) { return meeting.id; },
              .softDelete = &RaMeetingService::deleteWithArchive,
              .row = [](const RaMeetingLog& meeting) { return DocRowView{{}, kTitle, meta(meeting)}; },
              .editor = [](const Site& site, const std::optional<RaMeetingLog>& meeting,
                           std::function<void()> close) -> QWidget* {
                  return new RaMeetingWrite(site, meeting, std::move(close));
              },
          },
          parent),
      month_(firstOfMonth(Clock::instance().today()))
{
}

RaMeetingTab::~RaMeetingTab() = default;

QString RaMeetingTab::ymd(const QDate& date) { return date.toString(QStringLiteral("yyyy.MM.dd")); }

QString RaMeetingTab::meta(const RaMeetingLog& meeting)
{
    QStringList parts;
    if (const QString workType = trimmed(meeting.workType); !workType.isEmpty())
        parts << workType;
    if (const QString time = trimmed(meeting.meetTime); !time.isEmpty())
        parts << time;
    if (const QString count = trimmed(meeting.attendeeCount); !count.isEmpty())
        parts << QStringLiteral("참석 ") + count + QStringLiteral("명");
    if (meeting.meetDate)
        parts << ymd(*meeting.meetDate);
    return parts.join(QStringLiteral("   ·   "));
}

QList<RaMeetingLog> RaMeetingTab::filter(const QList<RaMeetingLog>& meetings, QDate month, const QString& search)
{
    const QString q = search.trimmed().toLower();
    QList<RaMeetingLog> out;
    for (const RaMeetingLog& meeting : meetings) {
        if (!meeting.meetDate || meeting.meetDate->year() != month.year() || meeting.meetDate->month() != month.month())
            continue;
        if (!q.isEmpty()) {
            const QString searched = QStringList{ymd(*meeting.meetDate), meeting.workType.value_or(QString()),
                                                 meeting.meetTime.value_or(QString()), meeting.place.value_or(QString()),
                                                 meeting.writer.value_or(QString()), meeting.content.value_or(QString())}
                                         .join(QLatin1Char(' '))
                                         .toLower();
            if (!searched.contains(q))
                continue;
        }
        out << meeting;
    }
    return out;
}

QList<RaMeetingLog> RaMeetingTab::filtered() const { return filter(records(), month_, search_); }

QWidget* RaMeetingTab::buildListFace()
{
    auto* host = new QWidget;
    auto* column = new QVBoxLayout(host);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(DocListKit::topBar({DocListKit::newButton(texts_.newLabel, [this] { openNew(); })},
                                         buildSiteDropdown()));
    monthBar_ = DocListKit::monthSearchBar(
        month_, [this] { prevMonth(); }, [this] { nextMonth(); }, QStringLiteral("회의명·공종 검색"),
        [this](const QString& text) { setSearch(text); }, search_);
    column->addWidget(monthBar_);
    auto* divider = new QFrame;
    divider->setFixedHeight(1);
    divider->setProperty("divider", true);
    column->addWidget(divider);
    auto* bodyHost = new QWidget;
    bodyLayout_ = new QVBoxLayout(bodyHost);
    bodyLayout_->setContentsMargins(0, 0, 0, 0);
    column->addWidget(bodyHost, 1);
    body_ = nullptr;
    refreshBody();
    return host;
}

void RaMeetingTab::refreshBody()
{
    if (!bodyLayout_)
        return;
    if (body_) {
        bodyLayout_->removeWidget(body_);
        body_->hide();
        body_->deleteLater();
    }
    body_ = buildBody();
    bodyLayout_->addWidget(body_);
}

QWidget* RaMeetingTab::buildBody()
{
    const QList<RaMeetingLog> shown = filtered();
    if (shown.isEmpty())
        return DocListKit::empty(QStringLiteral("%1년 %2월에 작성한 위험성평가 회의록이 없습니다.")
                                     .arg(month_.year())
                                     .arg(month_.month()));
    auto* host = new QWidget;
    auto* column = new QVBoxLayout(host);
    column->setContentsMargins(16, 8, 16, 0);
    column->setSpacing(8);
    const bool allTicked = std::all_of(shown.cbegin(), shown.cend(),
                                       [this](const RaMeetingLog& m) { return ticked_.contains(m.id); });
    column->addWidget(DocListKit::selectionBar(allTicked, int(ticked_.size()),
                                               [this](bool on) { toggleAll(on); }, [this] { deleteChecked(); }));
    column->addWidget(DocListKit::listView([this, shown](int i) { return buildMeetingRow(shown[i]); },
                                           int(shown.size())),
                      1);
    return host;
}

QWidget* RaMeetingTab::buildMeetingRow(const RaMeetingLog& meeting)
{
    QWidget* row = DocListKit::row(
        ticked_.contains(meeting.id), kTitle, meta(meeting), [this, id = meeting.id](bool on) { setTicked(id, on); },
        [this, meeting] { downloadOne(meeting); }, [this, meeting] { copy(meeting); },
        [this, meeting] { openEditor(meeting); }, [this, meeting] { deleteOne(meeting); });
    for (QPushButton* button : row->findChildren<QPushButton*>()) {
        if (button->text() == QStringLiteral("PDF"))
            button->setEnabled(!isRunning(kPdf, meeting.id));
        else if (button->text() == QStringLiteral("복사"))
            button->setEnabled(!isRunning(kCopy, meeting.id));
    }
    for (QToolButton* button : row->findChildren<QToolButton*>())
        if (button->toolTip() == QStringLiteral("삭제"))
            button->setEnabled(!isRunning(kDelete, meeting.id));
    return row;
}

bool RaMeetingTab::isRunning(const QString& action, const QString& id) const
{
    return running_.contains(action + QLatin1Char(':') + id);
}

void RaMeetingTab::shiftMonth(int months)
{
    month_ = month_.addMonths(months);
    ticked_.clear();
    if (monthBar_)
        monthBar_->setMonth(month_);
    refreshBody();
}

void RaMeetingTab::prevMonth() { shiftMonth(-1); }

void RaMeetingTab::nextMonth() { shiftMonth(1); }

void RaMeetingTab::setSearch(const QString& text)
{
    if (text == search_)
        return;
    search_ = text;
    refreshBody();
}

void RaMeetingTab::setTicked(const QString& id, bool ticked)
{
    ticked_.removeAll(id);
    if (ticked)
        ticked_.append(id);
    refreshBody();
}

void RaMeetingTab::toggleAll(bool ticked)
{
    ticked_.clear();
    if (ticked)
        for (const RaMeetingLog& meeting : filtered())
            ticked_.append(meeting.id);
    refreshBody();
}

template <typename Work, typename Done>
void RaMeetingTab::runRowAction(const QString& action, const QString& id, Work work, Done done,
                                const QString& failureWord)
{
    const QString key = action + QLatin1Char(':') + id;
    running_.insert(key);
    refreshBody();
    auto finish = [this, key] {
        running_.remove(key);
        refreshBody();
    };
    runAsync(
        this, std::move(work),
        [finish, done](auto&&... result) {
            finish();
            done(std::forward<decltype(result)>(result)...);
        },
        [this, finish, failureWord](std::exception_ptr error) {
            finish();
            Toast::showFailure(this, failureWord, error);
        });
}

void RaMeetingTab::copy(const RaMeetingLog& meeting)
{
    if (isRunning(kCopy, meeting.id))
        return;
    runRowAction(
        kCopy, meeting.id, [meeting] { return RaMeetingService::copyLog(meeting); },
        [this](const RaMeetingLog&) {
            Toast::show(this, QStringLiteral("복사했습니다."), 4000);
            reload();
        },
        QStringLiteral("복사"));
}

void RaMeetingTab::deleteOne(const RaMeetingLog& meeting)
{
    if (isRunning(kDelete, meeting.id) ||
        !ConfirmDialog::ask(this, QStringLiteral("회의록 삭제"), QStringLiteral("이 회의록을 삭제할까요?")))
        return;
    runRowAction(
        kDelete, meeting.id, [id = meeting.id] { RaMeetingService::deleteWithArchive(id); }, [this] { reload(); },
        QStringLiteral("삭제"));
}

void RaMeetingTab::deleteChecked()
{
    if (ticked_.isEmpty() || running_.contains(kDelete))
        return;
    if (!ConfirmDialog::ask(this, QStringLiteral("삭제"),
                            QStringLiteral("선택한 %1개 위험성평가 회의록을 삭제할까요?").arg(ticked_.size())))
        return;
    running_.insert(kDelete);
    runAsync(
        this,
        [ids = ticked_] {
            for (const QString& id : ids)
                RaMeetingService::deleteWithArchive(id);
        },
        [this] {
            running_.remove(kDelete);
            ticked_.clear();
            reload();
            refreshBody();
        },
        [this](std::exception_ptr) {
            // Stops at the failing meeting without a message; those before it stay deleted.
            running_.remove(kDelete);
        });
}

void RaMeetingTab::downloadOne(const RaMeetingLog& meeting)
{
    const QString key = kPdf + QLatin1Char(':') + meeting.id;
    if (running_.contains(key))
        return;
    running_.insert(key);
    refreshBody();
    auto finish = [this, key] {
        running_.remove(key);
        refreshBody();
    };
    DocOutput::saveToChosenFolder(
        this, [meeting] { return RaMeetingPdf::buildStored(meeting); }, RaMeetingPdf::fileName(meeting),
        [this, finish](std::optional<QString> path) {
            finish();
            if (path)
                Toast::show(this, QStringLiteral("저장됨: ") + *path);
        },
        [this, finish](std::exception_ptr error) {
            finish();
            Toast::showFailure(this, QStringLiteral("저장"), error);
        });
}

} // namespace veltaro
