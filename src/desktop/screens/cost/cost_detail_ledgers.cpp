// The two ledgers' detail pages: what each reads, shows and writes.
#include "desktop/screens/cost/cost_detail_page.h"

#include "desktop/screens/cost/env_cost_write_screen.h"
#include "desktop/screens/cost/safety_health_cost_write_screen.h"
#include "models/cost/cost_money.h"
#include "platform/async/together.h"
#include "services/cost/cost_statement_services.h"

namespace veltaro {

namespace {
// The assignment goes through the CostLineFields base, so just the fields both ledgers share are
// copied; the group is passed in, since each ledger keeps it under another name.
template <typename Item>
CostDetailLine detailLineOf(const Item& item, int group)
{
    CostDetailLine line;
    static_cast<CostLineFields&>(line) = item;
    line.group = group;
    return line;
}

// The way back from detailLineOf. The member pointer says which field takes the group, so one
// template serves both ledgers: a line with group 3 becomes an item whose categoryNo, or leafNo,
// is 3.
template <typename Item>
QList<Item> itemsOf(const QList<CostDetailLine>& lines, int Item::*number)
{
    QList<Item> items;
    for (const CostDetailLine& line : lines) {
        Item item;
        static_cast<CostLineFields&>(item) = line;
        // Emptied after the copy, which would otherwise overwrite it: the items go to the service
        // without an id, as a fresh set in place of the stored one.
        item.id.clear();
        item.*number = line.group;
        items.append(item);
    }
    return items;
}

CostDetailSetup shcSetup()
{
    return {.ledger = SafetyHealthCostWriteScreen::ledger(),
            .heading = QStringLiteral("상세내역서"),
            .detailWord = QStringLiteral("상세"),
            .recordedWord = QStringLiteral("금월"),
            .emptyGroup = QStringLiteral("이번 달 사용 내역 없음"),
            .plainCells = true,
            .open =
                [](const QString& id) {
                    // The statement and its lines at once: one round trip.
                    SafetyHealthCost statement;
                    // Each job fills its own local through a reference, so the two share nothing;
                    // both locals are read only once runTogether has returned.
                    QList<SafetyHealthCostItem> items;
                    runTogether({[&] { statement = SafetyHealthCostService::getById(id); },
                                 [&] { items = SafetyHealthCostService::listItems(id); }});
                    CostDetailOpening opening;
                    opening.title = costmoney::titleYearMonth(statement.yearMonth)
                                    + QStringLiteral(" 산업안전보건관리비 상세내역서");
                    // Nine groups stand whatever the statement holds. Names are indexed from 0 and
                    // categories from 1, so category 3 reads categoryNames[2]; with seven names,
                    // category 8 is captioned "항목 8".
                    for (int n = 1; n <= 9; ++n)
                        opening.groups.append(
                            {n,
                             n <= statement.categoryNames.size()
                                 ? QString::number(n) + QStringLiteral(". ") + statement.categoryNames[n - 1]
                                 : QStringLiteral("항목 ") + QString::number(n),
                             statement.monthAmount(n)});
                    for (const SafetyHealthCostItem& item : items)
                        opening.lines.append(detailLineOf(item, item.categoryNo));
                    return opening;
                },
            .replace =
                [](const QString& id, const QList<CostDetailLine>& lines) {
                    // Lines whose category lies outside 1 to 9 are in this list too, with their
                    // number unchanged, so a save does not drop them.
                    SafetyHealthCostService::saveItems(id, itemsOf(lines, &SafetyHealthCostItem::categoryNo));
                }};
}

CostDetailSetup envSetup()
{
    // Designated initializers must follow the order in which CostDetailSetup declares its fields.
    // With plainCells false, a zero is shown as an empty cell.
    return {.ledger = EnvCostWriteScreen::ledger(),
            .heading = QStringLiteral("세부내역서"),
            .detailWord = QStringLiteral("세부"),
            .recordedWord = QStringLiteral("금회"),
            .emptyGroup = QStringLiteral("내역 없음"),
            .plainCells = false,
            .open =
                [](const QString& id) {
                    EnvironmentalCost statement;
                    QList<EnvCostItem> items;
                    runTogether({[&] { statement = EnvironmentalCostService::getById(id); },
                                 [&] { items = EnvironmentalCostService::listItems(id); }});
                    CostDetailOpening opening;
                    opening.title = QStringLiteral("환경관리비 세부내역서");
                    // Leaves count from 0, unlike the categories above, and the index itself is
                    // the group number that leafNo is matched with.
                    for (int leaf = 0; leaf < EnvironmentalCost::leafCount; ++leaf)
                        opening.groups.append({leaf, envLeafLabel(leaf), statement.leafMonth(leaf)});
                    for (const EnvCostItem& item : items)
                        opening.lines.append(detailLineOf(item, item.leafNo));
                    return opening;
                },
            .replace =
                [](const QString& id, const QList<CostDetailLine>& lines) {
                    EnvironmentalCostService::saveItems(id, itemsOf(lines, &EnvCostItem::leafNo));
                }};
}
} // namespace

// The setup is built anew for each page and moved into the base, which holds all the behaviour;
// this class just chooses the ledger.
SafetyHealthCostDetailScreen::SafetyHealthCostDetailScreen(QString id, QWidget* parent)
    : CostDetailPage(shcSetup(), std::move(id), parent)
{
}

EnvCostDetailScreen::EnvCostDetailScreen(QString id, QWidget* parent)
    : CostDetailPage(envSetup(), std::move(id), parent)
{
}

} // namespace veltaro
