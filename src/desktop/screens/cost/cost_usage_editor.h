#pragma once

#include "desktop/widgets/cost/money_field.h"
#include "desktop/widgets/kit/doc_editor.h"
#include "models/cost/cost_usage_form.h"
#include "platform/async/together.h"

#include <QDate>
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

class EnsureId;
class SealCell;
class ShcPageNav;
struct Site;

// What one ledger's pages are called and where they live.
struct CostLedger {
    QString docName;        // "산업안전보건관리비": the archive type and the file name
    QString base;           // "/desktop/shc"
    QStringList pageLabels; // "사용내역서", "상세내역서", "증빙서류", "사진대지"
    QString table;          // the statements' table, whose rights every page follows

    // The address of page `index` (0 to 3) of a statement: "/desktop/shc/<id>/detail".
    QString pageAddress(const QString& id, int index) const;
};

// Page 1 of a cost statement, shared by both ledgers: the header table, the year and month
// before the title, the signers, "출력" of any sections, "저장" (written, archived in full,
// back to the list) and the navigator to the statement's other pages, which writes the form
// before it leaves. A new statement's row is inserted by its first write ("저장" or a page
// move): one left before that leaves nothing behind, also when the program is killed.
class CostUsageEditor : public DocEditor {
    Q_OBJECT
public:
    // The eleven header cells in the order of the header table.
    enum HeaderCell {
        company,
        project,
        address,
        representative,
        contractAmount,
        contractPeriod,
        client,
        progressRate,
        appropriated
    };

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
    // Writes the form and, once it is stored, opens the page of that index; a failed write
    // keeps this page with the form as typed and says so.
    void goSection(int index);

protected:
    CostUsageEditor(CostLedger ledger, std::optional<QString> id, QString round, QWidget* parent);
    ~CostUsageEditor() override; // where the sites' record is complete

    // What a ledger's record does on a worker thread. `save` ("저장") and `write` (before a page
    // move or an output) insert the statement when it has no id yet, else update it, and have
    // it archived; both answer its id.
    struct Writes {
        std::function<QString(const EnsureId& ensureId)> save;
        std::function<QString(const EnsureId& ensureId)> write;
        std::function<QByteArray(const std::optional<QString>& id, const QSet<int>& sections)> build;
        std::function<QString(const std::optional<QString>& id, const QSet<int>& sections)> saveToFile;
    };
    virtual Writes writes() const = 0;
    // The writes of a ledger's record through its service and PDF.
    template <typename Service, typename Pdf, typename Record>
    static Writes writesOf(const Record& record)
    {
        return {.save = [record](const EnsureId& ensureId) { return Service::save(ensureId, record); },
                .write = [record](const EnsureId& ensureId) { return Service::write(ensureId, record); },
                .build = [record](const std::optional<QString>& id,
                                  const QSet<int>& sections) { return Pdf::build(record, id, sections); },
                .saveToFile = [record](const std::optional<QString>& id,
                                       const QSet<int>& sections) { return Pdf::saveToFile(record, id, sections); }};
    }

    // Opens the statement: a stored one as it is; a new one carried over from what `latest`
    // gives for the first scoped site, stored only by its first write.
    template <typename Form, typename Record>
    void openStatement(std::function<Record(const QString& id)> getById,
                       std::function<std::optional<Record>(const QString& siteId)> latest,
                       std::function<void(const Form&)> show)
    {
        struct Opened {
            QList<Site> sites;
            Form form;
        };
        const QDate today = clockToday();
        std::function<Opened()> read;
        if (docId())
            read = [getById, id = *docId(), today, round = round_] {
                // The sites and the statement at once: one round trip.
                Opened opened{{}, Form::fresh(today, round, std::nullopt)};
                std::optional<Record> record;
                runTogether({[&] { opened.sites = scopedSites(); }, [&] { record = getById(id); }});
                opened.form.fill(*record, false, today);
                return opened;
            };
        else
            read = [latest, today, round = round_] {
                Opened opened{scopedSites(), {}};
                opened.form = Form::fresh(today, round, firstSiteId(opened.sites));
                if (opened.form.siteId)
                    if (const std::optional<Record> previous = latest(*opened.form.siteId))
                        opened.form.fill(*previous, true, today);
                return opened;
            };
        loadOnOpen<Opened>(read, [this, show](Opened opened) {
            setSites(opened.sites);
            show(opened.form);
        });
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
    // Clock::instance().today(), read in the .cpp so that every cost screen does not read the clock.
    static QDate clockToday();

    // Grid cells of the tables.
    static QWidget* labelCell(const QString& text, const char* role = "costShade");
    // A cell of `field`, with `unit` ("원", "%") after it and `lead` ("1. ") before it.
    static QWidget* fieldCell(QLineEdit* field, QWidget* unit = nullptr, QWidget* lead = nullptr);
    static QWidget* readOnlyCell(QLabel* label, const char* role = "costShade");
    bool refusesInput();
    // A cell of won, checked as it is typed; its changes recompute the sums.
    QLineEdit* moneyField();

    const CostLedger ledger_;
    QString round_;
    std::optional<QString> siteId_;
    QLineEdit* reviewer_ = nullptr;
    SealCell* reviewerSeal_ = nullptr;

private:
    QWidget* headerTable();
    QWidget* titleRow(const QString& titleTail);
    // Runs `store` on the statement's id, made by its first write and kept from then on, also
    // when that write fails: a retried write never inserts a second statement.
    static QString storeInto(DocumentId& id, const std::function<QString(const EnsureId&)>& store);

    QList<Site> sites_;
    CostNumberField* year_ = nullptr;
    CostNumberField* month_ = nullptr;
    QList<CostNumberField*> numberFields_;
    std::array<QLineEdit*, 9> header_{};
    QLabel* baseAmount_ = nullptr;
    QLabel* siteLabel_ = nullptr;
    QPushButton* outputButton_ = nullptr;
    ShcPageNav* nav_ = nullptr;
};

} // namespace veltaro
