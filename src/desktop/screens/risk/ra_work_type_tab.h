#pragma once

#include "models/risk/risk_assessment.h"
#include "models/sites/site.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace veltaro {

// "공종 관리": the selected site's work types, added by name and deleted outright.
class RaWorkTypeTab : public QWidget {
    Q_OBJECT
public:
    explicit RaWorkTypeTab(QWidget* parent = nullptr);

    bool isLoading() const { return loading_; }
    const QList<Site>& sites() const { return sites_; }
    std::optional<QString> selectedSiteId() const { return selectedSiteId_; }
    const QList<RaWorkType>& workTypes() const { return types_; }
    QComboBox* siteDropdown() const { return siteDropdown_; }
    QLineEdit* nameField() const { return name_; }
    QPushButton* addButton() const { return addButton_; }
    QLabel* countLabel() const { return count_; }
    // The delete buttons of the listed work types, in list order.
    QList<QToolButton*> deleteButtons() const;
    // The text shown in place of the page or the list; empty when there is none.
    QString messageText() const;

    void selectSite(int index);
    void add();
    void remove(const RaWorkType& type);

private:
    void init();
    void build();
    void showTypes();
    // Reads the selected site's work types; a failure goes to `onError`, none keeps the list.
    void loadTypes(std::function<void(std::exception_ptr)> onError = {});

    QList<Site> sites_;
    std::optional<QString> selectedSiteId_;
    QList<RaWorkType> types_;
    bool loading_ = true;
    int readGeneration_ = 0;

    QVBoxLayout* layout_ = nullptr;
    QPointer<QWidget> face_;
    QVBoxLayout* listHolder_ = nullptr;
    QPointer<QWidget> list_;
    QComboBox* siteDropdown_ = nullptr;
    QLineEdit* name_ = nullptr;
    QPushButton* addButton_ = nullptr;
    QLabel* count_ = nullptr;
};

} // namespace veltaro
