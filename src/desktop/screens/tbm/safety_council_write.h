#pragma once

#include "desktop/widgets/kit/doc_editor.h"
#include "models/tbm/safety_council.h"

#include <QDate>
#include <QList>
#include <QPointer>

#include <array>
#include <optional>

class QLineEdit;
class QMenu;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace veltaro {

class AttendeeTable;
class GrowingTextEdit;
struct DocCopyEntry;
class HeaderFold;
class PhotoSheetPanel;
class ShcPageNav;

// Writes one set of safety council minutes: meeting data, the five statutory items, further
// agenda lines and signed attendees, with the photo sheet as a second page. New minutes get
// their row as soon as the editor opens.
class SafetyCouncilWrite : public DocEditor {
    Q_OBJECT
public:
    static inline const QString defaultPlace = QStringLiteral("현장 회의실");
    static constexpr int minExtraRows = 2;
    static constexpr int minAttendeeRows = 8;

    struct ExtraLine {
        QString item;
        QString content;
        QString note;
    };

    SafetyCouncilWrite(const Site& site, std::optional<SafetyCouncilLog> log, std::function<void()> onClose,
                       QWidget* parent = nullptr);

    // The minutes as the form holds them: texts trimmed, five statutory entries.
    SafetyCouncilLog currentLog() const;
    // Rows with any text (extra) or any text or signature (attendees); empty texts as none.
    QList<SafetyCouncilExtraRow> collectExtraRows() const;
    QList<SafetyCouncilAttendee> collectAttendees() const;
    // Any of round, writer, attendee count and time, or a statutory decision or note.
    static bool hasCouncilContent(const SafetyCouncilLog& log);
    // The earlier minutes "복사" offers: not these, and with content.
    static QList<SafetyCouncilLog> copyCandidates(const QList<SafetyCouncilLog>& logs,
                                                  const std::optional<QString>& ownId);
    // "2025-03-04 (화)  제 7 차" (the document name without a round) and "place · writer".
    static DocCopyEntry copyEntry(const SafetyCouncilLog& log);

    QDate meetDate() const { return meetDate_; }
    QLineEdit* roundField() const { return fields_[0]; }
    QLineEdit* writerField() const { return fields_[1]; }
    QLineEdit* placeField() const { return fields_[2]; }
    QLineEdit* attendeeCountField() const { return fields_[3]; }
    QLineEdit* meetTimeField() const { return fields_[4]; }
    GrowingTextEdit* decisionField(int item) const { return decisions_[item]; }
    GrowingTextEdit* noteField(int item) const { return notes_[item]; }
    const QList<ExtraLine>& extraLines() const { return extras_; }
    AttendeeTable* attendees() const { return attendees_; }
    QPushButton* copyButton() const { return copyButton_; }
    QPushButton* downloadButton() const { return downloadButton_; }
    QPushButton* printButton() const { return printButton_; }
    QPushButton* moreButton() const { return moreButton_; }
    QMenu* moreMenu() const;
    int currentPage() const;

    void setExtraLine(int index, const ExtraLine& line);
    void addExtraRow();
    void removeExtraRow(int index);
    void saveLog();
    void copyFromCouncil();
    void showPage(int page);

private:
    struct Children {
        QList<SafetyCouncilExtraRow> extras;
        QList<SafetyCouncilAttendee> attendees;
    };

    QWidget* buildForm();
    QWidget* buildMeetingSection();
    QWidget* buildStatutorySection();
    QWidget* buildExtraSection();
    QWidget* buildAttendeeSection();
    void fillFrom(const SafetyCouncilLog& log);
    static Children readChildren(const QString& logId);
    void applyChildren(const Children& children);
    void padRows();
    void rebuildExtras();
    void pickMeetDate();
    void downloadPdf();
    void print();
    void applyCopy(const SafetyCouncilLog& chosen, const Children& children);

    QDate meetDate_;
    QPushButton* dateButton_ = nullptr;
    std::array<QLineEdit*, 5> fields_{};
    std::array<GrowingTextEdit*, 5> decisions_{};
    std::array<GrowingTextEdit*, 5> notes_{};
    QList<ExtraLine> extras_;
    QVBoxLayout* extraRows_ = nullptr;
    AttendeeTable* attendees_ = nullptr;
    QPushButton* copyButton_ = nullptr;
    QPushButton* downloadButton_ = nullptr;
    QPushButton* printButton_ = nullptr;
    QPushButton* moreButton_ = nullptr;
    HeaderFold* fold_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    ShcPageNav* nav_ = nullptr;
    QPointer<PhotoSheetPanel> photos_;
};

} // namespace veltaro
