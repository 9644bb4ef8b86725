#pragma once

#include "desktop/widgets/kit/doc_editor.h"
#include "models/risk/ra_meeting.h"

#include <QDate>
#include <QList>
#include <QPointer>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QStackedWidget;
class QVBoxLayout;

namespace veltaro {

class AttendeeTable;
class ShcPageNav;
class RaMeetingHazardLine;
struct RaLibraryItem;
struct DocCopyEntry;

// The risk-assessment meeting editor: the form (meeting data, hazards and measures, content,
// signed attendees) and the meeting's photo sheet, one page each. A new meeting's row is
// stored the moment the editor opens, so photos always have an owner.
class RaMeetingWrite : public DocEditor {
    Q_OBJECT
public:
    static inline const QString defaultPlace = QStringLiteral("안전관리사무실");
    static inline const QString photosNotReady = QStringLiteral("사진대지를 준비 중입니다. 잠시 후 다시 시도하세요.");
    static constexpr int minHazardRows = 6;
    static constexpr int minAttendeeRows = 8;

    RaMeetingWrite(const Site& site, std::optional<RaMeetingLog> meeting, std::function<void()> onSaved,
                   QWidget* parent = nullptr);
    ~RaMeetingWrite() override;

    // What the form stands for now (texts trimmed).
    RaMeetingLog currentLog() const;
    // The non-blank lines, trimmed, empty texts as none.
    QList<RaMeetingRow> collectRows() const;
    QList<RaMeetingAttendee> collectAttendees() const;

    int hazardCount() const { return int(hazards_.size()); }
    RaMeetingHazardLine* hazardLine(int index) const { return hazards_.value(index); }
    AttendeeTable* attendees() const { return attendees_; }
    QLineEdit* workTypeField() const { return workType_; }
    QLineEdit* writerField() const { return writer_; }
    QLineEdit* placeField() const { return place_; }
    QLineEdit* attendeeCountField() const { return attendeeCountField_; }
    QLineEdit* meetTimeField() const { return meetTime_; }
    QPlainTextEdit* contentField() const { return content_; }
    QPlainTextEdit* feedbackField() const { return feedback_; }
    QDate meetDate() const { return meetDate_; }
    int page() const { return page_; }
    ShcPageNav* pageNav() const { return nav_; }
    QPushButton* copyButton() const { return copyButton_; }
    QPushButton* downloadButton() const { return downloadButton_; }
    QPushButton* printButton() const { return printButton_; }
    QPushButton* moreButton() const { return moreButton_; }

    void addRow();
    void removeRow(int index);
    // Hazard and measure of each entry into the first line whose hazard and measure are both
    // empty, a new line when there is none.
    void takeLibraryItems(const QList<RaLibraryItem>& items);
    void pickFromLibrary();
    void selectPage(int page);
    void saveMeeting();
    void print();
    void downloadPdf();
    void copyFromMeeting();
    // Replaces the form's texts, rows and attendees with those of `source` (signatures
    // kept); the record, its date and its photos stay this editor's.
    void applyCopy(const RaMeetingLog& source, const QList<RaMeetingRow>& rows,
                   const QList<RaMeetingAttendee>& attendees);

    // Whether a meeting has any of the six texts a copy carries (not place or date).
    static bool hasMeetingContent(const RaMeetingLog& meeting);
    // The meetings "복사" offers: not `ownId`, and with content.
    static QList<RaMeetingLog> copyCandidates(const QList<RaMeetingLog>& meetings, const QString& ownId);
    // "2025-03-07 (금)  철근" ("위험성평가 회의록" without a work type) and "place · writer".
    static DocCopyEntry copyEntry(const RaMeetingLog& meeting);

private:
    QWidget* buildPage();
    QWidget* buildForm();
    QWidget* buildInfoGrid();
    QWidget* buildHazardSection();
    QWidget* buildContentSection();
    QWidget* buildAttendeeSection();
    void showPhotoPage();
    void setDate(QDate date);
    void padRows();
    void clearRows();
    void fill(const QList<RaMeetingRow>& rows, const QList<RaMeetingAttendee>& attendees);

    std::optional<RaMeetingLog> meeting_;
    QDate meetDate_;
    int page_ = 0;
    QPushButton* dateButton_ = nullptr;
    QLineEdit* workType_ = nullptr;
    QLineEdit* writer_ = nullptr;
    QLineEdit* place_ = nullptr;
    QLineEdit* attendeeCountField_ = nullptr;
    QLineEdit* meetTime_ = nullptr;
    QPlainTextEdit* content_ = nullptr;
    QPlainTextEdit* feedback_ = nullptr;
    QVBoxLayout* hazardRows_ = nullptr;
    QList<RaMeetingHazardLine*> hazards_;
    AttendeeTable* attendees_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    QPointer<QWidget> photoPage_;
    ShcPageNav* nav_ = nullptr;
    QPushButton* copyButton_ = nullptr;
    QPushButton* downloadButton_ = nullptr;
    QPushButton* printButton_ = nullptr;
    QPushButton* moreButton_ = nullptr;
};

} // namespace veltaro
