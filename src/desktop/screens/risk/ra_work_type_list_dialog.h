/*
 * Declares a dialog that works on its own copy of a site's work types; public calls add or delete
 * through the service, and private ones reread the list and redraw it.
 */
#pragma once

#include "desktop/widgets/kit/form_dialog.h"
#include "models/risk/risk_assessment.h"

#include <QList>
#include <QPointer>
#include <QStringList>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace veltaro {

// "대표공종 목록": the site's work types, added by name and deleted by ticks.
class RaWorkTypeListDialog : public FormDialog {
    Q_OBJECT
public:
    RaWorkTypeListDialog(const QString& siteId, QList<RaWorkType> types, QWidget* parent = nullptr);

    // The list as passed in or as last read; a failed reload leaves it as it was.
    const QList<RaWorkType>& workTypes() const { return types_; }
    QLineEdit* nameField() const { return name_; }
    QPushButton* addButton() const { return add_; }
    QCheckBox* selectAll() const { return all_; }
    QPushButton* deleteButton() const { return delete_; }
    QLabel* tickedLabel() const { return tickedLabel_; }
    // The row boxes without the select-all box, which lies outside the list.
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
    // Becomes null by itself if the list widget is destroyed, so ticks() can test it.
    QPointer<QWidget> list_;
};

} // namespace veltaro
