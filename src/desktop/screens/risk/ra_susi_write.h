#pragma once

#include "desktop/screens/risk/ra_bulk_apply_dialog.h"
#include "desktop/screens/risk/ra_susi_rows.h"
#include "desktop/widgets/kit/doc_editor.h"
#include "models/risk/risk_assessment.h"

#include <QDate>
#include <QList>
#include <QPointer>
#include <QSet>

#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace veltaro {

class RaBusyLayer;
struct Site;

// The editor of one ad-hoc assessment. Lines come from the library, an earlier assessment
// of the site or by hand. "저장" writes the header (kept as soon as it is created, so a retry
// updates it), replaces the lines, archives the PDF and goes back to the list. After the
// stored lines failed to load, "저장" is refused until they load.
class RaSusiWrite : public DocEditor {
    Q_OBJECT
public:
    static inline const QString docType = QStringLiteral("위험성평가");
    static inline const QString archiveTitle = QStringLiteral("수시 위험성평가");

    RaSusiWrite(const Site& site, QList<RaWorkType> workTypes, std::optional<RaSusi> record,
                std::function<void()> onClose, std::function<void()> onWorkTypesChanged = {},
                QWidget* parent = nullptr);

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
    void setWorkTypes(QList<RaWorkType> types);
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
