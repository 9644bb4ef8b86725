#pragma once

#include "constants/workplan/work_plan_type.h"
#include "desktop/screens/workplan/work_plan_form.h"
#include "desktop/widgets/kit/doc_editor.h"
#include "desktop/widgets/kit/doc_output.h"
#include "models/workplan/work_plan.h"
#include "models/workplan/wp_sections_doc.h"

#include <QDateTime>
#include <QJsonObject>
#include <QPointer>

#include <array>
#include <memory>
#include <mutex>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace veltaro {

class ElidedLabel;
struct SiteEquipment;
class PhotoSheetPanel;
class SignSlot;

// The work-plan editor ("/desktop/workplan/write"): the header with kind, dates and approval
// seats, the overview, one numbered band per section of the kind and the photo sheet. Nothing
// is written when it opens; the first save inserts the row, later ones update it. Every write
// of the page, sections-only writes included, goes through the editor's one save queue in the
// order it was made, so an older write never lands after a newer save.
class WorkPlanWrite : public DocEditor {
    Q_OBJECT
public:
    // `type`: the kind of a new plan; without one the picker asks first (a cancel leaves).
    WorkPlanWrite(const Site& site, std::optional<WorkPlanLog> log, const WorkPlanType* type,
                  std::function<void()> onClose, QWidget* parent = nullptr);

    const WorkPlanType& kind() const { return *plan_.kind; }
    WpSectionsDoc& model() { return plan_.model; }
    // The form as typed, the one copy of what the page holds.
    const WorkPlanForm& plan() const { return plan_; }
    bool isAwaitingKind() const { return awaitingKind_; }
    // Everything the page holds, as the row to store.
    WorkPlanLog current() const;

    void tempSave();
    void saveAndClose();
    void preview();
    void print();
    void downloadPdf();
    void openCopyPicker();
    void applyCopy(const WorkPlanLog& source);
    // Another kind (the same one too): the model starts again from that kind's defaults.
    void changeKind(const WorkPlanType& kind);
    // Writes the sections alone when the plan has an id; the answer is ignored.
    void autosaveSections();
    void setSeat(WpSeat seat, const std::optional<SignRecord>& record, bool autosave);
    // An empty seat's tap: "직인 / 서명 등록", then the drawn or picked image at scale 1.
    void fillSeat(WpSeat seat);
    // Draws the form again from the model.
    void redraw() { rebuild(); }
    void pickPersonSign(const QString& key, int column);
    void openEquipPicker(const QString& key);
    void applyEquip(const QString& key, const SiteEquipment& entry);
    void addPictures(const QString& key);
    void removePicture(const QString& key, int position);
    void pickFromSiteRoutes(const QString& key);
    static QString itemNumber(const WpSection& section, int position);

    QLineEdit* field(const QString& name) const;
    SignSlot* seatSlot(WpSeat seat) const { return seats_[size_t(seat)]; }
    QStringList bandTitles() const { return bandTitles_; }
    QPushButton* copyButton() const { return copy_; }
    PhotoSheetPanel* photoPanel() const;

protected:
    void fitWindow(const Responsive& window) override;

private:
    // Saves with the page's content; `okMsg` is toasted when not empty. `then` gets the id,
    // or none after a failure (which toasts "저장 실패: ").
    void savePlan(const QString& okMsg, bool archive, std::function<void(std::optional<QString>)> then);
    void pickKindForNew();
    void rebuild();
    QWidget* buildTopBar();
    QWidget* buildForm();
    QWidget* buildHeaderBlock(QWidget* overlay);
    QWidget* buildOverview();
    QWidget* buildPhotoSheet();
    QWidget* band(const QString& title, QWidget* action = nullptr);
    QWidget* dateCell(std::optional<QDateTime>& date);
    QString nextNumber() { return QString::number(++counter_); }
    DocOutput::Build buildFor(const WorkPlanLog& record) const;
    // Section controls: each reads and edits the model and keeps nothing of its own.
    QWidget* sectionEditor(const WpSection& section, QWidget* overlay);
    // The gold button of a section's band ("우리현장 장비제원", "사진 추가", ...), or null.
    QWidget* bandAction(const WpSection& section);
    QWidget* personTable(const WpSection& section, QWidget* overlay);
    QWidget* personNameCell(const QString& key, int column, QWidget* overlay);
    void showPersonSign(SignSlot* slot, const QString& key, int column);
    QWidget* specTable(const WpSection& section);
    QWidget* equipTable(const WpSection& section);
    QWidget* checkTable(const WpSection& section);
    QWidget* itemTable(const WpSection& section);
    QWidget* attachRow(const WpSection& section);
    QWidget* stepsTable(const WpSection& section);
    QWidget* liftTable(const WpSection& section);
    QWidget* imageBox(const WpSection& section);
    QWidget* pictureGrid(const WpSection& section);
    QWidget* routeCapacity(const WpSection& section);
    // Saves first when the plan has no id (nothing more after a failed save), then `next`.
    void withPlanId(std::function<void(QString)> next);
    // The whole sections document written through the save queue and awaited.
    void writeSectionsThen(const QString& okMsg);
    void uploadOne(const QString& uploadKey, const QStringList& extensions,
                   std::function<void(const WpImageRef&)> place);
    QJsonObject sectionsValues() const;

    WorkPlanForm plan_;
    bool awaitingKind_ = false;
    int counter_ = 0;
    QStringList bandTitles_;

    ElidedLabel* subtitle_ = nullptr;
    QPushButton* copy_ = nullptr;
    QVBoxLayout* formHost_ = nullptr;
    QPointer<QWidget> form_;
    QMap<QString, QPointer<QLineEdit>> fields_;
    std::array<SignSlot*, 3> seats_{};
    QList<std::function<void()>> whenPlaced_; // slot set-ups run once the form is assembled
    QPointer<PhotoSheetPanel> photos_;
    // The sections an autosave waiting in the save queue will write. Autosaves coalesce: a
    // later one only replaces these, so a held database costs one wait, not one per signature.
    struct PendingSections {
        std::mutex mutex;
        std::optional<QJsonObject> values;
    };
    std::shared_ptr<PendingSections> pendingSections_ = std::make_shared<PendingSections>();
};

} // namespace veltaro
