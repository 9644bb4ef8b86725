#pragma once

#include "desktop/widgets/kit/settings_kit.h"
#include "models/sites/site_attendance_defaults.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace veltaro {

class SideSheet;

// The body of the sheet "우리현장 출역현황": the site's staff count, companies and machines,
// stored with "저장" and handed to the caller with "이 값 넣기".
class SiteAttendancePanel : public QWidget {
    Q_OBJECT
public:
    using OnApply = std::function<void(const SiteAttendanceDefaults&)>;

    SiteAttendancePanel(OnApply onApply, QString siteId, QWidget* parent = nullptr);

    // The values as they stand: trimmed, lines with neither name nor count left out.
    SiteAttendanceDefaults current() const;
    bool isLoading() const { return loading_; }
    bool loadFailed() const { return loadFailed_; }

    // One table of name and count lines.
    class Table;
    Table* companies() const { return companies_; }
    Table* equipment() const { return equipment_; }
    QLineEdit* staffInput() const { return staff_; }
    QPushButton* saveButton() const { return saveButton_; }
    QPushButton* applyButton() const { return applyButton_; }

private:
    void load();
    void showLoaded(const std::optional<SiteAttendanceDefaults>& stored);
    void showLoadFailure(const QString& error);
    void save();
    void apply();
    void setSaving(bool saving);
    QWidget* buildContent();
    QWidget* buildFooter();

    OnApply onApply_;
    QString siteId_;
    bool loading_ = true;
    bool saving_ = false;
    bool loadFailed_ = false;
    QWidget* spinnerBox_ = nullptr;
    QWidget* content_ = nullptr;
    QLabel* loadNotice_ = nullptr;
    QLineEdit* staff_ = nullptr;
    Table* companies_ = nullptr;
    Table* equipment_ = nullptr;
    QPushButton* saveButton_ = nullptr;
    QPushButton* applyButton_ = nullptr;
    std::unique_ptr<SettingsKit::ButtonBusy> saveBusy_;
};

class SiteAttendancePanel::Table : public QWidget {
public:
    Table(const QString& heading, const QString& nameTitle, const QString& countTitle, QWidget* parent = nullptr);

    void setItems(const QList<AttItem>& items);
    void addRow(const AttItem& item = {});
    void removeRow(int index);
    // Trimmed; lines with neither name nor count are left out.
    QList<AttItem> items() const;
    int rowCount() const { return rows_.size(); }
    QLineEdit* nameInput(int row) const;
    QLineEdit* countInput(int row) const;
    QPushButton* removeButton(int row) const;
    QPushButton* addButton() const { return addButton_; }

private:
    struct Row {
        QWidget* line;
        QLineEdit* name;
        QLineEdit* count;
        QPushButton* remove;
    };
    void refreshRemoveButtons();

    QVBoxLayout* rowsLayout_ = nullptr;
    QPushButton* addButton_ = nullptr;
    QList<Row> rows_;
};

// Opens the sheet for a site; values reach the caller only through onApply.
SideSheet* showSiteAttendancePanel(QWidget* page, SiteAttendancePanel::OnApply onApply, const QString& siteId,
                                   const QString& siteName);

} // namespace veltaro
