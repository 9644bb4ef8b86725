/*
 * Edits one photo sheet: title, date and photo panel, with save, print and PDF download. A sheet
 * without an id is first created in the background while a progress page shows, because the panel
 * needs the id. Saving runs in a chain: the row is updated, then the panel saves, then a PDF copy
 * goes to the document archive, and the buttons stay disabled until the end. Print and download go
 * through that same chain and start their own work from its final callback.
 */
#include "desktop/screens/core/photo_sheet_write.h"

#include "desktop/screens/core/photo_sheet_output.h"
#include "desktop/widgets/core/kit_icons.h"
#include "desktop/widgets/core/photo_sheet_panel.h"
#include "platform/async/async.h"
#include "platform/clock/clock.h"
#include "services/archive/document_archive_service.h"
#include "services/core/photo_sheet_pdf.h"
#include "services/core/photo_sheet_service.h"
#include "theme/app_colors.h"
#include "widgets/date_picker.h"
#include "widgets/svg_icon.h"
#include "widgets/toast.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace veltaro {

namespace {
// Used for the date button and for the sheet_date value that save() sends, so changing it changes
// the stored form as well as the display.
const QString dateFormat = QStringLiteral("yyyy-MM-dd");

QProgressBar* busyBar(int width)
{
    auto* bar = new QProgressBar;
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedSize(width, 6);
    return bar;
}

QPushButton* outlinedButton(const QString& icon, const QString& label)
{
    auto* button = new QPushButton(svgIcon(icon, AppColors::documentAccent, 18), label);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: 1px solid %2; border-radius: 10px;"
                                         " padding: 8px 14px; font-weight: 600; }"
                                         "QPushButton:disabled { color: %3; }")
                              .arg(AppColors::documentAccent.name(), AppColors::border.name(),
                                   AppColors::hint.name()));
    return button;
}
} // namespace

PhotoSheetWrite::PhotoSheetWrite(Site site, std::optional<PhotoSheet> sheet, std::function<void()> onClose,
                                 QWidget* parent)
    : QWidget(parent), site_(std::move(site)), onClose_(std::move(onClose))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    stack_ = new QStackedWidget;
    auto* preparing = new QWidget;
    (new QVBoxLayout(preparing))->addWidget(busyBar(120), 0, Qt::AlignCenter);
    // The progress page has to be added first: a stacked widget starts on index 0, and showReady()
    // switches to index 1.
    stack_->addWidget(preparing);

    auto* ready = new QWidget;
    bodyLayout_ = new QVBoxLayout(ready);
    bodyLayout_->setContentsMargins(16, 12, 16, 0);
    bodyLayout_->setSpacing(10);
    bodyLayout_->addWidget(buildHeader());
    bodyLayout_->addWidget(buildTitleRow());
    auto* divider = new QFrame;
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(AppColors::border.name()));
    bodyLayout_->addWidget(divider);
    stack_->addWidget(ready);
    layout->addWidget(stack_);

    // Filled before textChanged is connected, so the handler below reacts to later edits only.
    titleField_->setText(sheet ? sheet->title.value_or(QString()) : QString());
    // A sheet with no date starts on today, so sheetDate_ holds a value from here on.
    sheetDate_ = sheet && sheet->sheetDate ? *sheet->sheetDate : Clock::instance().today();
    // An empty id counts as none, so such a sheet goes through create() like a new one.
    if (sheet && !sheet->id.isEmpty())
        sheetId_ = sheet->id;
    dateButton_->setText(sheetDate_->toString(dateFormat));
    connect(titleField_, &QLineEdit::textChanged, this, [this] {
        if (panel_)
            panel_->setTitle(panelTitle());
    });

    if (sheetId_)
        showReady();
    else
        create();
}

QWidget* PhotoSheetWrite::buildHeader()
{
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    backButton_ = new QToolButton;
    backButton_->setIcon(kitIcon(KitIcon::chevronLeft, AppColors::text, 22));
    backButton_->setAutoRaise(true);
    backButton_->setToolTip(QStringLiteral("목록"));
    connect(backButton_, &QToolButton::clicked, this, [this] {
        if (onClose_)
            onClose_();
    });
    row->addWidget(backButton_);
    auto* heading = new QLabel(QStringLiteral("사진대지 작성"));
    heading->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 700;"));
    row->addWidget(heading);
    row->addStretch(1);
    downloadButton_ = outlinedButton(QStringLiteral("download"), QStringLiteral("PDF 다운로드"));
    connect(downloadButton_, &QPushButton::clicked, this, &PhotoSheetWrite::downloadPdf);
    row->addWidget(downloadButton_);
    printButton_ = outlinedButton(QStringLiteral("print"), QStringLiteral("인쇄"));
    connect(printButton_, &QPushButton::clicked, this, &PhotoSheetWrite::print);
    row->addWidget(printButton_);
    saveButton_ = new QPushButton(svgIcon(QStringLiteral("save"), Qt::white, 18), QStringLiteral("저장"));
    saveButton_->setCursor(Qt::PointingHandCursor);
    saveButton_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 10px;"
                                              " padding: 8px 18px; font-weight: 600; }"
                                              "QPushButton:disabled { background: %2; }")
                                   .arg(AppColors::documentAccent.name(), AppColors::disabledBackground.name()));
    connect(saveButton_, &QPushButton::clicked, this, [this] { save(); });
    row->addWidget(saveButton_);
    savingIndicator_ = busyBar(60);
    savingIndicator_->hide();
    row->addWidget(savingIndicator_);
    return header;
}

QWidget* PhotoSheetWrite::buildTitleRow()
{
    auto* host = new QWidget;
    auto* row = new QHBoxLayout(host);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    titleField_ = new QLineEdit;
    titleField_->setPlaceholderText(QStringLiteral("제목 (예: 6월 구조물 점검)"));
    titleField_->setFixedWidth(360);
    row->addWidget(titleField_);
    dateButton_ = new QPushButton(svgIcon(QStringLiteral("calendar"), AppColors::primary, 18), QString());
    dateButton_->setCursor(Qt::PointingHandCursor);
    connect(dateButton_, &QPushButton::clicked, this, &PhotoSheetWrite::pickSheetDate);
    row->addWidget(dateButton_);
    row->addStretch(1);
    return host;
}

// Creates the row as soon as the editor opens, with the given site and the current field values,
// so the id is there before photos are added. Success and failure both end in showReady(), which
// checks sheetId_ to tell them apart.
void PhotoSheetWrite::create()
{
    PhotoSheet fresh;
    fresh.siteId = site_.id;
    fresh.siteName = site_.name;
    fresh.title = titleField_->text().trimmed();
    fresh.sheetDate = sheetDate_;
    runAsync(
        this, [fresh] { return PhotoSheetService::createSheet(fresh); },
        [this](PhotoSheet created) {
            sheetId_ = created.id;
            showReady();
        },
        [this](std::exception_ptr error) {
            Toast::showFailure(this, QStringLiteral("생성"), error);
            showReady();
        });
}

// Reached once per editor, either directly for an existing sheet or after create(). The panel or
// the notice goes below the divider and takes the remaining height.
void PhotoSheetWrite::showReady()
{
    preparing_ = false;
    if (sheetId_) {
        panel_ = new PhotoSheetPanel(PhotoOwnerType::independent, *sheetId_, panelTitle());
        bodyLayout_->addWidget(panel_, 1);
    } else {
        // Without a row there is no owner for photos: only going back makes sense.
        auto* notice = new QLabel(QStringLiteral("사진대지를 만들지 못했습니다. 목록으로 돌아가 다시 시도하세요."));
        notice->setAlignment(Qt::AlignCenter);
        notice->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::secondaryText.name()));
        bodyLayout_->addWidget(notice, 1);
    }
    stack_->setCurrentIndex(1);
    refreshButtons();
}

// Only the panel gets this fallback: "  점검 " becomes "점검" and "   " becomes the default title,
// while saving sends the trimmed text even when it is empty.
QString PhotoSheetWrite::panelTitle() const
{
    const QString trimmed = titleField_->text().trimmed();
    return trimmed.isEmpty() ? PhotoSheet::defaultTitle : trimmed;
}

// Reads the fields at the moment of the call, so print and download use the text on screen then,
// not what the update stored.
PhotoSheet PhotoSheetWrite::currentSheet() const
{
    PhotoSheet sheet;
    sheet.id = sheetId_.value_or(QString());
    sheet.siteId = site_.id;
    sheet.siteName = site_.name;
    sheet.title = titleField_->text().trimmed();
    sheet.sheetDate = sheetDate_;
    return sheet;
}

void PhotoSheetWrite::pickSheetDate()
{
    const QDate initial = sheetDate_.value_or(Clock::instance().today());
    // Cancelling gives no value and leaves the date alone. A chosen date stays in the editor until
    // save() sends it.
    if (const std::optional<QDate> chosen = pickDate(this, initial, QDate(2000, 1, 1), QDate(2100, 1, 1))) {
        sheetDate_ = *chosen;
        dateButton_->setText(chosen->toString(dateFormat));
    }
}

// The callback runs after a successful save, after a failed update, and at once when there is no
// row, so print and download go ahead with the current fields in those cases too.
void PhotoSheetWrite::save(std::function<void()> then)
{
    if (!sheetId_) {
        if (then)
            then();
        return;
    }
    saving_ = true;
    refreshButtons();
    QJsonObject values{{QStringLiteral("site_name"), site_.name}, {QStringLiteral("title"), titleField_->text().trimmed()}};
    if (sheetDate_)
        values.insert(QStringLiteral("sheet_date"), sheetDate_->toString(dateFormat));
    runAsync(
        this, [id = *sheetId_, values] { PhotoSheetService::updateSheet(id, values); },
        [this, then] {
            // Held back until the panel calls back from saveAll, so the PDF is built after the row
            // and the photos have been dealt with.
            auto archiveAndFinish = [this, then] {
                archive([this, then] {
                    Toast::show(this, QStringLiteral("저장 완료"));
                    finishSave(then);
                });
            };
            if (panel_)
                panel_->saveAll(archiveAndFinish);
            else
                archiveAndFinish();
        },
        [this, then](std::exception_ptr error) {
            Toast::showFailure(this, QStringLiteral("저장"), error);
            finishSave(then);
        });
}

// Keeps an archive failure from failing the save: a PDF that cannot be built is logged and ends
// the job normally, and an exception from the upsert is dropped, so done is called either way.
void PhotoSheetWrite::archive(std::function<void()> done)
{
    // Taken before the job starts, since reading the fields belongs on the UI thread.
    const PhotoSheet sheet = currentSheet();
    const QDate workDate = sheetDate_.value_or(Clock::instance().today());
    runAsync(
        this,
        [sheet, site = site_, workDate] {
            QByteArray pdf;
            try {
                pdf = PhotoSheetPdf::buildBytes(sheet);
            } catch (...) {
                // The sheet is saved; its archive copy waits for the next save or a rebuild.
                qDebug().noquote() << QStringLiteral("사진대지 보관 허브 업로드 실패: ")
                                          + errorText(std::current_exception());
                return;
            }
            // PhotoSheetTab::deleteSheet removes the copy by the same docType and sheet id that
            // are passed here, so the two calls must stay in step.
            DocumentArchiveService::upsert(docType, pdf, site.id, site.name, QStringLiteral("desktop"), sheet.id,
                                           sheet.printedTitle(), workDate);
        },
        done, [done](std::exception_ptr) { done(); });
}

void PhotoSheetWrite::finishSave(const std::function<void()>& then)
{
    // The buttons come back before the callback, so a print or folder dialog opens with saving
    // already over.
    saving_ = false;
    refreshButtons();
    if (then)
        then();
}

void PhotoSheetWrite::print()
{
    save([this] {
        PhotoSheetOutput::printDoc(this, currentSheet(), {}, [this](std::exception_ptr error) {
            Toast::showFailure(this, QStringLiteral("인쇄"), error);
        });
    });
}

void PhotoSheetWrite::downloadPdf()
{
    // The folder is asked for after the save, so cancelling that dialog keeps what was saved and
    // shows no further toast.
    save([this] {
        PhotoSheetOutput::saveToChosenFolder(
            this, currentSheet(),
            [this](std::optional<QString> path) {
                if (path)
                    Toast::show(this, QStringLiteral("저장됨: ") + *path);
            },
            [this](std::exception_ptr error) { Toast::showFailure(this, QStringLiteral("PDF 저장"), error); });
    });
}

// While saving_ is true the save button gives its place to the progress bar, and the other two
// stay visible but disabled.
void PhotoSheetWrite::refreshButtons()
{
    for (QPushButton* button : {saveButton_, printButton_, downloadButton_})
        button->setEnabled(!saving_);
    saveButton_->setVisible(!saving_);
    savingIndicator_->setVisible(saving_);
}

} // namespace veltaro
