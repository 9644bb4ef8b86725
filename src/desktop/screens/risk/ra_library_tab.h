#pragma once

#include "desktop/widgets/kit/form_dialog.h"
#include "desktop/widgets/risk/ra_kit.h"
#include "models/risk/ra_library_item.h"
#include "services/risk/ra_excel_parser.h"

#include <QFrame>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace veltaro {

class DocListView;
class RaBusyLayer;

// One entry of the library list: its grading and texts, and — only when the user may change
// it — a check box and the edit and delete buttons.
class RaLibraryRow : public QFrame {
    Q_OBJECT
public:
    struct Actions {
        std::function<void(bool)> check;
        std::function<void()> edit;
        std::function<void()> remove;
    };
    RaLibraryRow(const RaLibraryItem& entry, bool selected, bool modifiable, Actions actions,
                 QWidget* parent = nullptr);

    QCheckBox* checkBox() const { return check_; }
    QToolButton* editButton() const { return edit_; }
    QToolButton* deleteButton() const { return delete_; }
    QStringList cellTexts() const;

private:
    QList<QLabel*> cells_;
    QCheckBox* check_ = nullptr;
    QToolButton* edit_ = nullptr;
    QToolButton* delete_ = nullptr;
};

// Adds ("위험요인 직접 추가") or edits ("위험요인 수정") one library entry.
class RaLibraryItemDialog : public FormDialog {
    Q_OBJECT
public:
    explicit RaLibraryItemDialog(const std::optional<RaLibraryItem>& entry, QWidget* parent = nullptr);

    // The entry as typed; the filled button accepts only with a hazard.
    RaLibraryItem result() const;

    QPlainTextEdit* hazardField() const { return hazard_; }
    QLineEdit* typeField() const { return type_; }
    QPlainTextEdit* measureField() const { return measure_; }
    QComboBox* frequencyPicker() const { return frequency_; }
    QComboBox* severityPicker() const { return severity_; }
    QPushButton* acceptButton() const { return accept_; }

    // Shows the dialog; the entry, or nothing when cancelled.
    static std::optional<RaLibraryItem> ask(QWidget* parent, const std::optional<RaLibraryItem>& entry);

private:
    std::optional<RaLibraryItem> entry_;
    QPlainTextEdit* hazard_ = nullptr;
    QLineEdit* type_ = nullptr;
    QPlainTextEdit* measure_ = nullptr;
    QComboBox* frequency_ = nullptr;
    QComboBox* severity_ = nullptr;
    QPushButton* accept_ = nullptr;
};

// "위험요인 라이브러리": the entries the user may see (shared and their own), searched,
// uploaded from Excel, added by hand, edited and deleted where the user may change them.
class RaLibraryTab : public QWidget {
    Q_OBJECT
public:
    explicit RaLibraryTab(QWidget* parent = nullptr);

    bool isLoading() const { return loading_; }
    bool isBusy() const { return busy_; }
    const QList<RaLibraryItem>& entries() const { return entries_; }
    const QStringList& selection() const { return selection_; }
    QList<RaLibraryItem> filtered() const;
    bool mayModify(const RaLibraryItem& entry) const;

    QLineEdit* searchField() const { return search_; }
    QCheckBox* selectAllBox() const { return selectAll_; }
    QLabel* countLabel() const { return count_; }
    QLabel* selectedLabel() const { return selectedCount_; }
    QPushButton* deleteSelectedButton() const { return deleteSelected_; }
    QPushButton* templateButton() const { return templateButton_; }
    QPushButton* uploadButton() const { return uploadButton_; }
    QPushButton* addButton() const { return addButton_; }
    QList<RaLibraryRow*> rows() const;
    QString emptyText() const;

    // The user's actions, as the buttons run them.
    void toggleAll(bool checked);
    void uploadExcel();
    void downloadTemplate();
    void addManual();
    void editEntry(const RaLibraryItem& entry);
    void deleteEntry(const RaLibraryItem& entry);
    void deleteSelected();

private:
    void load();
    void setEntries(QList<RaLibraryItem> entries);
    void setBusy(bool busy);
    void showList();
    void refreshCounts();
    void toggle(const QString& id, bool checked);
    void confirmUpload(const QString& fileName, const RaExcelParseResult& parsed);
    // Runs `work` (a write, then the list again) with the busy layer, then shows the list.
    void writeThenLoad(std::function<void()> work, const QString& failureAction, std::function<void()> onDone = {});

    const bool admin_;
    const std::optional<QString> userId_;
    QList<RaLibraryItem> entries_;
    QStringList selection_;
    bool loading_ = true;
    bool busy_ = false;

    QVBoxLayout* listHolder_ = nullptr;
    QPointer<QWidget> listContent_;
    QWidget* loadingFace_ = nullptr;
    QWidget* mainFace_ = nullptr;
    QLineEdit* search_ = nullptr;
    QCheckBox* selectAll_ = nullptr;
    QLabel* count_ = nullptr;
    QLabel* selectedCount_ = nullptr;
    QPushButton* deleteSelected_ = nullptr;
    QPushButton* templateButton_ = nullptr;
    QPushButton* uploadButton_ = nullptr;
    QPushButton* addButton_ = nullptr;
    RaBusyLayer* busyLayer_ = nullptr;
};

} // namespace veltaro
