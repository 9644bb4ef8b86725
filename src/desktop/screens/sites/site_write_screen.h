#pragma once

#include "models/sites/site.h"

#include <QDate>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QCheckBox;
class QPushButton;
class QStackedWidget;

namespace veltaro {

class FormGuard;
struct SiteSaveArgs;

// The site form: a new site ("새 현장 등록") or an existing one ("현장 수정").
class SiteWriteScreen : public QWidget {
    Q_OBJECT
public:
    explicit SiteWriteScreen(std::optional<QString> siteId, QWidget* parent = nullptr);
    ~SiteWriteScreen() override;

    // The date picker: initial date in, chosen date out (nothing when cancelled).
    using DatePicker = std::function<std::optional<QDate>(QWidget* parent, const QDate& initial)>;
    static void setDatePicker(DatePicker picker);
    static std::optional<QDate> pickDate(QWidget* parent, const QDate& initial);

    // Whole days from start to end, both included; 0 when a date is missing or the end is earlier.
    static int dayCount(const std::optional<QDate>& start, const std::optional<QDate>& end);

    bool isLoading() const { return loading_; }
    bool isSaving() const { return saving_; }
    QLineEdit* nameInput() const { return name_; }
    QLineEdit* addressInput() const { return address_; }
    QLineEdit* hoursInput() const { return hours_; }
    QCheckBox* activeSwitch() const { return active_; }
    QPushButton* startButton() const { return startButton_; }
    QPushButton* endButton() const { return endButton_; }
    QLabel* periodLabel() const { return period_; }
    QString titleText() const;

    void pickStart();
    void pickEnd();
    void save();
    // The arguments "저장" sends: an existing site gets only the columns that changed.
    SiteSaveArgs saveArgs() const;

signals:
    void loadFinished();
    void saveFinished(bool ok);

private:
    void load();
    void fill(const Site& site);
    void refreshDates();
    void setSaving(bool saving);
    void goBack(const QString& toast);
    QWidget* buildForm();
    QWidget* field(const QString& label, QWidget* input);

    FormGuard* guard_ = nullptr;
    std::optional<QString> siteId_;
    std::optional<Site> loaded_;
    bool loading_ = true;
    bool saving_ = false;
    std::optional<QDate> start_;
    std::optional<QDate> end_;
    QStackedWidget* states_ = nullptr;
    QLabel* title_ = nullptr;
    QLineEdit* name_ = nullptr;
    QLineEdit* address_ = nullptr;
    QLineEdit* hours_ = nullptr;
    QCheckBox* active_ = nullptr;
    QPushButton* startButton_ = nullptr;
    QPushButton* endButton_ = nullptr;
    QLabel* period_ = nullptr;
    QPushButton* saveButton_ = nullptr;
};

} // namespace veltaro
