#pragma once

#include "desktop/widgets/kit/doc_editor.h"
#include "desktop/widgets/photosheet/photo_sheet_panel.h"
#include "models/photosheet/photo_sheet.h"
#include "services/photosheet/photo_sheet_pdf.h"

#include <QDate>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace veltaro {

struct Site;

// The photo sheet editor: title, date and photos of one sheet. A new sheet's row is
// inserted as soon as the editor opens so its photos have an owner. Photos are stored as
// they are added or deleted; the title, the date and the captions only by "저장", in one
// request, after which the sheet's PDF is archived in the background from the print copies
// the panel already downloaded.
class PhotoSheetWrite : public DocEditor {
    Q_OBJECT
public:
    static inline const QString docType = QStringLiteral("사진대지");

    PhotoSheetWrite(const Site& site, std::optional<PhotoSheet> sheet, std::function<void()> onClose,
                    QWidget* parent = nullptr);

    // What is printed and archived: the sheet as the editor holds it now.
    PhotoSheet currentSheet() const;
    std::optional<QString> sheetId() const { return docId(); }
    std::optional<QDate> sheetDate() const { return sheetDate_; }

    QLineEdit* titleField() const { return titleField_; }
    QPushButton* dateButton() const { return dateButton_; }
    QPushButton* printButton() const { return printButton_; }
    QPushButton* downloadButton() const { return downloadButton_; }
    PhotoSheetPanel* panel() const { return panel_; }

    // "저장"; `then` runs once the sheet is stored (print and download go on from it). A
    // failure stays on screen and nothing goes on: a printed sheet is one that was stored.
    void saveSheet(std::function<void()> then = {});
    void print();
    void downloadPdf();
    void pickSheetDate();

private:
    QWidget* buildTitleRow();
    void showReady();
    QString panelTitle() const;

    std::optional<QDate> sheetDate_;
    QVBoxLayout* bodyLayout_ = nullptr;
    QLineEdit* titleField_ = nullptr;
    QPushButton* dateButton_ = nullptr;
    QPushButton* printButton_ = nullptr;
    QPushButton* downloadButton_ = nullptr;
    QPointer<PhotoSheetPanel> panel_;
    QPointer<QWidget> notice_;
    // The print copies the panel downloaded to show them, which the sheet's PDF prints.
    std::shared_ptr<SpooledPictures> pictures_ = std::make_shared<SpooledPictures>();
    // What the last save built, for "인쇄" and "PDF 다운로드" right after; a save still
    // running when the editor closes keeps it until it ends.
    std::shared_ptr<PhotoSheetPdf::LastBuild> lastBuild_ = std::make_shared<PhotoSheetPdf::LastBuild>(*pictures_);
};

} // namespace veltaro
