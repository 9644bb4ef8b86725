#pragma once

#include "constants/workplan/work_plan_type.h"
#include "desktop/widgets/kit/settings_kit.h"
#include "models/sites/site_equipment.h"

#include <QList>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class QGridLayout;

namespace veltaro {

class SideSheet;

struct SiteEquipmentPanelOptions {
    QString filterType;    // a kind key: only entries of that kind are listed
    bool pickMode = false; // offer selection and "이 제원 넣기"
    std::function<void(const SiteEquipment&)> onPick;
};

// The body of the sheet "우리현장 장비제원": the site's registered machines with their
// specs (technical data), managed (add, edit, delete) or picked for a work plan.
class SiteEquipmentPanel : public QWidget {
    Q_OBJECT
public:
    SiteEquipmentPanel(QString siteId, SiteEquipmentPanelOptions options, QWidget* parent = nullptr);

    // The entries shown: of the filter kind, matching the search in name or label.
    QList<SiteEquipment> filtered() const;
    const QList<SiteEquipment>& entries() const { return entries_; }
    const QStringList& selectedIds() const { return selected_; }
    bool isLoading() const { return loading_; }
    bool isFormShown() const;
    const WorkPlanType* chosenKind() const { return chosenKind_; }

    void setSearch(const QString& query);
    void toggleSelected(const QString& id);
    void toggleAll();
    void openAdd();
    void openEdit(const SiteEquipment& entry);
    void chooseKind(const WorkPlanType* kind);
    void addFieldRow(const QString& title = {}, const QString& value = {});
    void removeFieldRow(int index);
    int fieldRowCount() const { return rows_.size(); }
    QLineEdit* titleInput(int row) const;
    QLineEdit* valueInput(int row) const;
    QLineEdit* nameInput() const { return name_; }
    QComboBox* kindBox() const { return kindBox_; }
    void save();
    void cancelForm();
    void apply();
    void deleteEntry(const SiteEquipment& entry);
    void deleteChecked();
    // Points the sheet's guard at the form while it is shown (with its save) and, when picking,
    // at the pick; the list itself is stored at once.
    void guardForm();

    // Questions before a deletion; a test may answer them instead of a dialog.
    using Confirm = std::function<bool(QWidget* parent, const QString& message)>;
    void setConfirm(Confirm confirm) { confirm_ = std::move(confirm); }

signals:
    void loaded();
    void saved();

private:
    struct FieldRow {
        QWidget* cell;
        QLineEdit* title;
        QLineEdit* value;
    };
    void load();
    void refreshList();
    QWidget* buildListView();
    QWidget* buildForm();
    QWidget* buildPickBar();
    QWidget* tile(const SiteEquipment& entry);
    void setRowsFromKind();
    void clearRows();
    void layoutRows();
    void setSaving(bool saving);
    void toast(const QString& text);
    void showForm(bool shown);
    void removeNext(QStringList ids);

    QString siteId_;
    SiteEquipmentPanelOptions options_;
    Confirm confirm_;
    bool loading_ = true;
    bool saving_ = false;
    QList<SiteEquipment> entries_;
    QString query_;
    QStringList selected_;
    std::optional<QString> editingId_;
    const WorkPlanType* chosenKind_ = nullptr;
    QList<FieldRow> rows_;

    QStackedWidget* views_ = nullptr;
    QWidget* listSpinner_ = nullptr;
    QWidget* listBody_ = nullptr;
    QVBoxLayout* tiles_ = nullptr;
    QWidget* pickBar_ = nullptr;
    QLabel* formTitle_ = nullptr;
    QLineEdit* name_ = nullptr;
    QComboBox* kindBox_ = nullptr;
    QWidget* rowsSection_ = nullptr;
    QLabel* rowCount_ = nullptr;
    QGridLayout* rowsGrid_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QPushButton* saveButton_ = nullptr;
    std::unique_ptr<SettingsKit::ButtonBusy> saveBusy_;
};

SideSheet* showSiteEquipmentPanel(QWidget* page, const QString& siteId, const QString& siteName,
                                  SiteEquipmentPanelOptions options = {});

} // namespace veltaro
