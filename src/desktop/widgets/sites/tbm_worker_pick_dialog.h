/*
 * Declares a roster dialog that hands back its result through answer(), to be read once it has
 * finished. Loading runs in the background, so roster() and loadError() are meaningful after
 * loaded() has fired. Apart from the result, the accessors expose state and widgets so that the
 * dialog can be inspected and driven from outside.
 */
#pragma once

#include "desktop/widgets/kit/form_dialog.h"
#include "models/sites/tbm_worker.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedLayout;
class QVBoxLayout;

namespace veltaro {

// The site's meeting-attendee roster: tick attendees, register new entries with an
// optional signature, sign or re-sign entries. Answers the ticked entries in roster
// order ("선택 넣기"), an empty list ("빈 행 직접 추가"), or nothing (cancel).
class TbmWorkerPickDialog : public FormDialog {
    Q_OBJECT
public:
    explicit TbmWorkerPickDialog(const QString& siteId, QWidget* parent = nullptr);

    // Unset unless the insert or blank-row button was used.
    const std::optional<QList<TbmWorker>>& answer() const { return answer_; }

    const QList<TbmWorker>& roster() const { return workers_; }
    bool isLoading() const { return loading_; }
    // Empty unless the latest completed load failed.
    QString loadError() const { return error_; }
    int tickedCount() const { return static_cast<int>(ticked_.size()); }
    Qt::CheckState selectAllState() const;
    // Changes the tick of one entry and brings its box and the counts into line.
    void setTicked(const QString& id, bool ticked);
    bool hasHeldSignature() const { return heldSignature_.has_value(); }

    QLineEdit* workTypeField() const { return workType_; }
    QLineEdit* nameField() const { return name_; }
    QPushButton* signButton() const { return signButton_; }
    QPushButton* registerButton() const { return register_; }
    QPushButton* insertButton() const { return insert_; }
    QPushButton* blankRowButton() const { return blankRow_; }
    QPushButton* cancelButton() const { return cancel_; }
    QCheckBox* selectAllBox() const { return selectAll_; }
    // The "등록"/"수정" button of an entry's row.
    QPushButton* editSignButton(const QString& id) const;

    void toggleAll();

signals:
    // Emitted after every finished load, failed ones included; check loadError() to tell them
    // apart.
    void loaded();

private:
    void load();
    void registerWorker();
    void captureNewSign();
    void editSign(const TbmWorker& worker);
    void rebuildList();
    QWidget* rowFor(const TbmWorker& worker);
    QWidget* selectAllRow();
    void refreshCounts();
    void refreshSignButton();
    void setRegistering(bool running);
    bool allSelected() const;

    QString siteId_;
    bool loading_ = true;
    QString error_;
    QList<TbmWorker> workers_;
    // Ids and not row positions, so the selection survives a reload of workers_.
    QSet<QString> ticked_;
    // Base64 text of the image signed for the entry being registered; reset once that entry is
    // stored.
    std::optional<QString> heldSignature_;
    bool registering_ = false;
    std::optional<QList<TbmWorker>> answer_;

    // The widget pointers have no initial value here; the constructor sets them before the first
    // load() uses them.
    QLineEdit* workType_;
    QLineEdit* name_;
    QPushButton* signButton_;
    QPushButton* register_;
    QWidget* selectAllRow_;
    QCheckBox* selectAll_;
    QLabel* selectedCount_;
    QVBoxLayout* list_;
    QPushButton* insert_;
    QPushButton* blankRow_;
    QPushButton* cancel_;
};

} // namespace veltaro
