#pragma once

#include "models/core/photo_sheet.h"
#include "models/core/site.h"
#include "desktop/widgets/core/photo_sheet_panel.h"

#include <QDate>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace veltaro {



// The photo sheet editor: title, date and photos of one sheet. A new sheet's row is
// inserted as soon as the editor opens so its photos have an owner. Saving writes the
// row and the captions and archives the sheet's PDF.
class PhotoSheetWrite : public QWidget {
    Q_OBJECT
public:
    static inline const QString docType = QStringLiteral("사진대지");

    PhotoSheetWrite(Site site, std::optional<PhotoSheet> sheet, std::function<void()> onClose,
                    QWidget* parent = nullptr);

    // What is printed and archived: the sheet as the editor holds it now.
    PhotoSheet currentSheet() const;
    std::optional<QString> sheetId() const { return sheetId_; }
    std::optional<QDate> sheetDate() const { return sheetDate_; }
    bool isPreparing() const { return preparing_; }
    bool isSaving() const { return saving_; }

    QLineEdit* titleField() const { return titleField_; }
    QPushButton* dateButton() const { return dateButton_; }
    QPushButton* saveButton() const { return saveButton_; }
    QPushButton* printButton() const { return printButton_; }
    QPushButton* downloadButton() const { return downloadButton_; }
    QToolButton* backButton() const { return backButton_; }
    PhotoSheetPanel* panel() const { return panel_; }

    void save(std::function<void()> then = {});
    void print();
    void downloadPdf();
    void pickSheetDate();

private:
    QWidget* buildHeader();
    QWidget* buildTitleRow();
    void create();
    void showReady();
    void archive(std::function<void()> done);
    void finishSave(const std::function<void()>& then);
    void refreshButtons();
    QString panelTitle() const;

    Site site_;
    std::function<void()> onClose_;
    std::optional<QDate> sheetDate_;
    std::optional<QString> sheetId_;
    bool saving_ = false;
    bool preparing_ = true;

    QStackedWidget* stack_ = nullptr;
    QVBoxLayout* bodyLayout_ = nullptr;
    QLineEdit* titleField_ = nullptr;
    QPushButton* dateButton_ = nullptr;
    QPushButton* saveButton_ = nullptr;
    QProgressBar* savingIndicator_ = nullptr;
    QPushButton* printButton_ = nullptr;
    QPushButton* downloadButton_ = nullptr;
    QToolButton* backButton_ = nullptr;
    QPointer<PhotoSheetPanel> panel_;
};

} // namespace veltaro
