#pragma once

#include "desktop/widgets/kit/doc_editor.h"
#include "models/heat/ppe_log.h"
#include "models/sites/worker_profile.h"

#include <QDate>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace veltaro {

class GrowingTextEdit;

// The form of one worker information and PPE issue record ("근로자 정보 및 보호구 지급대장
// 작성"), shown by the ledger list in its place. A new record's row is made by its first
// "저장"; "근로자정보에서 불러오기" turns chosen worker profiles into new records.
class PpeLedgerWrite : public DocEditor {
    Q_OBJECT
public:
    static inline const QString heading = QStringLiteral("근로자 정보 및 보호구 지급대장 작성");
    static inline const QString importLabel = QStringLiteral("근로자정보에서 불러오기");

    PpeLedgerWrite(const Site& site, std::optional<PpeLog> log, std::function<void()> onClose,
                   QWidget* parent = nullptr);

    // The record as the form stands: texts trimmed ("" when empty), the photos of the moment.
    PpeLog currentLog() const;

    void saveLog();
    void print();
    void downloadPdf();
    void addPhotos();
    void removePhoto(int index);
    void setCover(int index);
    void captureSign();
    void clearSign();
    void pickBirthDate();
    void pickIssueDate();
    void toggleItem(const QString& name);
    void importFromProfiles();

    QLineEdit* nameField() const { return name_; }
    QLineEdit* workTypeField() const { return workType_; }
    QLineEdit* companyField() const { return company_; }
    QLineEdit* phoneField() const { return phone_; }
    QLineEdit* receiverField() const { return receiver_; }
    GrowingTextEdit* addressField() const { return address_; }
    GrowingTextEdit* pastField() const { return past_; }
    GrowingTextEdit* currentField() const { return current_; }
    GrowingTextEdit* etcField() const { return etc_; }
    QPushButton* importButton() const { return importButton_; }
    QPushButton* downloadButton() const { return downloadButton_; }
    QPushButton* printButton() const { return printButton_; }
    QPushButton* birthButton() const { return birthButton_; }
    QPushButton* issueButton() const { return issueButton_; }
    QPushButton* chip(const QString& item) const;
    QWidget* photoArea() const { return photoArea_; }
    const QStringList& photos() const { return photos_; }
    int coverIndex() const { return cover_; }
    bool isUploading() const { return uploading_; }
    const std::optional<QString>& signature() const { return signature_; }

    // "홍길동|1990-02-03": the trimmed name and the birth date, each empty when absent.
    static QString workerKey(const std::optional<QString>& name, const std::optional<QDate>& birthDate);
    // A worker profile as a new record of the site, with the signature fetched beforehand.
    static PpeLog profileToLog(const WorkerProfile& profile, const QString& siteId,
                               const std::optional<QString>& signature);

private:
    QWidget* buildForm();
    QWidget* workerSection();
    QWidget* healthSection();
    QWidget* itemSection();
    QWidget* receiptSection();
    QWidget* photoSection();
    void fill(const PpeLog& log);
    void refreshDates();
    void refreshChips();
    void refreshSignature();
    void refreshPhotos();
    void uploadNext(QStringList paths);
    void importChosen(const QList<WorkerProfile>& chosen);

    QDate issueDate_;
    std::optional<QDate> birthDate_;
    QStringList items_;
    std::optional<QString> signature_;
    QStringList photos_;
    int cover_ = 0;
    bool uploading_ = false;

    QLineEdit* name_ = nullptr;
    QLineEdit* workType_ = nullptr;
    QLineEdit* company_ = nullptr;
    QLineEdit* phone_ = nullptr;
    QLineEdit* receiver_ = nullptr;
    GrowingTextEdit* address_ = nullptr;
    GrowingTextEdit* past_ = nullptr;
    GrowingTextEdit* current_ = nullptr;
    GrowingTextEdit* etc_ = nullptr;
    QPushButton* importButton_ = nullptr;
    QPushButton* downloadButton_ = nullptr;
    QPushButton* printButton_ = nullptr;
    QPushButton* birthButton_ = nullptr;
    QPushButton* issueButton_ = nullptr;
    QList<QPushButton*> chips_;
    QWidget* signCell_ = nullptr;
    QVBoxLayout* signLayout_ = nullptr;
    QWidget* photoArea_ = nullptr;
    QVBoxLayout* photoLayout_ = nullptr;
};

} // namespace veltaro
