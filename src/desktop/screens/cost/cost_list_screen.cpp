/*
 * Sets up the generic month list page for a cost ledger. The ledger's CostListSetup passes through
 * monthListSetup, which wraps its functions in the callbacks the base page is constructed with.
 * Opening a record builds no editor here: the editor callback leads to openStatement, which makes
 * an address from base_ and passes it to the router through go.
 */
#include "desktop/screens/cost/cost_list_screen.h"

#include "desktop/desktop_router.h"
#include "desktop/form_page_shell.h"
#include "desktop/widgets/kit/doc_list_kit.h"
#include "desktop/widgets/kit/kit_icons.h"
#include "desktop/widgets/kit/month_list_setup.h"
#include "models/cost/cost_money.h"
#include "services/cost/cost_pdf_files.h"
#include "theme/app_colors.h"
#include "theme/theme_roles.h"
#include "widgets/controls.h"

#include <QHBoxLayout>
#include <QTimer>
#include <QToolButton>

namespace veltaro {

namespace {
// "복사했습니다." for a copy in the next month; a copy that skipped months, because they hold
// a statement of the round already, names the month it went to.
QString copiedTo(const QString& from, const QString& to)
{
    // From March, a copy in April gets the plain message; a copy in May says that April exists
    // already and May was used.
    if (to == costmoney::nextYearMonth(from))
        return QStringLiteral("복사했습니다.");
    // Only the first skipped month is named: for a copy from March to June the message gives April
    // as taken and leaves May out.
    const QString next = costmoney::nextYearMonth(from);
    return QStringLiteral("%1은 이미 있어 %2로 복사했습니다.")
        .arg(costmoney::titleYearMonth(next), costmoney::titleYearMonth(to));
}
} // namespace

template <typename Record>
void CostListScreen<Record>::openStatement(const std::optional<Record>& record)
{
    // A new statement carries the round of the tab on show, so it starts in the list the user is
    // looking at.
    go(base_ + (record ? QLatin1Char('/') + record->id : QStringLiteral("/new?round=") + this->shownRound()));
}

// The base is constructed before base_, so monthListSetup may only store the page pointer in
// callbacks, not use it. It takes setup by const reference, which leaves setup.base intact for
// base_.
template <typename Record>
CostListScreen<Record>::CostListScreen(CostListSetup<Record> setup, QWidget* parent)
    : MonthListPage<Record>(monthListSetup(setup, this), parent), base_(setup.base)
{
}

template <typename Record>
QWidget* CostListScreen<Record>::buildTopBar()
{
    auto* bar = new QWidget;
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(24, 20, 24, 8);
    QToolButton* back = iconButton(
        kitIcon(KitIcon::chevronLeft, AppColors::text, 24), QStringLiteral("양식 목록"),
        [this] { go(FormPageShell::formsAddress); }, 24);
    back->setObjectName(QStringLiteral("backButton"));
    row->addWidget(back);
    row->addWidget(styledLabel(this->setup().docType, "formHeading"), 1);
    QPushButton* add = DocListKit::newButton(this->texts_.newLabel, [this] { openStatement(std::nullopt); });
    add->setObjectName(QStringLiteral("costNewButton"));
    row->addWidget(add);
    return bar;
}

// The callbacks outlive the setup, which is a constructor parameter, so they hold copies of
// docName and the ledger's functions and no reference to cost.
template <typename Record>
MonthListSetup<Record> CostListScreen<Record>::monthListSetup(const CostListSetup<Record>& cost, CostListScreen* page)
{
    const QString docName = cost.docName;
    const auto pdf = cost.pdf;
    return {
        .list = {.docType = docName,
                 .texts = {.newLabel = QStringLiteral("새 작성"), .deleteTitle = QStringLiteral("삭제")},
                 .revision = cost.revision,
                 .list = [list = cost.list](const QString& siteId) { return list({siteId}); },
                 .idOf = [](const Record& r) { return r.id; },
                 .row =
                     [docName](const Record& r) {
                         return DocRowView{{},
                                           costmoney::titleYearMonth(r.yearMonth) + QLatin1Char(' ') + docName
                                               + QStringLiteral(" 사용내역서"),
                                           costlist::subtitle(r)};
                     },
                 // The statement is a route of its own, opened once the list has settled.
                 .editor = [page](const Site&, const std::optional<Record>& record, auto) -> QWidget* {
                     // The record is captured by value because the call runs on a later pass of
                     // the event loop, after the reference may have ended. With page as the
                     // timer's context, the call is dropped if the page is destroyed first.
                     QTimer::singleShot(0, page, [page, record] { page->openStatement(record); });
                     return nullptr;
                 }},
        .texts = {.searchHint = QStringLiteral("년월·공사명 검색"),
                  .emptyMonth = QStringLiteral("%1년 %2월 ") + docName + QStringLiteral("가 없습니다."),
                  .deleteTicked = QStringLiteral("선택한 %1개 ") + docName + QStringLiteral("를 삭제할까요?")},
        .monthOf = [](const Record& r) { return costmoney::monthOf(r.yearMonth); },
        .searchKeys = [](const Record& r) { return costlist::searchKeys(r); },
        .copySaying = [copy = cost.copy](const Record& r) { return copiedTo(r.yearMonth, copy(r)); },
        .saveFile = [pdf, docName](const Record& r) { return costpdf::saveToDownloads(r.yearMonth, docName, pdf(r)); },
        .deleteQuestionOf = cost.deleteQuestion,
        .deletedToast = QStringLiteral("삭제되었습니다"),
        .rounds = {.names = costRounds(), .roundOf = [](const Record& r) { return r.round; }},
        .tickedDownload = {.name = [docName](const Record& r) { return costpdf::fileName(r.yearMonth, docName); },
                           .save =
                               [pdf, docName](const Record& r, int copy) {
                                   // The name is asked for with the month and docName alone, so
                                   // ticked statements of two rounds in one month ask for the same
                                   // name; copy is the only argument that can tell them apart.
                                   return costpdf::saveToDownloads(r.yearMonth, docName, pdf(r), copy);
                               }},
    };
}

template <typename Record>
void CostListScreen<Record>::go(const QString& address)
{
    // Without a router above the page, the click does nothing.
    if (DesktopRouter* router = DesktopRouter::of(this))
        router->go(address);
}

// The member functions are defined in this source file, so a further record type links only once
// it is instantiated here too.
template class CostListScreen<SafetyHealthCost>;
template class CostListScreen<EnvironmentalCost>;

} // namespace veltaro
