#pragma once

#include "desktop/widgets/kit/doc_editor.h"
#include "models/daily/daily_check.h"
#include "models/sites/site_approval_settings.h"
#include "services/daily/daily_check_service.h"

#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QPointer>

#include <exception>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace veltaro {

class GrowingTextEdit;
class ResultChips;
class SealCell;

// One line of the check as the form holds it.
struct DailyCheckLine {
    QString label;
    std::optional<QString> result;
    QString note;
};

// One line of the items table: a label (read-only for a TBM line, typed otherwise), the
// result chips, the note and, on a typed line, its remove button.
class DailyCheckLineRow : public QWidget {
    Q_OBJECT
public:
    DailyCheckLineRow(bool tbm, const DailyCheckLine& line, QWidget* parent = nullptr);

    bool isTbm() const { return tbm_; }
    DailyCheckLine line() const;
    GrowingTextEdit* labelEdit() const { return labelEdit_; } // nullptr on a TBM line
    QLabel* labelView() const { return labelView_; }          // nullptr on a typed line
    ResultChips* chips() const { return chips_; }
    GrowingTextEdit* noteEdit() const { return note_; }
    QToolButton* removeButton() const { return remove_; } // nullptr on a TBM line

signals:
    void resultChanged();
    void removeRequested();

private:
    bool tbm_;
    QLabel* labelView_ = nullptr;
    GrowingTextEdit* labelEdit_ = nullptr;
    ResultChips* chips_ = nullptr;
    GrowingTextEdit* note_ = nullptr;
    QToolButton* remove_ = nullptr;
};

// What the editor reads before it shows. A failed step leaves what the steps before it read.
struct DailyCheckOpening {
    bool linesRead = false;
    QList<DailyCheckTemplate> templates; // a new check
    QList<DailyCheckItem> items;         // a stored check
    bool tbmRead = false;
    TbmHazards tbm;
    std::optional<SiteApprovalSettings> approval;
    std::exception_ptr error;
};

// The daily safety and patrol check being written or changed, shown by the check list in
// place of its rows. A new check starts with the nine built-in questions and the site's
// remembered lines, all unjudged, under the day's TBM hazards judged "양호"; its row is
// written at the first "저장", which also remembers the typed labels as the site's template
// and archives the PDF before closing.
class DailyCheckWrite : public DocEditor {
    Q_OBJECT
public:
    DailyCheckWrite(const Site& site, std::optional<DailyCheckLog> log, std::function<void()> onClose,
                    QWidget* parent = nullptr);

    // The typed lines a new check starts with: the built-in questions, then the template's
    // labels, trimmed, blank ones left out, each text once.
    static QStringList seedLabels(const QList<DailyCheckTemplate>& templates);
    // The lines to store or print, numbered over both groups from 0: every TBM line, then
    // the typed lines with a label or a note (as "추가 점검"); empty texts stored as none.
    static QList<DailyCheckItem> collectItems(const QList<DailyCheckLine>& tbmLines,
                                              const QList<DailyCheckLine>& typedLines);
    // The site's template: the trimmed labels of the typed lines that have one.
    static QList<DailyCheckTemplate> collectTemplate(const QString& siteId, const QList<DailyCheckLine>& typedLines);
    // The header columns a save writes to a stored check (never site_id).
    static QJsonObject updateValues(const DailyCheckLog& log);

    bool isNew() const { return !log_; }
    QDate checkDate() const { return date_; }
    std::optional<QString> tbmLogId() const { return tbmLogId_; }
    QList<DailyCheckLineRow*> tbmRows() const { return tbmRows_; }
    QList<DailyCheckLineRow*> typedRows() const { return typedRows_; }
    QList<DailyCheckLine> tbmLines() const;
    QList<DailyCheckLine> typedLines() const;
    // Lines judged exactly "양호", or "불량"; unjudged lines count in neither.
    int goodCount() const { return countOf(DailyCheck::good); }
    int badCount() const { return countOf(DailyCheck::faulty); }
    QLabel* countsLabel() const { return counts_; }
    QWidget* tbmGroup() const { return tbmGroup_; }
    QPushButton* dateButton() const { return dateButton_; }
    QLineEdit* timeField() const { return time_; }
    QLineEdit* weatherField() const { return weather_; }
    GrowingTextEdit* remarksField() const { return remarks_; }
    QLineEdit* nameField(bool safety) const { return safety ? safetyName_ : managerName_; }
    SealCell* sealCell(bool safety) const { return safety ? safetySeal_ : managerSeal_; }
    QPushButton* copyButton() const { return copyButton_; }
    QPushButton* pdfButton() const { return pdfButton_; }
    QPushButton* printButton() const { return printButton_; }

    // The form as it stands.
    DailyCheckLog currentLog() const;
    QList<DailyCheckItem> currentItems() const { return collectItems(tbmLines(), typedLines()); }

    void addTypedLine();
    void removeTypedLine(int index);
    // The date picker (2000-01-01 to 2100-01-01); a picked day draws in that day's TBM lines.
    void pickCheckDate();
    void saveCheck();
    void printCheck();
    void downloadPdf();
    // Asks, then takes the site's newest other check: its time, weather, remarks and typed
    // labels (unjudged), dated today without seals, under today's TBM lines.
    void copyPrevious();

private:
    QWidget* buildForm();
    QWidget* buildBasics();
    QWidget* buildItems();
    QWidget* buildApproval();
    QWidget* group(const QString& name, bool tbm, QVBoxLayout** lines);
    void fill(const DailyCheckOpening& opening);
    void setDate(const QDate& day);
    void applyApproval(const SiteApprovalSettings& settings);
    void setTbmLines(const TbmHazards& hazards);
    void setTypedLines(const QList<DailyCheckLine>& lines);
    DailyCheckLineRow* appendLine(bool tbm, const DailyCheckLine& line);
    void clearLines(bool tbm);
    void refreshCounts();
    int countOf(const QString& result) const;
    // Builds the PDF of the form as it stands (worker thread).
    std::function<QByteArray()> pdfOfForm() const;
    void setBusy(bool busy);

    std::optional<DailyCheckLog> log_;
    QDate date_;
    std::optional<QString> tbmLogId_;
    int tbmRead_ = 0; // drops a day's TBM answer that a later pick overtook

    QList<DailyCheckLineRow*> tbmRows_;
    QList<DailyCheckLineRow*> typedRows_;
    QPointer<QWidget> form_;
    QWidget* tbmGroup_ = nullptr;
    QVBoxLayout* tbmLines_ = nullptr;
    QVBoxLayout* typedLines_ = nullptr;
    QLabel* counts_ = nullptr;
    QPushButton* dateButton_ = nullptr;
    QLineEdit* time_ = nullptr;
    QLineEdit* weather_ = nullptr;
    GrowingTextEdit* remarks_ = nullptr;
    QLineEdit* safetyName_ = nullptr;
    QLineEdit* managerName_ = nullptr;
    SealCell* safetySeal_ = nullptr;
    SealCell* managerSeal_ = nullptr;
    QPushButton* copyButton_ = nullptr;
    QPushButton* pdfButton_ = nullptr;
    QPushButton* printButton_ = nullptr;
};

} // namespace veltaro
