#pragma once

#include "desktop/widgets/kit/doc_editor.h"
#include "models/tbm/tbm.h"
#include "services/tbm/tbm_service.h"

#include <QDate>
#include <QList>
#include <QPointer>

#include <array>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QStackedWidget;

namespace veltaro {

class AttendeeTable;
class GrowingTextEdit;
class HeaderFold;
class ShcPageNav;
class SignatureCell;
struct RaSusiItem;
struct Site;

// The TBM log editor ("TBM 일지 작성"), laid out like the paper form, with the log's photo
// sheet on a second page. A new log's row is inserted as a draft as soon as the editor opens;
// "임시저장" stores the form and keeps it a draft, "저장" stores it, clears the mark, archives
// the PDF in the background and closes.
class RaTbmWrite : public DocEditor {
    Q_OBJECT
public:
    static inline const QString& docType = TbmService::docType;
    static constexpr int pairRows = 6;
    static constexpr int potentialRows = 3;
    static constexpr int startAttendeeRows = 7;

    RaTbmWrite(const Site& site, std::optional<TbmLog> log, std::function<void()> onClose, QWidget* parent = nullptr);

    // What the form stands for; the draft mark is the flag, else the handed log's, else true.
    TbmLog currentLog(std::optional<bool> isDraft = std::nullopt) const;
    QList<TbmPair> collectPairs() const;
    QList<TbmPotential> collectPots() const;
    QList<TbmAttendee> collectAtts() const;

    void tempSave();
    void saveLog();
    void print();
    void downloadPdf();
    void copyFrom();
    void chuchul();
    void fillPotentials();
    void pickTbmDate();
    // 0: the form, 1: the photo page (refused while the log has no row).
    void showPage(int page);
    void captureLeaderSign();
    void captureWorkerRepSign();
    // Fills pair rows from picked pool lines, from the first row on.
    void applyPicks(const QList<RaSusiItem>& picks);

    QDate tbmDate() const { return date_; }
    QLineEdit* field(const QString& column) const;
    GrowingTextEdit* focusHazardField() const { return focusHazard_; }
    GrowingTextEdit* noticeField() const { return notice_; }
    GrowingTextEdit* causeField(int row) const { return pairs_[row].cause; }
    GrowingTextEdit* measureField(int row) const { return pairs_[row].measure; }
    std::optional<QString> pairSusiId(int row) const { return pairs_[row].susiItemId; }
    GrowingTextEdit* potentialField(int row) const { return potentials_[row]; }
    AttendeeTable* attendees() const { return attendees_; }
    SignatureCell* leaderSignCell() const { return leaderSign_; }
    SignatureCell* workerRepSignCell() const { return workerRepSign_; }
    QPushButton* dateButton() const { return dateButton_; }
    QPushButton* chuchulButton() const { return chuchulButton_; }
    QPushButton* fillPotentialsButton() const { return fillPotentialsButton_; }
    QPushButton* tempSaveButton() const { return tempSaveButton_; }
    QPushButton* printButton() const { return printButton_; }
    QPushButton* downloadButton() const { return downloadButton_; }
    QPushButton* copyButton() const { return copyButton_; }
    QPushButton* moreButton() const { return moreButton_; }
    QMenu* moreMenu() const;
    ShcPageNav* pageNav() const { return nav_; }
    int currentPage() const;

protected:
    void fitWindow(const Responsive& window) override;

private:
    struct PairRow {
        GrowingTextEdit* cause = nullptr;
        GrowingTextEdit* measure = nullptr;
        std::optional<QString> susiItemId;
    };
    using Form = TbmForm;

    QWidget* buildFormPage();
    QWidget* buildBasicInfo();
    // The basic data's lines: two fields a line when wide, one when narrow.
    void arrangeBasicInfo(bool wide);
    QWidget* buildPairs();
    QWidget* buildPotentials();
    QWidget* buildAttendees();
    QWidget* buildNotice();
    void buildHeaderActions(QWidget* header);
    void fill(const TbmLog& log);
    void fillChildren(const TbmChildren& children, bool keepExtras);
    void setPair(int row, const QString& cause, const QString& measure, const std::optional<QString>& susiId);
    Form currentForm(bool isDraft) const;
    void persist(bool isDraft, std::function<void()> onSaved, const QString& failureAction);
    void fetchStoredPdf(const QString& action, std::function<void(QByteArray)> use);

    std::optional<TbmLog> handed_;
    QDate date_;
    std::optional<QString> leaderSignature_;
    std::optional<QString> workerRepSignature_;
    // Stored rows beyond what the form shows (written by the tablet): kept after the form's.
    QList<TbmPair> extraPairs_;
    QList<TbmPotential> extraPotentials_;

    QStackedWidget* pages_ = nullptr;
    QPointer<QWidget> photoPage_;
    ShcPageNav* nav_ = nullptr;
    QList<QPair<QString, QLineEdit*>> fields_;
    GrowingTextEdit* focusHazard_ = nullptr;
    GrowingTextEdit* notice_ = nullptr;
    std::array<PairRow, pairRows> pairs_{};
    std::array<GrowingTextEdit*, potentialRows> potentials_{};
    AttendeeTable* attendees_ = nullptr;
    SignatureCell* leaderSign_ = nullptr;
    SignatureCell* workerRepSign_ = nullptr;
    QPushButton* dateButton_ = nullptr;
    QPushButton* chuchulButton_ = nullptr;
    QPushButton* fillPotentialsButton_ = nullptr;
    QWidget* header_ = nullptr;
    QPushButton* copyButton_ = nullptr;
    QPushButton* downloadButton_ = nullptr;
    QPushButton* printButton_ = nullptr;
    QPushButton* tempSaveButton_ = nullptr;
    QPushButton* moreButton_ = nullptr;
    HeaderFold* fold_ = nullptr;
    QWidget* form_ = nullptr;
    QWidget* basicLines_ = nullptr;
    QLabel* siteName_ = nullptr;
    bool wideBasicInfo_ = false;
};

} // namespace veltaro
