#pragma once

#include "desktop/widgets/kit/doc_editor.h"
#include "desktop/widgets/kit/doc_output.h"
#include "models/workplan/work_permit_form.h"

#include <QPointer>

#include <array>

class QCheckBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace veltaro {

class SignSlot;

// Where a seal or signature of the permit sits: one of the three approval seats, or the
// seal of one of the two manager lines.
struct PermitSealPlace {
    enum Kind { seat, manager };
    Kind kind = seat;
    int index = 0;
};

// The work-permit editor ("/desktop/workplan/permit-write"), laid out as the paper form: the
// title block with the kinds, dates and approval seats, then the overview, the 16 kinds, the
// two managers, the risks (with the import of the site's ad-hoc lines) and the nine checks.
// Nothing is written when it opens; the first save inserts the row, later ones update it.
class WorkPermitWrite : public DocEditor {
    Q_OBJECT
public:
    WorkPermitWrite(const Site& site, std::optional<WorkPermitLog> log, std::function<void()> onClose,
                    QWidget* parent = nullptr);

    const WorkPermitForm& form() const { return form_; }

    void tempSave();
    void saveAndClose();
    // Saves without a message (a failed save still previews), then shows the PDF.
    void preview();
    void print();
    void downloadPdf();
    // "복사": the site's other permits, the one picked taken over with applyCopy.
    void openCopyPicker();
    // Texts, dates and kinds at once, then its managers, risks and checks as they are read;
    // a failed read keeps what was taken before it.
    void applyCopy(const WorkPermitLog& source);
    // "⬇ 위험성평가 차출": up to six of the site's ad-hoc lines into the blank risk lines.
    void importRisks();
    void addRiskLine();
    void toggleKind(const QString& key);
    void answer(int check, bool done);

    SignRecord& seal(PermitSealPlace place);
    SignSlot* sealSlot(PermitSealPlace place) const;
    // An empty slot's tap: "직인 / 서명 등록", then the image into the box.
    void fillSeal(PermitSealPlace place);
    // A new image keeps the box's scale and offset.
    void putSealImage(PermitSealPlace place, const QByteArray& bytes);

protected:
    void fitWindow(const Responsive& window) override;

private:
    // Saves the form; `okMsg` is toasted when not empty. `close`: files the PDF in the
    // archive and leaves saying "저장 완료". `then` gets whether the save succeeded.
    void savePermit(const QString& okMsg, bool close, std::function<void(bool)> then);
    void showPreview();
    DocOutput::Build pdfBuild() const;
    void rebuild();
    QWidget* buildForm();
    QWidget* buildTitleBlock(QWidget* overlay);
    QWidget* buildOverview();
    QWidget* buildKinds();
    QWidget* buildManagers(QWidget* overlay);
    QWidget* buildRisks();
    QWidget* buildChecks();
    void rebuildRisks();
    void refreshKinds();
    void refreshCheck(int check);
    void placeSeal(QWidget* cell, QWidget* overlay, PermitSealPlace place);
    void showSeal(PermitSealPlace place);

    WorkPermitForm form_;
    QString headcount_; // edited on the form only: the permit has no column for it

    QVBoxLayout* formHost_ = nullptr;
    QPointer<QWidget> formWidget_;
    QPointer<QVBoxLayout> riskHost_;
    QPointer<QWidget> riskTable_;
    QPointer<QLabel> kindsValue_;
    QList<QPointer<QCheckBox>> kindCells_;
    QList<std::array<QPointer<QPushButton>, 2>> chips_;
    std::array<QPointer<SignSlot>, 3> seatSlots_{};
    std::array<QPointer<SignSlot>, 2> managerSlots_{};
    QList<std::function<void()>> whenPlaced_; // slot set-ups run once the form is assembled
};

} // namespace veltaro
