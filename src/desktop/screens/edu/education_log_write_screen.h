#pragma once

#include "desktop/screens/edu/education_log_form.h"
#include "desktop/widgets/kit/doc_editor.h"
#include "models/edu/education_log.h"

#include <QDate>
#include <QList>
#include <QStringList>
#include <QTime>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace veltaro {

class EduAttendeeCard;
class SealCell;
class ShcPageNav;

// "교육일지 작성" / "교육일지 수정" ("/desktop/edu/new", "/desktop/edu/:id"): one statutory
// education of a site. A new log's row is inserted as a draft when the page opens, so photos
// and attendees can be tied to it before the first save.
class EducationLogWriteScreen : public DocEditor {
    Q_OBJECT
public:
    static inline const QString& defaultPlace = EducationLogForm::defaultPlace;
    static inline const QStringList methods{QStringLiteral("강의식"), QStringLiteral("시청각"),
                                            QStringLiteral("토의식")};

    explicit EducationLogWriteScreen(std::optional<QString> id, QWidget* parent = nullptr);

    static QString hoursText(const std::optional<QTime>& start, const std::optional<QTime>& end)
    {
        return EducationLogForm::hoursText(start, end);
    }
    static std::optional<std::pair<QTime, QTime>> parseHours(const QString& text)
    {
        return EducationLogForm::parseHours(text);
    }

    // What every write of the page stores.
    EducationLog currentLog() const;
    const QList<Site>& sites() const { return sites_; }
    // The form as typed, the one copy of what the page holds.
    const EducationLogForm& form() const { return form_; }
    std::optional<QString> siteId() const { return form_.siteId; }
    std::optional<QString> kindCode() const { return form_.kind; }
    std::optional<int> specialWorkNo() const { return form_.specialNo; }
    const QStringList& chosenMethods() const { return form_.methods; }

    void chooseSite(const QString& id);
    void chooseDate(const QDate& date);
    void chooseKind(const std::optional<QString>& code);
    void chooseSpecialWork(int no);
    void chooseDocNo(int no);
    void toggleMethod(const QString& method, bool on);
    // Start, then end; a cancelled picker changes nothing.
    void pickHours();
    void pickSpecialWork();
    void signInstructor();
    void clearInstructorSignature();

    void saveLog();
    void output();
    // Writes the form, then opens the photo page; a failed write stays here and says so.
    void goSection(int index);

    QWidget* siteField() const;
    QPushButton* hoursButton() const { return hoursButton_; }
    QComboBox* kindBox() const { return kindBox_; }
    QLabel* specialLine() const { return specialLine_; }
    QPushButton* specialButton() const { return specialButton_; }
    QLineEdit* countField() const { return count_; }
    QLineEdit* placeField() const { return place_; }
    QLineEdit* instructorField() const { return instructor_; }
    QLineEdit* workTypeField() const { return workType_; }
    QLineEdit* companyField() const { return company_; }
    QPlainTextEdit* sessionField() const { return session_; }
    QWidget* legalBody() const { return legalBody_; }
    QPushButton* methodChip(int index) const { return chips_.value(index); }
    ShcPageNav* pageNav() const { return nav_; }
    EduAttendeeCard* attendeeCard() const { return attendees_; }

signals:
    void sitesShown();

protected:
    // The inputs and the log as it would be saved: the instructor's signature, the chosen
    // work and hours are kept outside the inputs.
    QStringList formState() const override;

private:
    struct Opened;

    QWidget* buildPage();
    QWidget* topRow();
    QWidget* kindCard();
    QWidget* infoTable();
    QWidget* sealRow();
    QWidget* signatureCard();
    QWidget* legalCard();
    QWidget* sessionCard();
    void openNew();
    void openStored(const QString& id);
    void showSites(QList<Site> sites);
    void fill(const EducationLog& log);
    // Draws what changed in the form.
    void formChanged(EducationLogForm::Part part);
    void refreshKind();
    void refreshHours();
    void refreshSignature();
    void refreshLegal();
    void saveChecked();
    QString siteNameOf(const QString& siteId) const;

    QList<Site> sites_;
    EducationLogForm form_;

    QStackedWidget* siteHost_ = nullptr;
    QComboBox* siteBox_ = nullptr;
    QLabel* siteName_ = nullptr;
    QPushButton* dateButton_ = nullptr;
    QComboBox* kindBox_ = nullptr;
    QComboBox* docNoBox_ = nullptr;
    QWidget* specialRow_ = nullptr;
    QLabel* specialLine_ = nullptr;
    QPushButton* specialButton_ = nullptr;
    QPushButton* hoursButton_ = nullptr;
    QList<QPushButton*> chips_;
    QLineEdit* count_ = nullptr;
    QLineEdit* place_ = nullptr;
    QLineEdit* instructor_ = nullptr;
    QLineEdit* workType_ = nullptr;
    QLineEdit* company_ = nullptr;
    QPlainTextEdit* session_ = nullptr;
    SealCell* sealSafety_ = nullptr;
    SealCell* sealManager_ = nullptr;
    QLabel* signatureView_ = nullptr;
    QPushButton* signButton_ = nullptr;
    QPushButton* signClear_ = nullptr;
    QWidget* legalBody_ = nullptr;
    QVBoxLayout* legalLayout_ = nullptr;
    ShcPageNav* nav_ = nullptr;
    EduAttendeeCard* attendees_ = nullptr;
};

} // namespace veltaro
