#pragma once

#include "desktop/widgets/core/doc_editor.h"
#include "models/core/site.h"
#include "models/risk/risk_assessment.h"

#include <QDate>
#include <QDialog>
#include <QFrame>
#include <QList>
#include <QPointer>
#include <QSet>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace veltaro {

class RaBusyLayer;
class RaGrowingText;
class RaScoreChoice;

// One line of an ad-hoc assessment as the editor holds it. Owner, checker and worker opinion
// have no cell: they come with copied lines and library entries and are stored unchanged.
struct RaSusiEditRow {
    int key = 0;                          // unique while the program runs
    std::optional<QString> workType;      // by name only; work_type_id is never written
    QString subWork;
    QString hazard;
    QString accidentType;
    int frequency = 1;
    int severity = 1;
    QString measure;
    QString owner;
    QString checker;
    bool workerOpinion = false;

    static RaSusiEditRow empty();
    static RaSusiEditRow fromLibrary(const RaLibraryItem& entry);
    static RaSusiEditRow fromItem(const RaSusiItem& item);
    // Texts trimmed, blank ones null (the hazard ""); the work type name as it is.
    RaSusiItem toItem(const QString& susiId) const;
};

// The grid line of one RaSusiEditRow: tick, number, copy-from-above, work type picker,
// sub-work, hazard, accident type, frequency, severity, total, level chip, measure, remove.
class RaSusiGridRow : public QFrame {
    Q_OBJECT
public:
    RaSusiGridRow(const RaSusiEditRow& row, const QStringList& workTypes, QWidget* parent = nullptr);

    int key() const { return row_.key; }
    RaSusiEditRow row() const;
    void setPosition(int index);
    void setWorkTypes(const QStringList& names);
    void setWorkType(const std::optional<QString>& name);
    void setSubWork(const QString& text);
    void setTicked(bool ticked);

    QCheckBox* tick = nullptr;
    QToolButton* copyAbove = nullptr;
    QComboBox* workTypePicker = nullptr;
    QLineEdit* sub = nullptr;
    RaGrowingText* hazard = nullptr;
    QLineEdit* type = nullptr;
    RaScoreChoice* frequency = nullptr;
    RaScoreChoice* severity = nullptr;
    QLabel* total = nullptr;
    QLabel* level = nullptr;
    RaGrowingText* measure = nullptr;
    QToolButton* removeButton = nullptr;

signals:
    void ticked(bool on);
    void copyAboveRequested();
    void removeRequested();

private:
    void showGrade();
    RaSusiEditRow row_;
    QLabel* number_ = nullptr;
};

// What the bulk-apply dialog answers.
struct RaBulkValue {
    bool applyWorkType = true;
    std::optional<QString> workType;
    bool applySubWork = false;
    QString subWork;
};

// "선택 n행에 적용": a work type (ticked at first) and a sub-work (unticked at first).
class RaBulkApplyDialog : public QDialog {
    Q_OBJECT
public:
    RaBulkApplyDialog(const QStringList& workTypes, int ticked, QWidget* parent = nullptr);
    RaBulkValue value() const;
    QCheckBox* workTypeBox = nullptr;
    QComboBox* workTypePicker = nullptr;
    QCheckBox* subWorkBox = nullptr;
    QLineEdit* subWorkField = nullptr;
};

// "대표공종 목록": the site's work types, added by name and deleted by ticks.
class RaWorkTypeListDialog : public QDialog {
    Q_OBJECT
public:
    RaWorkTypeListDialog(const QString& siteId, QList<RaWorkType> types, QWidget* parent = nullptr);

    const QList<RaWorkType>& workTypes() const { return types_; }
    QLineEdit* nameField() const { return name_; }
    QPushButton* addButton() const { return add_; }
    QCheckBox* selectAll() const { return all_; }
    QPushButton* deleteButton() const { return delete_; }
    QLabel* tickedLabel() const { return tickedLabel_; }
    QList<QCheckBox*> ticks() const;
    bool isBusy() const { return busy_; }

    void addTyped();
    void deleteTicked();

private:
    void showTypes();
    void reload();
    void setBusy(bool busy);
    void showMessage(const QString& text);

    QString siteId_;
    QList<RaWorkType> types_;
    QStringList ticked_;
    bool busy_ = false;
    QLineEdit* name_ = nullptr;
    QPushButton* add_ = nullptr;
    QCheckBox* all_ = nullptr;
    QLabel* tickedLabel_ = nullptr;
    QPushButton* delete_ = nullptr;
    QVBoxLayout* listHolder_ = nullptr;
    QPointer<QWidget> list_;
};

// The editor of one ad-hoc assessment. Lines come from the library, an earlier assessment
// of the site or by hand. "저장" writes the header (kept as soon as it is created, so a retry
// updates it), replaces the lines, archives the PDF and goes back to the list. After the
// stored lines failed to load, "저장" is refused until they load.
class RaSusiWrite : public DocEditor {
    Q_OBJECT
public:
    static inline const QString docType = QStringLiteral("위험성평가");
    static inline const QString archiveTitle = QStringLiteral("수시 위험성평가");

    RaSusiWrite(Site site, QList<RaWorkType> workTypes, std::optional<RaSusi> record, std::function<void()> onClose,
                std::function<void()> onWorkTypesChanged = {}, QWidget* parent = nullptr);

    QList<RaSusiGridRow*> rows() const;
    QList<RaSusiEditRow> editRows() const;
    QSet<int> tickedKeys() const { return ticked_; }
    const QList<RaWorkType>& workTypes() const { return workTypes_; }
    bool isBusy() const { return busy_; }
    QLineEdit* periodField() const { return period_; }
    QPushButton* dateButton() const { return dateButton_; }
    QPushButton* printButton() const { return printButton_; }
    QPushButton* downloadButton() const { return downloadButton_; }
    QPushButton* copyButton() const { return copyButton_; }
    QPushButton* applyButton() const { return applyButton_; }
    QCheckBox* selectAll() const { return selectAll_; }
    QLabel* countLabel() const { return count_; }
    QString emptyText() const;
    void setAssessedAt(const QDate& date);

    void addEmptyRow();
    void appendRows(const QList<RaSusiEditRow>& rows);
    void pickFromLibrary();
    void copyFromPrevious();
    void copyFromAbove(int index);
    void applyToChecked();
    void applyBulk(const RaBulkValue& value);
    void removeRow(int key);
    void setTicked(int key, bool ticked);
    void tickAll(bool ticked);
    void registerWorkType();
    void openWorkTypeList();
    // Reads the site's work types into the pickers; a failure keeps those shown.
    void refreshWorkTypes(std::function<void()> then = {});
    // After a registration or the list dialog: tells the list, then refreshes.
    void workTypesChanged(std::function<void()> then = {});
    void saveSusi();
    void print();
    void downloadPdf();

private:
    QWidget* buildFields();
    QWidget* buildToolBox();
    void showRows();
    void updateApplyBar();
    void setBusy(bool busy);
    QStringList workTypeNames() const;
    // The stored lines for output, or a toast and nothing.
    void withStoredLines(std::function<void(QList<RaSusiItem>)> use);

    std::optional<RaSusi> record_;
    QList<RaWorkType> workTypes_;
    std::function<void()> onWorkTypesChanged_;
    QDate assessedAt_;
    QSet<int> ticked_;
    bool busy_ = false;

    QLineEdit* period_ = nullptr;
    QPushButton* dateButton_ = nullptr;
    QPushButton* printButton_ = nullptr;
    QPushButton* downloadButton_ = nullptr;
    QPushButton* copyButton_ = nullptr;
    QPushButton* applyButton_ = nullptr;
    QCheckBox* selectAll_ = nullptr;
    QLabel* count_ = nullptr;
    QVBoxLayout* rowsLayout_ = nullptr;
    QPointer<QLabel> empty_;
    QList<QPointer<RaSusiGridRow>> gridRows_;
    RaBusyLayer* busyLayer_ = nullptr;
};

} // namespace veltaro
