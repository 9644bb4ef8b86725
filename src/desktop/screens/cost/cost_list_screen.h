#pragma once

#include "desktop/screens/cost/cost_list_kit.h"
#include "desktop/widgets/kit/month_list_base.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace veltaro {

class RevisionCounter;

// What one ledger's list is told.
template <typename Record>
struct CostListSetup {
    QString docName; // "산업안전보건관리비"
    QString base;    // "/desktop/shc"
    RevisionCounter* revision = nullptr;
    std::function<QList<Record>(const QStringList& siteIds)> list; // worker thread
    std::function<QString(const Record&)> deleteQuestion;
    // Stores a copy of the record with its lines and answers the month it is filed in
    // (worker thread).
    std::function<QString(const Record&)> copy;
    // The four sections of the stored record (worker thread).
    std::function<QByteArray(const Record&)> pdf;
};

// A cost ledger's list, a month list with round tabs: the app bar (back to the forms,
// "새 작성" in the chosen round), the seven rounds, "년월·공사명 검색", "PDF 다운로드" of the
// ticked rows, and rows whose "PDF" goes into Downloads and whose "복사" goes to the next month.
// The statements open on their own routes. Defined for the two ledgers in cost_list_screen.cpp.
template <typename Record>
class CostListScreen : public MonthListPage<Record> {
public:
    // "/desktop/shc/new?round=<round>" or "/desktop/shc/<id>".
    void openStatement(const std::optional<Record>& record);

protected:
    explicit CostListScreen(CostListSetup<Record> setup, QWidget* parent = nullptr);

    // No site: the bars stay over the empty text.
    bool listsWithoutSite() const override { return true; }

    QWidget* buildTopBar() override;

private:
    static MonthListSetup<Record> monthListSetup(const CostListSetup<Record>& cost, CostListScreen* page);

    void go(const QString& address);

    QString base_;
};

// "/desktop/shc"
class SafetyHealthCostListScreen : public CostListScreen<SafetyHealthCost> {
public:
    explicit SafetyHealthCostListScreen(QWidget* parent = nullptr);
};

// "/desktop/env"
class EnvCostListScreen : public CostListScreen<EnvironmentalCost> {
public:
    explicit EnvCostListScreen(QWidget* parent = nullptr);
};

} // namespace veltaro
