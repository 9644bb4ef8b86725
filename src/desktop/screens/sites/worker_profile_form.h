/*
 * Declares the side form's interface: the values of one worker profile while it is being edited,
 * and the calls the owning page drives it with. The page fills it through openNew() or openEdit(),
 * waits for saveRequested(), reads the result with build() and writes the record itself. Choices
 * and attachment URLs are kept in members beside the text fields, so the page can read them
 * without going through the chip or image widgets.
 */
#pragma once

#include "models/sites/worker_profile.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace veltaro {

class WorkerSetKeyFields;

// The side form of the worker-profile page (460 wide): set key, personal data, health
// questionnaire, PPE issue, evidence images, signature and consents. Images and the
// signature are uploaded the moment they are picked or drawn; the form keeps their URLs.
class WorkerProfileForm : public QWidget {
    Q_OBJECT
public:
    static constexpr int panelWidth = 460;
    // Defined in one source file, as a QStringList is built at run time, unlike the constexpr
    // width above. Static initialisers in other source files must not count on these lists being
    // filled yet.
    static const QStringList chronicOptions;
    static const QStringList symptomOptions;
    static const QStringList ppeOptions;

    explicit WorkerProfileForm(QWidget* parent = nullptr);

    // The site may be empty: the page passes none when the site lookup fails or finds nothing, and
    // the form opens all the same. The date is handed in by the caller, which takes it from Clock.
    void openNew(const std::optional<QString>& siteId, const QDate& today);
    void openEdit(const WorkerProfile& profile);
    // Empty for a new profile. The page's save() creates a record when this is empty and updates
    // the one with this id otherwise, and the list uses it to mark the row being edited.
    const std::optional<QString>& editingId() const { return editingId_; }

    // The record to write, or the validation message that stops the save.
    struct Built {
        // Callers test this first; when it is empty, error holds the text the page shows as a
        // toast.
        std::optional<WorkerProfile> record;
        QString error;
    };
    // Const, so a failed validation leaves the members as they are and the user can correct the
    // input and save again.
    Built build() const;
    // The page sets this to true before the write starts and has to set it back to false in both
    // the success and the failure callback.
    void setSaving(bool saving);
    bool isSaving() const { return saving_; }

    // Controls, for the page and for tests.
    WorkerSetKeyFields* setKey() const { return setKey_; }
    QLineEdit* nameField() const { return name_; }
    QLineEdit* residentField() const { return resident_; }
    QLineEdit* companyField() const { return company_; }
    QLineEdit* tradeField() const { return trade_; }
    QLineEdit* addressField() const { return address_; }
    QLineEdit* phoneField() const { return phone_; }
    QLineEdit* bloodPressureField() const { return bloodPressure_; }
    QLineEdit* medicationNameField() const { return medicationName_; }
    QLineEdit* ppeEtcField() const { return ppeEtc_; }
    QCheckBox* privacyBox() const { return privacy_; }
    QCheckBox* contractBox() const { return contract_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* closeButton() const { return close_; }
    QLabel* titleLabel() const { return title_; }
    bool residentShown() const { return residentShown_; }
    void setResidentShown(bool shown);

    // Chips and toggles act by their option text.
    void tapChip(const QString& group, const QString& option);
    void tapYesNo(const QString& group, bool yes);
    const QStringList& chronicDiseases() const { return chronic_; }
    const QStringList& symptoms() const { return symptoms_; }
    const QStringList& ppeItems() const { return ppeItems_; }
    // Three states: empty means not answered yet, which is different from an answer of no. The
    // same holds for medication().
    std::optional<bool> drinking() const { return drinking_; }
    std::optional<bool> medication() const { return medication_; }

    // Attachments: pick from the file dialog / draw on the sign pad, then upload.
    void pickIdCard();
    void pickEduCert();
    void pickContracts();
    void pickPhotos();
    void sign();
    void removeContract(const QString& url);
    void removePhoto(const QString& url);
    void clearIdCard();
    void clearEduCert();
    void clearSignature();
    const std::optional<QString>& idCardUrl() const { return idCard_; }
    const std::optional<QString>& eduCertUrl() const { return eduCert_; }
    const std::optional<QString>& signatureUrl() const { return signature_; }
    const QStringList& contractUrls() const { return contracts_; }
    const QStringList& photoUrls() const { return photos_; }

signals:
    // Only a request. The page passes it to its leave guard, so the form may well stay open
    // afterwards.
    void closeRequested();
    void saveRequested();

private:
    QWidget* buildHeader();
    QWidget* buildBody();
    void addPersonal(QVBoxLayout* layout);
    void addHealth(QVBoxLayout* layout);
    void addPpe(QVBoxLayout* layout);
    void addAttachments(QVBoxLayout* layout);
    void addConsents(QVBoxLayout* layout);
    QList<QLineEdit*> textFields() const;
    void resetTexts();
    void refreshChoices();
    void refreshAttachments();
    void refreshConditional();
    // The callback receives one string, so the same routine can serve each attachment that holds a
    // single URL.
    void pickSingle(std::function<void(const QString&)> store);
    void pickMany(QStringList* list, const QString& failureAction);
    // The queue is taken by value, so a call can use it up without changing the caller's list. The
    // target list is a pointer and has to outlive the upload.
    void uploadNext(QStringList queue, QStringList* list, const QString& failureAction, int session);

    int session_ = 0; // uploads that end after the form was reopened are dropped
    std::optional<QString> editingId_;
    std::optional<QString> siteId_;
    bool saving_ = false;
    bool residentShown_ = false;
    std::optional<QString> idCard_, eduCert_, signature_;
    QStringList contracts_, photos_;
    QStringList chronic_, symptoms_, ppeItems_;
    std::optional<bool> drinking_, medication_;
    std::optional<QDate> ppeIssueDate_;

    // The widget pointers from here on have no initialiser, so the constructor must set each of
    // them before an accessor or a refresh method reads it.
    QLabel* title_;
    QPushButton* close_;
    WorkerSetKeyFields* setKey_;
    QLineEdit *name_, *resident_, *company_, *trade_, *address_, *phone_;
    QLineEdit *bloodPressure_, *medicationName_, *ppeEtc_;
    QWidget *medicationNameRow_, *ppeEtcRow_;
    QWidget *chronicChips_, *symptomChips_, *ppeChips_, *drinkingToggle_, *medicationToggle_;
    QPushButton* ppeDate_;
    QWidget *idCardSlot_, *eduCertSlot_, *contractGrid_, *photoGrid_, *signatureBox_;
    QCheckBox *privacy_, *contract_;
    QPushButton *cancel_, *save_;
    QWidget* saveSpinner_;
};

} // namespace veltaro
