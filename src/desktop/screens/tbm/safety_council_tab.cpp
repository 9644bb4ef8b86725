#include "desktop/screens/tbm/safety_council_tab.h"

#include "desktop/screens/tbm/safety_council_write.h"
#include "desktop/widgets/core/doc_list_kit.h"
#include "desktop/widgets/core/doc_output.h"
#include "platform/clock/clock.h"
#include "services/archive/document_archive_service.h"
#include "services/tbm/safety_council_pdf.h"
#include "services/tbm/safety_council_service.h"
#include "theme/app_colors.h"
#include "widgets/confirm_dialog.h"
#include "widgets/toast.h"

#include <QFrame>
#include <QPushButton>
#include <QVBoxLayout>

namespace veltaro {

namespace {
const QString& kTitle = SafetyCouncilPdf::docType;

QString trimmed(const std::optional<QString>& text) { return text.value_or(QString()).trimmed(); }

QString dotted(const QDate& date) { return date.toString(QStringLiteral("yyyy.MM.dd")); }

// What a selected delete got through before it stopped.
struct DeleteRun {
    QStringList deleted;
    QString error;
};
} // namespace

SafetyCouncilTab::SafetyCouncilTab(QWidget* parent)
    : DocListPage(
          DocListSetup<SafetyCouncilLog>{
              .docType = docType,
              .texts = {.newLabel = QStringLiteral("새 회의록"),
                        .emptyText = {},
                        .deleteTitle = QStringLiteral("회의록 삭제"),
                        .deleteQuestion = QStringLiteral("이 회의록을 삭제할까요?")},
              .revision = &SafetyCouncilService::revision(),
              .list = [](const Site& site) { return SafetyCouncilService::listLogs(site.id); },
              .idOf = [](const SafetyCouncilLog& log) { return log.id; },
              .softDelete = [](const QString& id) { SafetyCouncilService::softDeleteLog(id); },
              .row = [](const SafetyCouncilLog& log) { return DocRowView{{}, kTitle, subtitle(log)}; },
              .editor = [](const Site& site, const std::optional<SafetyCouncilLog>& log, std::function<void()> close)
                  -> QWidget* { return new SafetyCouncilWrite(site, log, std::move(close)); },
          },
          parent),
      month_(Clock::instance().today().addDays(1 - Clock::instance().today().day()))
{
}

QList<SafetyCouncilLog> SafetyCouncilTab::shownIn(const QList<SafetyCouncilLog>& logs, QDate month,
                                                  const QString& search)
{
    const QString needle = search.trimmed().toLower();
    QList<SafetyCouncilLog> shown;
    for (const SafetyCouncilLog& log : logs) {
        if (!log.meetDate || log.meetDate->year() != month.year() || log.meetDate->month() != month.month())
            continue;
        const QString line = QStringList{dotted(*log.meetDate), log.round.value_or(QString()),
                                         log.meetTime.value_or(QString()), log.place.value_or(QString()),
                                         log.writer.value_or(QString())}
                                 .join(QLatin1Char(' '))
                                 .toLower();
        if (needle.isEmpty() || line.contains(needle))
            shown.append(log);
    }
    return shown;
}

QString SafetyCouncilTab::subtitle(const SafetyCouncilLog& log)
{
    QStringList parts;
    if (const QString round = trimmed(log.round); !round.isEmpty())
        parts << round;
    if (const QString time = trimmed(log.meetTime); !time.isEmpty())
        parts << time;
    if (const QString count = trimmed(log.attendeeCount); !count.isEmpty())
        parts << QStringLiteral("참석 ") + count + QStringLiteral("명");
    if (log.meetDate)
        parts << dotted(*log.meetDate);
    return parts.join(QStringLiteral("   ·   "));
}

QWidget* SafetyCouncilTab::buildListFace()
{
    auto* host = new QWidget;
    auto* column = new QVBoxLayout(host);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(DocListKit::topBar({DocListKit::newButton(texts_.newLabel, [this] { openNew(); })},
                                         buildSiteDropdown()));
    monthBar_ = DocListKit::monthSearchBar(
        month_, [this] { showPreviousMonth(); }, [this] { showNextMonth(); }, QStringLiteral("회의차수·참석업체 검색"),
        [this](const QString& text) { setSearch(text); }, search_);
    column->addWidget(monthBar_);
    auto* divider = new QFrame;
    divider->setFixedHeight(1);
    divider->setProperty("divider", true);
    column->addWidget(divider);
    results_ = buildResults();
    column->addWidget(results_, 1);
    return host;
}

QWidget* SafetyCouncilTab::buildResults()
{
    const QList<SafetyCouncilLog> shown = shownLogs();
    if (shown.isEmpty())
        return buildMessage(QStringLiteral("%1년 %2월에 작성한 안전보건협의체 회의록이 없습니다.")
                                .arg(month_.year())
                                .arg(month_.month()));
    auto* host = new QWidget;
    auto* column = new QVBoxLayout(host);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const bool allTicked =
        std::all_of(shown.cbegin(), shown.cend(), [&](const SafetyCouncilLog& log) { return selection_.contains(log.id); });
    column->addWidget(DocListKit::selectionBar(allTicked, int(selection_.size()), [this](bool on) { tickAll(on); },
                                               [this] { deleteSelected(); }));
    column->addWidget(DocListKit::listView([this, shown](int index) { return buildRow(shown[index]); },
                                           int(shown.size())),
                      1);
    return host;
}

QWidget* SafetyCouncilTab::buildRow(const SafetyCouncilLog& log)
{
    return DocListKit::row(
        selection_.contains(log.id), kTitle, subtitle(log), [this, id = log.id](bool on) { setTicked(id, on); },
        [this, log] { downloadPdf(log); }, [this, log] { copyLog(log); }, [this, log] { openEditor(log); },
        [this, log] { deleteRecord(log); });
}

void SafetyCouncilTab::refreshResults()
{
    if (!results_ || isEditing())
        return;
    auto* layout = results_->parentWidget() ? results_->parentWidget()->layout() : nullptr;
    QWidget* fresh = buildResults();
    if (layout) {
        layout->replaceWidget(results_, fresh);
        results_->hide();
        results_->deleteLater();
    }
    results_ = fresh;
}

void SafetyCouncilTab::moveMonth(int months)
{
    month_ = month_.addMonths(months);
    selection_.clear();
    if (monthBar_)
        monthBar_->setMonth(month_);
    refreshResults();
}

void SafetyCouncilTab::setSearch(const QString& text)
{
    search_ = text;
    refreshResults();
}

void SafetyCouncilTab::setTicked(const QString& id, bool ticked)
{
    selection_.removeAll(id);
    if (ticked)
        selection_.append(id);
    refreshResults();
}

void SafetyCouncilTab::tickAll(bool ticked)
{
    selection_.clear();
    if (ticked) {
        for (const SafetyCouncilLog& log : shownLogs())
            selection_.append(log.id);
    }
    refreshResults();
}

void SafetyCouncilTab::deleteSelected()
{
    if (selection_.isEmpty())
        return;
    if (!ConfirmDialog::ask(this, QStringLiteral("삭제"),
                            QStringLiteral("선택한 %1개 안전보건협의체 회의록을 삭제할까요?").arg(selection_.size())))
        return;
    runAsync(
        this,
        [ids = selection_] {
            DeleteRun run;
            for (const QString& id : ids) {
                try {
                    SafetyCouncilService::softDeleteLog(id);
                } catch (...) {
                    run.error = failureMessage(QStringLiteral("삭제"), std::current_exception());
                    break;
                }
                DocumentArchiveService::remove(docType, id);
                run.deleted << id;
            }
            return run;
        },
        [this](DeleteRun run) {
            for (const QString& id : std::as_const(run.deleted))
                selection_.removeAll(id);
            if (!run.error.isEmpty())
                Toast::show(this, run.error);
            reload();
        },
        [this](std::exception_ptr error) { Toast::showFailure(this, QStringLiteral("삭제"), error); });
}

void SafetyCouncilTab::copyLog(const SafetyCouncilLog& log)
{
    runAsync(
        this,
        [log, today = Clock::instance().today()] {
            SafetyCouncilLog copy = log;
            copy.id.clear();
            copy.meetDate = today;
            copy.statutory = SafetyCouncilLog::pad(log.statutory);
            const QString id = SafetyCouncilService::createLog(copy).id;
            SafetyCouncilService::replaceExtraRows(id, SafetyCouncilService::listExtraRows(log.id));
            QList<SafetyCouncilAttendee> attendees = SafetyCouncilService::listAttendees(log.id);
            for (SafetyCouncilAttendee& attendee : attendees)
                attendee.signature.reset();
            SafetyCouncilService::replaceAttendees(id, attendees);
        },
        [this] {
            Toast::show(this, QStringLiteral("복사했습니다."));
            reload();
        },
        [this](std::exception_ptr error) { Toast::showFailure(this, QStringLiteral("복사"), error); });
}

void SafetyCouncilTab::downloadPdf(const SafetyCouncilLog& log)
{
    DocOutput::saveToChosenFolder(
        this, [log] { return SafetyCouncilPdf::buildStored(log); }, SafetyCouncilPdf::fileName(log.meetDate),
        [this](std::optional<QString> path) {
            if (path)
                Toast::show(this, QStringLiteral("저장됨: ") + *path);
        },
        [this](std::exception_ptr error) { Toast::showFailure(this, QStringLiteral("저장"), error); });
}

} // namespace veltaro
