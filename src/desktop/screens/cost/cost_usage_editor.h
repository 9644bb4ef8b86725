#pragma once

#include "desktop/widgets/core/doc_editor.h"
#include "models/cost/cost_usage_form.h"
#include "platform/clock/clock.h"
#include "services/archive/document_archive_service.h"

#include <QList>
#include <QSet>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace veltaro {

class SealCell;
class ShcPageNav;

// What one ledger's pages are called and where they live.
struct CostLedger {
    QString docName;        // "산업안전보건관리비": the archive type and the file name
    QString base;           // "/desktop/shc"
    QStringList pageLabels; // "사용내역서", "상세내역서", "증빙서류", "사진대지"

    // The address of page `index` (0 to 3) of a statement: "/desktop/shc/<id>/detail".
    QString pageAddress(const QString& id, int index) const;
};

// Page 1 of a cost statement, shared by both ledgers: the header table, the year and month
// before the title, the signers, "출력" of any sections, "저장" (written, archived in full,
// back to the list) and the navigator to the statement's other pages, which writes the form
// before it leaves. A new statement's row is inserted as the page opens.
class CostUsageEditor : public DocEditor {
    Q_OBJECT
public:
    // The eleven header cells in the order of the header table.
    enum HeaderCell { company, project, address, representative, contractAmount, contractPeriod, client, progressRate,
                      appropriated };

    QLineEdit* yearField() const { return year_; }
    QLineEdit* monthField() const { return month_; }
    QLineEdit* headerField(HeaderCell cell) const { return header_[cell]; }
    QLabel* baseAmountLabel() const { return baseAmount_; }
    QLabel* siteLabel() const { return siteLabel_; }
    QLineEdit* reviewerField() const { return reviewer_; }
    SealCell* reviewerSeal() const { return reviewerSeal_; }
    QPushButton* outputButton() const { return outputButton_; }
    ShcPageNav* pageNav() const { return nav_; }
    const QString& round() const { return round_; }
    const QList<Site>& sites() const { return sites_; }

    void saveStatement();
    void output();
    // Writes the form (failures ignored) and opens the page of that index.
    void goSection(int index);

protected:
    CostUsageEditor(CostLedger ledger, std::optional<QString> id, QString round, QWidget* parent);

    // What a ledger's record does on a worker thread: write it, build its PDF, save it.
    struct Writes {
        std::function<void(const QString& id)> update;
        std::function<QByteArray(const std::optional<QString>& id, const QSet<int>& sections)> build;
        std::function<QString(const std::optional<QString>& id, const QSet<int>& sections)> saveToFile;
        CostStatementHeader header;
    };
    virtual Writes writes() const = 0;
    // The writes of a ledger's record through its service and PDF.
    template <typename Service, typename Pdf, typename Record>
    static Writes writesOf(const Record& record)
    {
        return {.update = [record](const QString& id) { Service::update(id, record); },
                .build = [record](const std::optional<QString>& id,
                                  const QSet<int>& sections) { return Pdf::build(record, id, sections); },
                .saveToFile = [record](const std::optional<QString>& id,
                                       const QSet<int>& sections) { return Pdf::saveToFile(record, id, sections); },
                .header = record};
    }

    // Opens the statement: a stored one as it is; a new one carried over from what `latest`
    // gives for the first scoped site and inserted at once ("초기화 실패: " when it cannot be).
    template <typename Form, typename Record>
    void openStatement(std::function<Record(const QString& id)> getById,
                       std::function<std::optional<Record>(const QString& siteId)> latest,
                       std::function<QString(const Record&)> create, std::function<void(const Form&)> show)
    {
        struct Opened {
            QList<Site> sites;
            Form form;
        };
        const QDate today = Clock::instance().today();
        if (docId()) {
            loadOnOpen<Opened>(
                [getById, id = *docId(), today, round = round_] {
                    Opened opened{scopedSites(), Form::fresh(today, round, std::nullopt)};
                    opened.form.fill(getById(id), false, today);
                    return opened;
                },
                [this, show](Opened opened) {
                    setSites(opened.sites);
                    show(opened.form);
                });
            return;
        }
        auto opening = std::make_shared<Opened>();
        createOnOpen(
            [opening, latest, create, today, round = round_] {
                opening->sites = scopedSites();
                opening->form = Form::fresh(today, round, firstSiteId(opening->sites));
                if (opening->form.siteId)
                    if (const std::optional<Record> previous = latest(*opening->form.siteId))
                        opening->form.fill(*previous, true, today);
                return create(opening->form.toRecord(QString()));
            },
            [this, opening, show] {
                setSites(opening->sites);
                show(opening->form);
            },
            [this](std::exception_ptr error) { Toast::showFailure(this, QStringLiteral("초기화"), error); });
    }

    // Lays out the page around the ledger's own amounts table and signers.
    void buildPage(const QString& titleTail, QWidget* underTitle, QWidget* amounts, QWidget* signers);
    // A signer row: label, name field, seal.
    QWidget* signerTable(const QList<std::pair<QString, std::pair<QLineEdit*, SealCell*>>>& rows,
                         const std::array<int, 3>& stretch);
    void showHeader(const CostHeaderForm& form);
    void readHeader(CostHeaderForm& form) const;
    // Recomputes the read-only cells; each ledger adds its own sums.
    virtual void refreshSums();
    void setSites(QList<Site> sites);
    // The scoped sites, none when they cannot be read (worker thread).
    static QList<Site> scopedSites();
    // The first scoped site's id, none without one.
    static std::optional<QString> firstSiteId(const QList<Site>& sites);

    // Grid cells of the tables.
    static QWidget* labelCell(const QString& text, const char* role = "costShade");
    static QWidget* fieldCell(QLineEdit* field);
    static QWidget* readOnlyCell(QLabel* label, const char* role = "costShade");
    bool refusesInput();
    QLineEdit* moneyField();

    const CostLedger ledger_;
    QString round_;
    std::optional<QString> siteId_;
    QLineEdit* reviewer_ = nullptr;
    SealCell* reviewerSeal_ = nullptr;

private:
    QWidget* headerTable();
    QWidget* titleRow(const QString& titleTail);
    ArchiveEntry archiveEntry(const CostStatementHeader& header, const QString& id) const;

    QList<Site> sites_;
    QLineEdit* year_ = nullptr;
    QLineEdit* month_ = nullptr;
    QList<QLineEdit*> moneyFields_;
    std::array<QLineEdit*, 9> header_{};
    QLabel* baseAmount_ = nullptr;
    QLabel* siteLabel_ = nullptr;
    QPushButton* outputButton_ = nullptr;
    ShcPageNav* nav_ = nullptr;
};

} // namespace veltaro
