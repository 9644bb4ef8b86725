/*
 * Checks the cost records in both directions: statements, their lines, and the proofs and photos
 * attached to them. Reading fills defaults and rejects wrong types with json::RowFormatError,
 * while writing gives a fixed column set in which unset values are null. The two statements treat
 * their amount lists differently: safety lists keep their stored length, environmental ones are
 * brought to ten pairs. A fixed table supplies the environmental rows and the labels of their
 * leaves.
 */
#include "models/cost/cost_attachment.h"
#include "models/cost/cost_lines.h"
#include "models/cost/cost_statement.h"
#include "models/kit/json_fields.h"

#include <gtest/gtest.h>

#include <QJsonArray>

using namespace veltaro;

namespace {
// Column order has to be checked on OrderedColumns, because a QJsonObject returns its keys sorted.
QStringList keysOf(const OrderedColumns& columns)
{
    QStringList keys;
    for (const auto& [key, value] : columns)
        keys << key;
    return keys;
}
} // namespace

TEST(CostStatementRecordTest, DefaultsAndPadding)
{
    // An id alone is enough for a valid statement; the amounts then default to nine lists of three
    // zeros.
    const SafetyHealthCost empty = SafetyHealthCost::fromJson({{"id", "c1"}});
    EXPECT_EQ(empty.round, "총괄분");
    EXPECT_EQ(empty.yearMonth, "");
    EXPECT_EQ(empty.categoryNames.size(), 9);
    EXPECT_EQ(empty.categoryAmounts.size(), 9);
    EXPECT_EQ(empty.categoryAmounts[8], QList<double>({0, 0, 0}));

    const SafetyHealthCost five =
        SafetyHealthCost::fromJson({{"id", "c2"},
                                    {"category_amounts", QJsonArray{QJsonArray{1}, QJsonArray{1, 2, 3}, QJsonArray{},
                                                                    QJsonArray{}, QJsonArray{}}}});
    EXPECT_EQ(five.categoryAmounts.size(), 5) << "stored lists are neither padded nor cut";
    // monthAmount counts categories from 1 and takes the second value of a list. Category 1 holds
    // [1], which has no second value, so it gives 0; category 2 holds [1, 2, 3] and gives 2.
    // Category 9 lies past the five stored lists and 0 lies before the first, and both give 0.
    EXPECT_EQ(five.monthAmount(1), 0);
    EXPECT_EQ(five.monthAmount(2), 2);
    EXPECT_EQ(five.monthAmount(9), 0);
    EXPECT_EQ(five.monthAmount(0), 0);

    // Twelve stored pairs are cut to ten, and the three lists below are filled up to ten with zero
    // pairs.
    QJsonArray twelve;
    for (int i = 0; i < 12; ++i)
        twelve.append(QJsonArray{i, i});
    EXPECT_EQ(EnvironmentalCost::fromJson({{"id", "e1"}, {"leaf_amounts", twelve}}).leafAmounts.size(), 10);
    const EnvironmentalCost three = EnvironmentalCost::fromJson(
        {{"id", "e2"}, {"leaf_amounts", QJsonArray{QJsonArray{5, 6}, QJsonArray{}, QJsonArray{7}}}});
    EXPECT_EQ(three.leafAmounts.size(), 10);
    EXPECT_EQ(three.leafAmounts[9], QList<double>({0, 0}));
    // Leaves count from 0, unlike the categories above. Leaf 1 is an empty list and leaf 2 is [7]
    // with no second value, so both read 0, as do the indexes -1 and 10 outside the list.
    EXPECT_EQ(three.leafPrev(1), 0);
    EXPECT_EQ(three.leafMonth(2), 0);
    EXPECT_EQ(three.leafPrev(-1), 0);
    EXPECT_EQ(three.leafMonth(10), 0);

    CostStatementHeader header;
    header.appropriatedAmount = 2000;
    header.progressRate = 37.5;
    // The progress rate is a percentage: 2000 * 37.5 / 100 = 750.
    EXPECT_DOUBLE_EQ(header.baseAmount(), 750);
    // A quoted number is refused, not converted, and a row without an id fails as well.
    EXPECT_THROW(SafetyHealthCost::fromJson({{"id", "c3"}, {"appropriated_amount", "100"}}), json::RowFormatError);
    EXPECT_THROW(EnvironmentalCost::fromJson({{"year_month", "2025-03"}}), json::RowFormatError);
}

TEST(CostStatementRecordTest, WritesItsColumnsInOrderWithoutIdAndNullsAsNull)
{
    SafetyHealthCost shc =
        SafetyHealthCost::fromJson({{"id", "c1"}, {"year_month", "2025-03"}, {"contract_amount", 5000}});
    EXPECT_EQ(
        keysOf(shc.columns()),
        QStringList({"site_id", "year_month", "round", "company_name", "project_name", "address", "representative",
                     "contract_amount", "contract_period", "client_name", "progress_rate", "appropriated_amount",
                     "writer", "reviewer", "seal_writer", "seal_reviewer", "category_names", "category_amounts"}));
    const QJsonObject map = shc.toMap();
    // The map carries the same 18 columns as the list above, so no column is lost or doubled on
    // the way to JSON.
    EXPECT_EQ(map.size(), 18);
    EXPECT_FALSE(map.contains("id"));
    EXPECT_TRUE(map.value("writer").isNull()) << "a null field clears the column";
    EXPECT_EQ(map.value("contract_amount").toDouble(), 5000);
    EXPECT_EQ(map.value("category_amounts").toArray().size(), 9);
    // The written map has no id and fromJson demands one, so an id is added before reading back.
    QJsonObject stored = map;
    stored.insert("id", "c2");
    const SafetyHealthCost back = SafetyHealthCost::fromJson(stored);
    EXPECT_EQ(back.yearMonth, "2025-03");
    EXPECT_EQ(back.categoryNames, SafetyHealthCost::defaultCategoryNames());

    // Compared with the safety statement, this one has no writer or seal_writer column, and a
    // single leaf_amounts column replaces the two category columns.
    const EnvironmentalCost env = EnvironmentalCost::fromJson({{"id", "e1"}});
    EXPECT_EQ(keysOf(env.columns()),
              QStringList({"site_id", "year_month", "round", "company_name", "project_name", "address",
                           "representative", "contract_amount", "contract_period", "client_name", "progress_rate",
                           "appropriated_amount", "reviewer", "seal_reviewer", "leaf_amounts"}));
    EXPECT_EQ(env.toMap().value("leaf_amounts").toArray(),
              QJsonArray({QJsonArray{0, 0}, QJsonArray{0, 0}, QJsonArray{0, 0}, QJsonArray{0, 0}, QJsonArray{0, 0},
                          QJsonArray{0, 0}, QJsonArray{0, 0}, QJsonArray{0, 0}, QJsonArray{0, 0}, QJsonArray{0, 0}}));
}

TEST(CostStatementRecordTest, EnvironmentalTableAndLeafLabels)
{
    const QList<EnvRow>& rows = envRows();
    // A fatal check, because the lines below index up to row 14.
    ASSERT_EQ(rows.size(), 15);
    EXPECT_EQ(rows[10].label, "· 건설폐기물처리");
    EXPECT_EQ(rows[10].level, 4);
    EXPECT_EQ(rows[13].label, "2. 환경관리비(간접공사비)");
    EXPECT_EQ(rows[13].leaf, 9);
    EXPECT_EQ(rows[14].label, "계");
    EXPECT_EQ(rows[14].children.size(), 10);
    int leaves = 0;
    for (const EnvRow& row : rows) {
        // Each row has either a leaf number or children, never both and never neither. With ten
        // leaves among 15 rows, five rows have children.
        EXPECT_NE(row.leaf.has_value(), !row.children.isEmpty()) << row.label.toStdString();
        leaves += row.leaf ? 1 : 0;
    }
    EXPECT_EQ(leaves, 10);

    // Leaf numbers are not row indexes: leaf 6 carries the label of row 10, and leaf 9 that of row
    // 13. Numbers outside 0 to 9 get a generic label built from the number itself.
    const QList<std::pair<int, QString>> labels{{9, "2. 환경관리비(간접공사비)"},
                                                {6, "· 건설폐기물처리"},
                                                {0, "a. 비산먼지 방지시설"},
                                                {10, "항목 10"},
                                                {-1, "항목 -1"}};
    for (const auto& [leaf, label] : labels)
        EXPECT_EQ(envLeafLabel(leaf), label) << leaf;
}

TEST(CostLineRecordTest, ReadsAndWritesLines)
{
    // A used date may come as a timestamp or as a plain day; both give the day alone.
    const SafetyHealthCostItem item = SafetyHealthCostItem::fromJson({{"id", "i1"},
                                                                      {"cost_id", "c1"},
                                                                      {"category_no", 3.0},
                                                                      {"used_date", "2025-03-05T00:00:00"},
                                                                      {"unit_price", 15000},
                                                                      {"quantity", QJsonValue()}});
    EXPECT_EQ(item.categoryNo, 3);
    EXPECT_EQ(item.usedDate, QDate(2025, 3, 5));
    EXPECT_EQ(item.amount(), 0) << "a missing quantity counts 0";
    EXPECT_EQ(SafetyHealthCostItem::fromJson({{"id", "i2"}, {"cost_id", "c1"}, {"used_date", "2025-03-06"}}).usedDate,
              QDate(2025, 3, 6));
    // A fractional leaf number is cut, not rounded, so 7.9 gives 7, and a missing one gives 0.
    EXPECT_EQ(EnvCostItem::fromJson({{"id", "i3"}, {"cost_id", "c1"}, {"leaf_no", 7.9}}).leafNo, 7);
    EXPECT_EQ(EnvCostItem::fromJson({{"id", "i3"}, {"cost_id", "c1"}}).leafNo, 0);

    // In turn: no cost_id, no id, a quoted price, and a date that cannot be read. Unlike the
    // missing quantity above, none of these is tolerated.
    for (const QJsonObject& broken : {QJsonObject{{"id", "i"}}, QJsonObject{{"cost_id", "c"}},
                                      QJsonObject{{"id", "i"}, {"cost_id", "c"}, {"unit_price", "100"}},
                                      QJsonObject{{"id", "i"}, {"cost_id", "c"}, {"used_date", "어제"}}})
        EXPECT_THROW(SafetyHealthCostItem::fromJson(broken), json::RowFormatError);

    SafetyHealthCostItem line;
    line.categoryNo = 2;
    line.usedDate = QDate(2025, 3, 5);
    line.unitPrice = 1200;
    line.quantity = 2.5;
    EXPECT_EQ(line.amount(), 3000);
    // The owning statement's id is passed in when writing, so a line can be built before that id
    // is known. The line's own id is not among the keys.
    const QJsonObject map = line.toMap("c9");
    EXPECT_EQ(map.keys(),
              QStringList({"category_no", "cost_id", "description", "note", "quantity", "unit_price", "used_date"}));
    // The day goes out as midnight with milliseconds and no offset, a form the reader above also
    // accepts in its shorter spelling.
    EXPECT_EQ(map.value("used_date").toString(), "2025-03-05T00:00:00.000");
    EXPECT_EQ(map.value("cost_id").toString(), "c9");
    EXPECT_TRUE(map.value("note").isNull());
    // An unset day is written as null, while an unset leaf number is written as 0.
    EXPECT_TRUE(EnvCostItem().toMap("c9").value("used_date").isNull());
    EXPECT_EQ(EnvCostItem().toMap("c9").value("leaf_no").toInt(), 0);
}

TEST(CostAttachmentRecordTest, ReadsFilesAndPhotos)
{
    // A missing file name reads as empty text, but a proof without its cost_id is refused.
    const CostProof proof = CostProof::fromJson({{"id", "p1"}, {"cost_id", "c1"}, {"file_size", 2048}});
    EXPECT_EQ(proof.fileName, "");
    EXPECT_EQ(proof.fileSize, 2048);
    EXPECT_THROW(CostProof::fromJson({{"id", "p1"}}), json::RowFormatError);

    const CostPhoto photo = CostPhoto::fromJson({{"id", "f1"},
                                                 {"cost_id", "c1"},
                                                 {"sort_order", 2.7},
                                                 {"caption", "03-05 - 안전망"},
                                                 {"created_at", "2025-03-05T09:00:00+09:00"}});
    // 2.7 is cut to 2, as with the leaf numbers.
    EXPECT_EQ(photo.sortOrder, 2);
    EXPECT_FALSE(photo.photoDate.has_value());
    EXPECT_TRUE(photo.createdAt.has_value());
    // copyWith returns a changed copy that keeps the id; the last check makes sure the source
    // photo still has its old caption.
    const CostPhoto edited = photo.copyWith(QStringLiteral("새 설명"));
    EXPECT_EQ(edited.caption, "새 설명");
    EXPECT_EQ(edited.id, "f1");
    EXPECT_EQ(photo.caption, "03-05 - 안전망");
    // An absent photo date is fine, as shown above, but one that is present and unreadable throws.
    EXPECT_THROW(CostPhoto::fromJson({{"id", "f1"}, {"cost_id", "c1"}, {"photo_date", "오늘"}}), json::RowFormatError);
}
