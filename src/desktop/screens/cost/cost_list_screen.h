#pragma once

#include "desktop/desktop_router.h"
#include "desktop/form_page_shell.h"
#include "desktop/screens/cost/cost_list_kit.h"
#include "desktop/widgets/core/doc_list_page.h"
#include "desktop/widgets/core/kit_icons.h"
#include "desktop/widgets/core/month_list_page.h"
#include "desktop/widgets/core/sub_tab_bar.h"
#include "models/cost/cost_money.h"
#include "platform/clock/clock.h"
#include "services/cost/cost_pdf_kit.h"
#include "theme/theme_roles.h"
#include "widgets/controls.h"

#include <QHBoxLayout>
#include <QHash>
#include <QPointer>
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

// A cost ledger's list: the app bar (back to the forms, "새 작성"), the seven round tabs, the
// month bar with "년월·공사명 검색", the selection bar with "PDF 다운로드" and "선택 삭제",
// and rows with "PDF" (into Downloads), "복사" (to the next month), "수정" and delete.
template <typename Record>
class CostListScreen : public DocListPage<Record> {
public:
    using Base = DocListPage<Record>;

    QList<Record> shown() const
    {
        QList<Record> out;
        for (const Record& r : this->records())
            if (costlist::matches(r, costRounds().value(round_), month_, search_))
                out << r;
        return out;
    }
    int roundIndex() const { return round_; }
    QDate shownMonth() const { return month_; }
    const QStringList& tickedIds() const { return ticked_; }
    SubTabBar* roundTabs() const { return tabs_; }
    MonthSearchBar* monthBar() const { return monthBar_; }

    void selectRound(int index)
    {
        round_ = index;
        ticked_.clear();
        if (tabs_)
            tabs_->setCurrent(index);
        refreshBody();
    }
    void shiftMonth(int months)
    {
        month_ = month_.addMonths(months);
        ticked_.clear();
        if (monthBar_)
            monthBar_->setMonth(month_);
        refreshBody();
    }
    void setSearch(const QString& text)
    {
        search_ = text;
        refreshBody();
    }
    void setTicked(const QString& id, bool on)
    {
        ticked_.removeAll(id);
        if (on)
            ticked_ << id;
        refreshBody();
    }
    void tickAll(bool on)
    {
        ticked_.clear();
        if (on)
            for (const Record& r : shown())
                ticked_ << r.id;
        refreshBody();
    }
    void openNew() { go(setup_.base + QStringLiteral("/new?round=") + costRounds().value(round_)); }
    void edit(const Record& record) { go(setup_.base + QLatin1Char('/') + record.id); }

    void downloadOne(const Record& record)
    {
        runAsync(
            this,
            [pdf = setup_.pdf, docName = setup_.docName, record] {
                return costpdf::saveToDownloads(record.yearMonth, docName, pdf(record));
            },
            [this](QString path) { Toast::show(this, QStringLiteral("저장됨: ") + path); },
            [this](std::exception_ptr error) { Toast::showFailure(this, QStringLiteral("저장"), error); });
    }

    // The ticked rows the search shows, one after another; within one run a name already
    // written gets "(1)", "(2)", ... so no statement's file replaces another's.
    void downloadTicked()
    {
        QList<Record> chosen;
        for (const Record& r : shown())
            if (ticked_.contains(r.id))
                chosen << r;
        if (chosen.isEmpty())
            return;
        runAsync(
            this,
            [pdf = setup_.pdf, docName = setup_.docName, chosen] {
                DownloadRun run;
                QHash<QString, int> written;
                for (const Record& r : chosen) {
                    try {
                        const QString name = costpdf::fileName(r.yearMonth, docName);
                        run.lastPath = costpdf::saveToDownloads(r.yearMonth, docName, pdf(r), written.value(name));
                        written[name] += 1;
                        ++run.saved;
                    } catch (...) {
                        ++run.failed;
                    }
                }
                return run;
            },
            [this](DownloadRun run) {
                if (run.failed > 0)
                    Toast::show(this, QStringLiteral("%1개 저장 / %2개 실패").arg(run.saved).arg(run.failed));
                else
                    Toast::show(this, QStringLiteral("%1개 저장 완료").arg(run.saved) +
                                          (run.saved > 0 ? QStringLiteral(" · 위치: ") + run.lastPath : QString()));
            },
            [](std::exception_ptr) {});
    }

    void copy(const Record& record)
    {
        runAsync(
            this, [copy = setup_.copy, record] { copy(record); },
            [this] {
                Toast::show(this, QStringLiteral("복사했습니다."));
                this->reload();
            },
            [this](std::exception_ptr error) { Toast::showFailure(this, QStringLiteral("복사"), error); });
    }

    void deleteOne(const Record& record)
    {
        if (!ConfirmDialog::ask(this, QStringLiteral("삭제"), setup_.deleteQuestion(record)))
            return;
        runAsync(
            this,
            [softDelete = setup_.softDelete, docName = setup_.docName, id = record.id] {
                softDelete(id);
                DocumentArchiveService::remove(docName, id);
            },
            [this] {
                Toast::show(this, QStringLiteral("삭제되었습니다"));
                this->reload();
            },
            [this](std::exception_ptr error) { Toast::showFailure(this, QStringLiteral("삭제"), error); });
    }

    // One question; every ticked id in tick order, hidden ones too. The first failure stops
    // the run with "삭제 실패: "; what was not deleted stays ticked.
    void deleteTicked()
    {
        if (ticked_.isEmpty())
            return;
        if (!ConfirmDialog::ask(this, QStringLiteral("삭제"),
                                QStringLiteral("선택한 %1개 %2를 삭제할까요?").arg(ticked_.size()).arg(setup_.docName),
                                QStringLiteral("삭제"), ConfirmDialog::Action::destructiveFilled))
            return;
        runAsync(
            this,
            [ids = ticked_, softDelete = setup_.softDelete, docName = setup_.docName] {
                return deleteTickedIds(ids, softDelete, docName);
            },
            [this](TickedDeleteRun run) {
                for (const QString& id : std::as_const(run.deleted))
                    ticked_.removeAll(id);
                if (!run.error.isEmpty())
                    Toast::show(this, run.error);
                this->reload();
            },
            [](std::exception_ptr) {});
    }

protected:
    explicit CostListScreen(CostListSetup<Record> setup, QWidget* parent = nullptr)
        : Base(DocListSetup<Record>{.docType = setup.docName,
                                    .revision = setup.revision,
                                    .list = [list = setup.list](const Site& site) { return list({site.id}); },
                                    .idOf = [](const Record& r) { return r.id; },
                                    .softDelete = setup.softDelete,
                                    .row = [](const Record&) { return DocRowView{}; }},
               parent),
          setup_(std::move(setup)), month_(Clock::instance().today().addDays(1 - Clock::instance().today().day()))
    {
    }

    QWidget* buildListFace() override
    {
        auto* face = new QWidget;
        auto* column = new QVBoxLayout(face);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addWidget(appBar());
        tabs_ = new SubTabBar(costRounds(), round_, [this](int index) { selectRound(index); });
        tabs_->setObjectName(QStringLiteral("costRoundTabs"));
        column->addWidget(tabs_);
        column->addWidget(DocListKit::divider());
        monthBar_ = DocListKit::monthSearchBar(
            month_, [this] { shiftMonth(-1); }, [this] { shiftMonth(1); }, QStringLiteral("년월·공사명 검색"),
            [this](const QString& text) { setSearch(text); }, search_);
        column->addWidget(monthBar_);
        column->addWidget(DocListKit::divider());
        auto* bodyHost = new QWidget;
        bodyLayout_ = new QVBoxLayout(bodyHost);
        bodyLayout_->setContentsMargins(0, 0, 0, 0);
        column->addWidget(bodyHost, 1);
        body_ = nullptr;
        refreshBody();
        return face;
    }

    QWidget* buildRows() override { return nullptr; }

private:
    struct DownloadRun {
        int saved = 0;
        int failed = 0;
        QString lastPath;
    };

    void go(const QString& address)
    {
        if (DesktopRouter* router = DesktopRouter::of(this))
            router->go(address);
    }

    QWidget* appBar()
    {
        auto* bar = new QWidget;
        auto* row = new QHBoxLayout(bar);
        row->setContentsMargins(24, 20, 24, 8);
        QToolButton* back = iconButton(kitIcon(KitIcon::chevronLeft, AppColors::text, 24), QStringLiteral("양식 목록"),
                                       [this] { go(FormPageShell::formsAddress); }, 24);
        back->setObjectName(QStringLiteral("backButton"));
        row->addWidget(back);
        row->addWidget(styledLabel(setup_.docName, "formHeading"), 1);
        QPushButton* add = DocListKit::newButton(QStringLiteral("새 작성"), [this] { openNew(); });
        add->setObjectName(QStringLiteral("costNewButton"));
        row->addWidget(add);
        return bar;
    }

    void refreshBody()
    {
        if (!bodyLayout_)
            return;
        if (body_) {
            bodyLayout_->removeWidget(body_);
            body_->hide();
            body_->deleteLater();
            this->forgetMessage();
        }
        body_ = buildBody();
        bodyLayout_->addWidget(body_);
    }

    QWidget* buildBody()
    {
        const QList<Record> rows = shown();
        if (rows.isEmpty())
            return this->buildMessage(QStringLiteral("%1 %2년 %3월 %4가 없습니다.")
                                          .arg(costRounds().value(round_))
                                          .arg(month_.year())
                                          .arg(month_.month())
                                          .arg(setup_.docName));
        const bool allTicked =
            std::all_of(rows.cbegin(), rows.cend(), [this](const Record& r) { return ticked_.contains(r.id); });
        return DocListKit::selectableList(
            DocListKit::selectionBar(allTicked, int(ticked_.size()), [this](bool on) { tickAll(on); },
                                     [this] { deleteTicked(); }, [this] { downloadTicked(); }),
            DocListKit::listView([this, rows](int i) { return buildRow(rows[i]); }, int(rows.size())));
    }

    QWidget* buildRow(const Record& record)
    {
        const QString title = costmoney::titleYearMonth(record.yearMonth) + QLatin1Char(' ') + setup_.docName +
                              QStringLiteral(" 사용내역서");
        return DocListKit::row(
            ticked_.contains(record.id), title, costlist::subtitle(record),
            [this, id = record.id](bool on) { setTicked(id, on); }, [this, record] { downloadOne(record); },
            [this, record] { copy(record); }, [this, record] { edit(record); }, [this, record] { deleteOne(record); });
    }

    CostListSetup<Record> setup_;
    int round_ = 0;
    QDate month_;
    QString search_;
    QStringList ticked_;
    QPointer<SubTabBar> tabs_;
    QPointer<MonthSearchBar> monthBar_;
    QPointer<QVBoxLayout> bodyLayout_;
    QPointer<QWidget> body_;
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
