/*
 * Shows the photos of one education log in a photo panel, with a save button, an output button and
 * a two-page navigator. The panel works on general photo items and reaches the log's storage
 * through callbacks built here, which bind the log id and convert between the two photo types.
 * Saving passes the panel's caption writes to the log service and goes to the list when they
 * succeed. Output is a chain: load the log, ask what to produce, save the panel, then print or
 * write a file. Every way out of that chain emits outputFinished, so a listener can wait on that
 * one signal.
 */
#include "desktop/screens/edu/education_log_photo_screen.h"

#include "desktop/desktop_router.h"
#include "desktop/screens/edu/education_log_address.h"
#include "desktop/widgets/kit/doc_output.h"
#include "desktop/widgets/kit/kit_icons.h"
#include "desktop/widgets/kit/output_section_dialog.h"
#include "desktop/widgets/kit/shc_page_nav.h"
#include "desktop/widgets/photosheet/photo_sheet_panel.h"
#include "models/photosheet/photo_sheet_item.h"
#include "platform/async/async.h"
#include "platform/async/user_errors.h"
#include "services/edu/edu_log_pdf.h"
#include "services/edu/education_log_photo_service.h"
#include "services/edu/education_log_service.h"
#include "services/photosheet/photo_caption_write.h"
#include "theme/app_colors.h"
#include "theme/theme_roles.h"
#include "widgets/controls.h"
#include "widgets/svg_icon.h"
#include "widgets/toast.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace veltaro {

namespace {

// The values are matched by position, so their order has to follow the members of PhotoSheetItem.
PhotoSheetItem itemOf(const EducationLogPhoto& photo)
{
    return {photo.id, photo.fileUrl, photo.storagePath, photo.caption};
}

// The log's photos where the photo panel keeps its items.
PhotoStore eduPhotoStore(const QString& logId)
{
    // Each callback holds its own copy of the id. The panel calls them long after this function
    // has returned, when a captured reference would point at nothing.
    return {
        .list =
            [logId] {
                QList<PhotoSheetItem> items;
                for (const EducationLogPhoto& photo : EducationLogPhotoService::list(logId))
                    items << itemOf(photo);
                return items;
            },
        .upload =
            [logId](const QString& fileName, const QByteArray& bytes, int sortOrder) {
                return itemOf(EducationLogPhotoService::addPhoto(logId, fileName, bytes, sortOrder));
            },
        .remove =
            [logId](const PhotoSheetItem& item) {
                // The reverse of itemOf: the item's URL and path are optional, and a missing one
                // is passed on as an empty string.
                EducationLogPhotoService::removePhoto(logId, {item.id, item.fileUrl.value_or(QString()),
                                                              item.storagePath.value_or(QString()), item.caption});
            },
        .updateCaption =
            [logId](const QString& id, const QString& caption) {
                EducationLogPhotoService::changeCaption(logId, id, caption);
            },
    };
}

} // namespace

EducationLogPhotoScreen::EducationLogPhotoScreen(QString logId, QWidget* parent)
    : QWidget(parent), logId_(std::move(logId))
{
    setObjectName(QStringLiteral("educationLogPhotos"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(appBar());
    // The panel is the one stretching widget in the column, so it takes the height that the bar
    // and the navigator leave.
    panel_ = new PhotoSheetPanel(eduPhotoStore(logId_), sheetTitle);
    column->addWidget(panel_, 1);
    // The 1 marks this page as the second of the two. Only index 0 leads anywhere, so picking the
    // page already shown does nothing. For a log id "a1" the address ends in "/a1".
    nav_ = new ShcPageNav(1,
                          [this](int index) {
                              if (index == 0)
                                  goTo(educationLogAddress + QLatin1Char('/') + logId_);
                          },
                          {QStringLiteral("교육일지"), QStringLiteral("사진대지")});
    column->addWidget(nav_);
}

QWidget* EducationLogPhotoScreen::appBar()
{
    auto* bar = new QWidget;
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 8, 16, 8);
    row->setSpacing(8);
    // Leads to the log's own form, while a finished save leads to the list of logs.
    QToolButton* back = iconButton(kitIcon(KitIcon::chevronLeft, AppColors::text), QStringLiteral("뒤로"),
                                   [this] { goTo(educationLogAddress + QLatin1Char('/') + logId_); });
    back->setObjectName(QStringLiteral("backButton"));
    row->addWidget(back);
    row->addWidget(styledLabel(QStringLiteral("교육 사진대지"), "eduStatusTitle"), 1);
    output_ = new QPushButton(svgIcon(QStringLiteral("print"), AppColors::documentAccent, 18), QStringLiteral("출력"));
    output_->setObjectName(QStringLiteral("outputButton"));
    setRole(output_, "editorAction");
    connect(output_, &QPushButton::clicked, this, [this] { output(); });
    row->addWidget(output_);
    save_ = new QPushButton(QStringLiteral("저장"));
    save_->setObjectName(QStringLiteral("saveButton"));
    setRole(save_, "editorSave");
    connect(save_, &QPushButton::clicked, this, [this] { save(); });
    pressOnSaveKey(this, save_);
    row->addWidget(save_);
    saving_ = busyBar(64);
    saving_->hide();
    row->addWidget(saving_);
    return bar;
}

// The flag and the two widgets change together: the bar stands in for the save button while a save
// runs. save() checks the flag itself, because it is public and can be called without the button.
void EducationLogPhotoScreen::setBusy(bool busy)
{
    busy_ = busy;
    save_->setVisible(!busy);
    saving_->setVisible(busy);
}

// The router is looked up at each call, and without one the call does nothing.
void EducationLogPhotoScreen::goTo(const QString& address)
{
    if (DesktopRouter* router = DesktopRouter::of(this))
        router->go(address);
}

void EducationLogPhotoScreen::save()
{
    if (busy_)
        return;
    setBusy(true);
    // The captions and the id are copied into the work before it starts, so it need not read the
    // panel while it runs. Success leaves the busy state on, because the screen is being left.
    runAsync(
        this, [captions = panel_->captionWrites(), id = logId_] { EducationLogService::savePhotos(id, captions); },
        [this] { goTo(educationLogAddress); },
        [this](std::exception_ptr error) {
            // Only a failure brings the save button back, so that the user can try again.
            setBusy(false);
            Toast::showFailure(this, QStringLiteral("저장"), error);
        });
}

void EducationLogPhotoScreen::output()
{
    // This screen keeps just the log's id, so the record that goes into the PDF is loaded first.
    runAsync(
        this, [id = logId_] { return EducationLogService::getById(id); },
        [this](EducationLog log) {
            const std::optional<OutputSectionResult> chosen =
                showOutputSectionDialog(this, {}, {QStringLiteral("교육일지")});
            // Closing the dialog without a choice still counts as an end of the output and is
            // signalled like the others.
            if (!chosen) {
                emit outputFinished();
                return;
            }
            const auto onError = [this](std::exception_ptr error) {
                Toast::showFailure(this, QStringLiteral("출력"), error);
                emit outputFinished();
            };
            // The panel has to be saved before the PDF is made: the builder receives the log and
            // its id but nothing from the panel, so captions typed here can reach the pages only
            // by way of storage.
            panel_->saveAll(
                [this, log, print = chosen->printChosen, onError] {
                    Toast::show(this, QStringLiteral("사진대지 저장 완료"));
                    if (print) {
                        DocOutput::print(
                            this, [log] { return EduLogPdf::buildBytes(log, log.id, {0}); },
                            [this] { emit outputFinished(); }, onError);
                        return;
                    }
                    runAsync(
                        this, [log] { return EduLogPdf::saveToFile(log, log.id, {0}); },
                        [this](QString path) {
                            Toast::show(this, QStringLiteral("저장됨: ") + path);
                            emit outputFinished();
                        },
                        onError);
                },
                [this](std::exception_ptr error) {
                    // A failed save of the panel ends the chain here, and nothing is printed or
                    // written.
                    Toast::showFailure(this, QStringLiteral("사진대지 저장"), error);
                    emit outputFinished();
                });
        },
        [this](std::exception_ptr error) {
            Toast::showFailure(this, QStringLiteral("교육일지 정보를 불러오지 못했습니다: ") + userErrorText(error));
            emit outputFinished();
        });
}

} // namespace veltaro

#include "moc_education_log_photo_screen.cpp"
