/*
 * Edits one photo sheet and stores, prints or exports it. The constructor builds the form, then
 * shows the photo panel at once for a sheet that has an id, or first asks for a row to be created.
 * showReady() turns either outcome into a panel or a notice, and runs again after a save. Print
 * and download both pass through saveSheet() and go on in its continuation. The picture spool and
 * the last build are shared pointers, so work still running can hold the build without the editor.
 */
#include "desktop/screens/photosheet/photo_sheet_write.h"

#include "desktop/widgets/kit/doc_output.h"
#include "models/photosheet/photo_owner_type.h"
#include "models/sites/site.h"
#include "platform/clock/clock.h"
#include "services/kit/document_save.h"
#include "services/photosheet/photo_caption_write.h"
#include "services/photosheet/photo_sheet_pdf.h"
#include "services/photosheet/photo_sheet_service.h"
#include "theme/app_colors.h"
#include "theme/text_style.h"
#include "theme/theme_roles.h"
#include "widgets/date_picker.h"
#include "widgets/svg_icon.h"
#include "widgets/toast.h"

#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace veltaro {

namespace {
// Used for the date button's text only; the list rows format their date on their own.
const QString dateFormat = QStringLiteral("yyyy-MM-dd");

// An empty id counts as no row, so a record handed over without one takes the same creating path
// as a new sheet.
std::optional<QString> storedId(const std::optional<PhotoSheet>& sheet)
{
    return sheet && !sheet->id.isEmpty() ? std::optional<QString>(sheet->id) : std::nullopt;
}
} // namespace

// `sheet` is only read while the base is built, not moved from, because the body below still takes
// the title and date from it.
PhotoSheetWrite::PhotoSheetWrite(const Site& site, std::optional<PhotoSheet> sheet, std::function<void()> onClose,
                                 QWidget* parent)
    : DocEditor(site, storedId(sheet), std::move(onClose), parent)
{
    writesTo(PhotoSheetService::sheetsTable);
    auto* ready = new QWidget;
    bodyLayout_ = new QVBoxLayout(ready);
    bodyLayout_->setContentsMargins(16, 12, 16, 0);
    bodyLayout_->setSpacing(10);
    downloadButton_ = outlinedButton(QStringLiteral("download"), QStringLiteral("PDF 다운로드"));
    connect(downloadButton_, &QPushButton::clicked, this, &PhotoSheetWrite::downloadPdf);
    printButton_ = outlinedButton(QStringLiteral("print"), QStringLiteral("인쇄"));
    connect(printButton_, &QPushButton::clicked, this, &PhotoSheetWrite::print);
    bodyLayout_->addWidget(
        buildHeader(QStringLiteral("사진대지 작성"), {downloadButton_, printButton_}, [this] { saveSheet(); }));
    bodyLayout_->addWidget(buildTitleRow());
    auto* divider = new QFrame;
    divider->setFixedHeight(1);
    setRole(divider, "lineFill");
    bodyLayout_->addWidget(divider);
    setContent(ready);

    // These fills need buildTitleRow() to have run, as it makes titleField_ and dateButton_.
    titleField_->setText(sheet ? sheet->title.value_or(QString()) : QString());
    // A sheet stored without a date opens with today's, and since currentSheet() takes sheetDate_,
    // the next save stores that date.
    sheetDate_ = sheet && sheet->sheetDate ? *sheet->sheetDate : Clock::instance().today();
    dateButton_->setText(sheetDate_->toString(dateFormat));
    // While the row is still being created there is no panel to rename. Nothing is lost by that:
    // showReady() asks panelTitle() afresh when it makes the panel.
    connect(titleField_, &QLineEdit::textChanged, this, [this] {
        if (panel_)
            panel_->setTitle(panelTitle());
    });

    // A sheet with a row needs no insert, so its panel is built right here and the creating path
    // below is skipped.
    if (docId()) {
        showReady();
        showPrepared();
        return;
    }
    PhotoSheet fresh;
    fresh.siteId = this->site().id;
    fresh.siteName = this->site().name;
    fresh.title = titleField_->text().trimmed();
    fresh.sheetDate = sheetDate_;
    // The id is drawn once, when the lambda is made, and not inside the work: running the same
    // work again would use the same id. The work holds copies of the sheet and the id and so reads
    // no widget.
    createOnOpen([fresh, id = newRowId()] { return PhotoSheetService::createSheet(fresh, id).id; },
                 [this] { showReady(); });
}

QWidget* PhotoSheetWrite::buildTitleRow()
{
    auto* host = new QWidget;
    auto* column = new QVBoxLayout(host);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    // A label that stays when the field is filled; the field is outlined, as it sits on the
    // page's own grey.
    auto* label = new QLabel(QStringLiteral("제목 (예: 6월 구조물 점검)"));
    label->setObjectName(QStringLiteral("titleLabel"));
    setTextStyle(label, TextStyle::labelMedium);
    column->addWidget(label);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    column->addLayout(row);
    titleField_ = new QLineEdit;
    titleField_->setProperty("outlined", true);
    titleField_->setFixedWidth(360);
    // The buddy ties the label to the field, for which the label stands in as a lasting caption.
    label->setBuddy(titleField_);
    row->addWidget(titleField_);
    dateButton_ = new QPushButton(svgIcon(QStringLiteral("calendar"), AppColors::primary, 18), QString());
    dateButton_->setCursor(Qt::PointingHandCursor);
    connect(dateButton_, &QPushButton::clicked, this, &PhotoSheetWrite::pickSheetDate);
    row->addWidget(dateButton_);
    row->addStretch(1);
    return host;
}

// Called on opening, after the row is created and after each successful save, so it must bear
// repetition. It leaves a panel that exists alone, swaps the notice for a panel once there is an
// id, and otherwise shows the notice a single time.
void PhotoSheetWrite::showReady()
{
    // Without this check each save would add another panel below the first.
    if (panel_)
        return;
    if (const std::optional<QString> id = docId()) {
        // notice_ is a QPointer, so it turns null by itself once the deferred deletion has
        // happened.
        if (notice_)
            notice_->deleteLater();
        // The captions are the sheet's own text: they go with its "저장", never half of it.
        panel_ = new PhotoSheetPanel(PhotoStore::photoSheets(PhotoOwnerType::independent, *id), panelTitle(),
                                     PhotoPanelOptions{.captionsGoWithSave = true, .pictures = pictures_});
        // The stretch of 1 gives the panel the height left over by the header and the title row.
        bodyLayout_->addWidget(panel_, 1);
        return;
    }
    // A repeated call that still finds no id keeps the notice already on screen.
    if (notice_)
        return;
    // Without a row there is no owner for photos yet: "저장" makes it, and the photos follow.
    auto* notice =
        new QLabel(QStringLiteral("사진대지를 만들지 못했습니다. 저장하면 다시 만들고 사진을 올릴 수 있습니다."));
    notice->setAlignment(Qt::AlignCenter);
    setRole(notice, "editorNotice");
    bodyLayout_->addWidget(notice, 1);
    notice_ = notice;
}

// The default stands in on the panel's heading only. With a field holding just spaces the panel
// shows the default title, while currentSheet() yields an empty title.
QString PhotoSheetWrite::panelTitle() const
{
    const QString trimmed = titleField_->text().trimmed();
    return trimmed.isEmpty() ? PhotoSheet::defaultTitle : trimmed;
}

PhotoSheet PhotoSheetWrite::currentSheet() const
{
    PhotoSheet sheet;
    // Empty when there is no row yet; saveSheet() then fills in the id that the save supplies.
    sheet.id = docId().value_or(QString());
    sheet.siteId = site().id;
    sheet.siteName = site().name;
    sheet.title = titleField_->text().trimmed();
    sheet.sheetDate = sheetDate_;
    return sheet;
}

void PhotoSheetWrite::pickSheetDate()
{
    // The picker starts at the date held now. Cancelling returns no value and leaves both
    // sheetDate_ and the button as they were; a chosen date stays in the editor until the next
    // save.
    const QDate initial = sheetDate_.value_or(Clock::instance().today());
    if (const std::optional<QDate> chosen = pickDate(this, initial, QDate(2000, 1, 1), QDate(2100, 1, 1))) {
        sheetDate_ = *chosen;
        dateButton_->setText(chosen->toString(dateFormat));
    }
}

// Sheet and captions are read from the widgets before the work starts, so the work itself touches
// no widget. The same caption list goes to the service and later to the panel, which thus hears
// exactly what was written, even if a caption was edited meanwhile.
void PhotoSheetWrite::saveSheet(std::function<void()> then)
{
    const PhotoSheet sheet = currentSheet();
    const QList<PhotoCaptionWrite> captions = panel_ ? panel_->captionWrites() : QList<PhotoCaptionWrite>();
    // A sheet whose row the opening could not make gets it from the save first.
    save(
        [sheet, captions, last = lastBuild_](DocumentId& id) {
            PhotoSheet stored = sheet;
            // The id handed in by the save wins over the copied one. For a sheet whose row was
            // missing, sheet.id is "" and `id` carries the new value; without this line the sheet
            // would be written with an empty id.
            stored.id = id.value().value_or(sheet.id);
            // The archive runs after the save: it keeps the build it reuses.
            PhotoSheetService::saveSheet(stored, captions, [last](const PhotoSheet& s) { return last->buildBytes(s); });
        },
        [this, captions, then] {
            // There is no panel yet if this save made the row. The caption list was empty then,
            // and showReady() below builds the panel.
            if (panel_)
                panel_->captionsStored(captions);
            showReady();
            Toast::show(this, QStringLiteral("저장 완료"));
            // Last, so that the panel and the success message are in place before printing or
            // exporting begins.
            if (then)
                then();
        });
}

void PhotoSheetWrite::print()
{
    saveSheet([this] {
        // Read inside the continuation because a sheet without a row has no id before the save.
        const PhotoSheet sheet = currentSheet();
        // The work holds the sheet and the build by value and does not reach into the editor. The
        // build object is the one the save's archive uses.
        DocOutput::print(
            this, [sheet, last = lastBuild_] { return last->buildBytes(sheet); }, {},
            [this](std::exception_ptr error) { Toast::showFailure(this, QStringLiteral("인쇄"), error); });
    });
}

void PhotoSheetWrite::downloadPdf()
{
    saveSheet([this] {
        // As in print(), taken after the save; the suggested file name comes from this same copy
        // and so fits the sheet being built.
        const PhotoSheet sheet = currentSheet();
        DocOutput::saveToChosenFolder(
            this, [sheet, last = lastBuild_] { return last->buildBytes(sheet); }, PhotoSheetPdf::fileName(sheet),
            [this](std::optional<QString> path) {
                // No path means no file to report, so nothing is shown.
                if (path)
                    Toast::show(this, QStringLiteral("저장됨: ") + *path);
            },
            [this](std::exception_ptr error) { Toast::showFailure(this, QStringLiteral("PDF 저장"), error); });
    });
}

} // namespace veltaro

#include "moc_photo_sheet_write.cpp"
