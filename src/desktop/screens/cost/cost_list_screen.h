#pragma once

#include "desktop/desktop_router.h"
#include "desktop/form_page_shell.h"
#include "desktop/screens/cost/cost_list_kit.h"
#include "desktop/widgets/core/kit_icons.h"
#include "desktop/widgets/core/month_list_page.h"
#include "models/cost/cost_money.h"
#include "services/cost/cost_pdf_kit.h"
#include "theme/theme_roles.h"
#include "widgets/controls.h"

#include <QHBoxLayout>
#include <QTimer>
#include <QToolButton>

namespace veltaro {

// What one ledger's list is told.
template <typename Record>
struct CostListSetup {
    QString docName;     // "산업안전보건관리비"
    QString base;        // "/desktop/shc"
    RevisionCounter* revision = nullptr;
    std::function<QList<Record>(const QStringList& siteIds)> list;       // worker thread
    std::function<void(const QString& id)> softDelete;                  // worker thread
    std::function<QString(const Record&)> deleteQuestion;
    // Stores a copy of the record with its lines, answers nothing (worker thread).
    std::function<void(const Record&)> copy;
    // The four sections of the stored record (worker thread).
    std::function<QByteArray(const Record&)> pdf;
};

// A cost ledger's list, a month list with round tabs: the app bar (back to the forms,
// "새 작성" in the chosen round), the seven rounds, "년월·공사명 검색", "PDF 다운로드" of the
// ticked rows, and rows whose "PDF" goes into Downloads and whose "복사" goes to the next month.
// The statements open on their own routes.
template <typename Record>
class CostListScreen : public MonthListPage<Record> {
public:
    // "/desktop/shc/new?round=<round>" or "/desktop/shc/<id>".
    void openStatement(const std::optional<Record>& record)
    {
        go(base_ + (record ? QLatin1Char('/') + record->id : QStringLiteral("/new?round=") + this->shownRound()));
    }

protected:
    explicit CostListScreen(CostListSetup<Record> setup, QWidget* parent = nullptr)
        : MonthListPage<Record>(monthListSetup(setup, this), parent), base_(setup.base)
    {
    }

    // No site: the bars stay over the empty text.
    bool listsWithoutSite() const override { return true; }

    QWidget* buildTopBar() override
    {
        auto* bar = new QWidget;
        auto* row = new QHBoxLayout(bar);
        row->setContentsMargins(24, 20, 24, 8);
        QToolButton* back = iconButton(kitIcon(KitIcon::chevronLeft, AppColors::text, 24), QStringLiteral("양식 목록"),
                                       [this] { go(FormPageShell::formsAddress); }, 24);
        back->setObjectName(QStringLiteral("backButton"));
        row->addWidget(back);
        row->addWidget(styledLabel(this->setup().docType, "formHeading"), 1);
        QPushButton* add = DocListKit::newButton(this->texts_.newLabel, [this] { openStatement(std::nullopt); });
        add->setObjectName(QStringLiteral("costNewButton"));
        row->addWidget(add);
        return bar;
    }

private:
    static MonthListSetup<Record> monthListSetup(const CostListSetup<Record>& cost, CostListScreen* page)
    {
        const QString docName = cost.docName;
        const auto pdf = cost.pdf;
        return {
            .list = {.docType = docName,
                     .texts = {.newLabel = QStringLiteral("새 작성"), .deleteTitle = QStringLiteral("삭제")},
                     .revision = cost.revision,
                     .list = [list = cost.list](const Site& site) { return list({site.id}); },
                     .idOf = [](const Record& r) { return r.id; },
                     .softDelete = cost.softDelete,
                     .row = [docName](const Record& r) {
                         return DocRowView{{}, costmoney::titleYearMonth(r.yearMonth) + QLatin1Char(' ') + docName +
                                                   QStringLiteral(" 사용내역서"),
                                           costlist::subtitle(r)};
                     },
                     // The statement is a route of its own, opened once the list has settled.
                     .editor = [page](const Site&, const std::optional<Record>& record, auto) -> QWidget* {
                         QTimer::singleShot(0, page, [page, record] { page->openStatement(record); });
                         return nullptr;
                     }},
            .texts = {.searchHint = QStringLiteral("년월·공사명 검색"),
                      .emptyMonth = QStringLiteral("%1년 %2월 ") + docName + QStringLiteral("가 없습니다."),
                      .deleteTicked = QStringLiteral("선택한 %1개 ") + docName + QStringLiteral("를 삭제할까요?")},
            .monthOf = [](const Record& r) { return costlist::monthOf(r.yearMonth); },
            .searchKeys = [](const Record& r) { return costlist::searchKeys(r); },
            .copy = cost.copy,
            .saveFile = [pdf, docName](const Record& r) { return costpdf::saveToDownloads(r.yearMonth, docName, pdf(r)); },
            .deleteQuestionOf = cost.deleteQuestion,
            .deletedToast = QStringLiteral("삭제되었습니다"),
            .rounds = {.names = costRounds(), .roundOf = [](const Record& r) { return r.round; }},
            .tickedDownload = {.name = [docName](const Record& r) { return costpdf::fileName(r.yearMonth, docName); },
                               .save = [pdf, docName](const Record& r, int copy) {
                                   return costpdf::saveToDownloads(r.yearMonth, docName, pdf(r), copy);
                               }},
        };
    }

    void go(const QString& address)
    {
        if (DesktopRouter* router = DesktopRouter::of(this))
            router->go(address);
    }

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
