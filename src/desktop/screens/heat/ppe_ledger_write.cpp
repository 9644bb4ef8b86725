/*
 * Edits one PPE issue record of a site and can also create records from worker profiles. The
 * constructor builds the form, then fill() copies the record into the widgets and into member
 * state for dates, items, signature and photos. Handlers change that state and call a refresh
 * method that redraws from it, and currentLog() gathers everything again for saving, printing and
 * the PDF. The profile import bypasses the form: it stores one new record for each chosen worker.
 * Longer work runs through callbacks, so form values are captured before it starts.
 */
#include "desktop/screens/heat/ppe_ledger_write.h"

#include "desktop/screens/heat/heat_screen_kit.h"
#include "desktop/widgets/kit/doc_output.h"
#include "desktop/widgets/kit/form_sheet.h"
#include "desktop/widgets/kit/kit_icons.h"
#include "desktop/widgets/kit/sign_pad.h"
#include "desktop/widgets/photosheet/photo_sheet_panel.h"
#include "desktop/widgets/sites/worker_profile_picker.h"
#include "models/heat/ppe_log.h"
#include "models/sites/site.h"
#include "platform/async/async.h"
#include "platform/clock/clock.h"
#include "platform/files/file_names.h"
#include "platform/files/file_writes.h"
#include "platform/image/scaled_image.h"
#include "platform/system/system_services.h"
#include "services/heat/ppe_log_service.h"
#include "services/heat/ppe_pdf.h"
#include "services/kit/ensure_id.h"
#include "services/sites/site_service.h"
#include "services/sites/worker_profile_service.h"
#include "theme/app_colors.h"
#include "theme/theme_roles.h"
#include "utils/ime.h"
#include "widgets/busy_spinner.h"
#include "widgets/clickable_frame.h"
#include "widgets/controls.h"
#include "widgets/date_picker.h"
#include "widgets/fitted_pixmap.h"
#include "widgets/flow_layout.h"
#include "widgets/growing_text_edit.h"
#include "widgets/retire_widget.h"
#include "widgets/svg_icon.h"
#include "widgets/toast.h"
#include "widgets/url_image.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

#include <memory>

namespace veltaro {

namespace {
// Size of a photo in the grid, also used for the spinner placeholder so that it takes the same
// space as a picture.
const QSize kTile(110, 88);

QLabel* ppeCellLabel(const QString& text)
{
    QLabel* l = styledLabel(text, "ppeCellLabel");
    l->setAlignment(Qt::AlignCenter);
    return l;
}

QLineEdit* input(const QString& hint = {})
{
    QLineEdit* field = textField(hint);
    setRole(field, "ppeInput");
    return field;
}

GrowingTextEdit* growing(const QString& hint)
{
    auto* edit = new GrowingTextEdit(hint);
    setRole(edit, "ppeInput");
    return edit;
}

// The button starts without text; refreshDates() writes the date or the prompt, and the caller
// connects the click.
QPushButton* dateCell()
{
    auto* button = new QPushButton;
    button->setIcon(svgIcon(QStringLiteral("calendar"), AppColors::secondaryText, 16));
    button->setCursor(Qt::PointingHandCursor);
    setRole(button, "ppeDateCell");
    return button;
}

// A section's band: its title and, at the right, the band's own actions.
QWidget* band(const QString& title, const QList<QWidget*>& actions = {})
{
    auto* host = new QFrame;
    host->setObjectName(QStringLiteral("ppeSectionBand"));
    auto* row = new QHBoxLayout(host);
    row->setContentsMargins(10, 6, 10, 6);
    row->addWidget(styledLabel(title, "ppeSectionTitle"), 1);
    for (QWidget* action : actions)
        row->addWidget(action);
    return host;
}

// The spacing of zero keeps the band joined to its body, while the top margin of 10 separates one
// section from the one before.
QWidget* section(QWidget* bandWidget, QWidget* body)
{
    auto* host = new QWidget;
    auto* column = new QVBoxLayout(host);
    column->setContentsMargins(0, 10, 0, 0);
    column->setSpacing(0);
    column->addWidget(bandWidget);
    column->addWidget(body);
    return host;
}

// Returns the frame and hands its grid back through the reference, overwriting whatever pointer
// the caller passed. The frame owns the grid, so the caller must not delete it.
QFrame* table(QGridLayout*& grid)
{
    auto* frame = new QFrame;
    frame->setObjectName(QStringLiteral("ppeTable"));
    grid = new QGridLayout(frame);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    return frame;
}

QString joined(const QStringList& parts) { return parts.join(QStringLiteral(", ")); }

// The entries that say something: not blank and not exactly "없음", as stored.
QStringList history(const QStringList& entries)
{
    // For example, "당뇨", "" and "없음" leave just "당뇨". Blankness is tested on trimmed text, but
    // kept entries are added untrimmed.
    QStringList kept;
    for (const QString& entry : entries)
        if (!entry.trimmed().isEmpty() && entry != QStringLiteral("없음"))
            kept << entry;
    return kept;
}

// What the import's loading step hands to its result callback: the profiles to offer, and the
// workerKey of each record already stored for this site.
struct ImportSource {
    QList<WorkerProfile> profiles;
    QSet<QString> keys;
};
} // namespace

// A record with an empty id is treated like no record: the base gets no document id, yet the
// record's values still fill the form.
PpeLedgerWrite::PpeLedgerWrite(const Site& site, std::optional<PpeLog> log, std::function<void()> onClose,
                               QWidget* parent)
    : DocEditor(site, log && !log->id.isEmpty() ? std::optional(log->id) : std::nullopt, std::move(onClose), parent)
{
    writesTo(PpeLog::table);
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(16, 12, 16, 8);
    column->setSpacing(8);
    importButton_ = outlinedButton(QStringLiteral("person_add"), importLabel);
    connect(importButton_, &QPushButton::clicked, this, &PpeLedgerWrite::importFromProfiles);
    downloadButton_ = outlinedButton(QStringLiteral("download"), QStringLiteral("PDF 다운로드"));
    connect(downloadButton_, &QPushButton::clicked, this, &PpeLedgerWrite::downloadPdf);
    printButton_ = outlinedButton(QStringLiteral("print"), QStringLiteral("인쇄"));
    connect(printButton_, &QPushButton::clicked, this, &PpeLedgerWrite::print);
    column->addWidget(buildHeader(heading, {importButton_, downloadButton_, printButton_}, [this] { saveLog(); }));

    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* holder = new QWidget;
    auto* centre = new QHBoxLayout(holder);
    centre->setContentsMargins(0, 0, 0, 0);
    centre->addWidget(buildForm(), 1, Qt::AlignTop | Qt::AlignHCenter);
    scroll->setWidget(holder);
    column->addWidget(scroll, 1);
    setContent(page);

    // fill() writes into widgets made by buildForm(), so it has to come after it. A new document
    // is filled from an empty PpeLog, which also sets the issue date to today.
    fill(log.value_or(PpeLog{}));
    showPrepared();
}

QWidget* PpeLedgerWrite::buildForm()
{
    const auto [form, column] = formSheet(heatFormWidth, {0, 0, 0, 24}, 4);
    const QMargins bandMargins(14, 10, 14, 10);
    column->addWidget(formBand(QStringLiteral("ppeHeadBand"), styledLabel(PpePdf::formTitle, "ppeHeadTitle"),
                               styledLabel(PpePdf::legalBasis, "ppeHeadNote"), &bandMargins));
    column->addWidget(centredLabel(PpePdf::formTitle, "ppeFormTitle"));

    column->addWidget(workerSection());
    column->addWidget(healthSection());
    column->addWidget(itemSection());
    column->addWidget(receiptSection());
    column->addWidget(photoSection());
    column->addStretch(1);
    return form;
}

QWidget* PpeLedgerWrite::workerSection()
{
    QGridLayout* grid = nullptr;
    QFrame* frame = table(grid);
    name_ = input();
    workType_ = input();
    company_ = input();
    phone_ = input();
    birthButton_ = dateCell();
    connect(birthButton_, &QPushButton::clicked, this, &PpeLedgerWrite::pickBirthDate);
    issueButton_ = dateCell();
    connect(issueButton_, &QPushButton::clicked, this, &PpeLedgerWrite::pickIssueDate);
    address_ = growing(QStringLiteral("주소"));
    const QList<QPair<QString, QWidget*>> cells{
        {QStringLiteral("성명"), name_},
        {QStringLiteral("공종"), workType_},
        {QStringLiteral("소속"), company_},
        {QStringLiteral("연락처"), phone_},
        {QStringLiteral("생년월일"), birthButton_},
        {QStringLiteral("지급일자"), issueButton_},
    };
    // Three label and field pairs go on each row, the label in an even column and its field in the
    // odd one after it. The birth date is i = 4, so it lands in row 1 with its label in column 2
    // and its button in column 3.
    for (int i = 0; i < cells.size(); ++i) {
        grid->addWidget(ppeCellLabel(cells[i].first), i / 3, (i % 3) * 2);
        grid->addWidget(cells[i].second, i / 3, (i % 3) * 2 + 1);
    }
    // The address takes the third row by itself, its field spanning columns 1 to 5. Adding a
    // seventh entry to the cells above would collide with it, since i = 6 also falls in row 2,
    // column 0.
    grid->addWidget(ppeCellLabel(QStringLiteral("주소")), 2, 0);
    grid->addWidget(address_, 2, 1, 1, 5);
    for (int c : {0, 2, 4})
        grid->setColumnMinimumWidth(c, 72);
    for (int c : {1, 3, 5})
        grid->setColumnStretch(c, 1);
    return section(band(QStringLiteral("1. 근로자 정보")), frame);
}

QWidget* PpeLedgerWrite::healthSection()
{
    QGridLayout* grid = nullptr;
    QFrame* frame = table(grid);
    past_ = growing(QStringLiteral("과거 병력"));
    current_ = growing(QStringLiteral("현재 병력"));
    grid->addWidget(ppeCellLabel(QStringLiteral("과거 병력")), 0, 0);
    grid->addWidget(past_, 0, 1);
    grid->addWidget(ppeCellLabel(QStringLiteral("현재 병력")), 1, 0);
    grid->addWidget(current_, 1, 1);
    grid->setColumnMinimumWidth(0, 90);
    grid->setColumnStretch(1, 1);
    return section(band(QStringLiteral("2. 건강상태 (병력)")), frame);
}

QWidget* PpeLedgerWrite::itemSection()
{
    auto* body = new QFrame;
    body->setObjectName(QStringLiteral("ppeTable"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(8);
    auto* chips = new QWidget;
    auto* flow = new FlowLayout(8, 8, chips);
    for (const QString& name : PpeLog::itemNames()) {
        auto* chip = new QPushButton(name);
        chip->setCheckable(true);
        chip->setCursor(Qt::PointingHandCursor);
        // The item name is kept as a property because refreshChips() puts a tick in front of the
        // visible text, so the text can't serve to identify the chip.
        chip->setProperty("item", name);
        setRole(chip, "ppeChip");
        connect(chip, &QPushButton::clicked, this, [this, name] { toggleItem(name); });
        flow->addWidget(chip);
        chips_ << chip;
    }
    column->addWidget(chips);
    auto* etcRow = new QHBoxLayout;
    etcRow->addWidget(styledLabel(QStringLiteral("기타"), "ppeFieldLabel"), 0, Qt::AlignTop);
    etc_ = growing(QStringLiteral("예: 귀마개 2EA, 무릎보호대 1조"));
    etcRow->addWidget(etc_, 1);
    column->addLayout(etcRow);
    return section(band(QStringLiteral("3. 보호구 지급 내역")), body);
}

QWidget* PpeLedgerWrite::receiptSection()
{
    auto* body = new QFrame;
    body->setObjectName(QStringLiteral("ppeTable"));
    auto* grid = new QGridLayout(body);
    grid->setContentsMargins(10, 10, 10, 10);
    grid->setHorizontalSpacing(10);
    grid->addWidget(styledLabel(QStringLiteral("수령자 성명"), "ppeFieldLabel"), 0, 0);
    receiver_ = input(QStringLiteral("수령인 성명"));
    grid->addWidget(receiver_, 0, 1);
    grid->addWidget(styledLabel(QStringLiteral("서명"), "ppeFieldLabel"), 1, 0, Qt::AlignTop);
    // Only an empty holder is made here. refreshSignature() fills it with either the request to
    // sign or the signature picture.
    signCell_ = new QWidget;
    signLayout_ = new QVBoxLayout(signCell_);
    signLayout_->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(signCell_, 1, 1);
    grid->setColumnStretch(1, 1);
    return section(band(QStringLiteral("4. 수령 확인")), body);
}

QWidget* PpeLedgerWrite::photoSection()
{
    auto* add = new QPushButton(QStringLiteral("＋ 사진 추가"));
    add->setCursor(Qt::PointingHandCursor);
    setRole(add, "ppeBandButton");
    connect(add, &QPushButton::clicked, this, &PpeLedgerWrite::addPhotos);
    // The frame stays for the life of the form while refreshPhotos() replaces its contents, so the
    // layout pointer is kept as a member.
    photoArea_ = new QFrame;
    photoArea_->setObjectName(QStringLiteral("ppeTable"));
    photoLayout_ = new QVBoxLayout(photoArea_);
    photoLayout_->setContentsMargins(10, 10, 10, 10);
    return section(band(QStringLiteral("5. 사진"), {add}), photoArea_);
}

void PpeLedgerWrite::fill(const PpeLog& log)
{
    // A record without an issue date is shown with today's, and currentLog() then writes that date
    // into the record.
    issueDate_ = log.issueDate.value_or(Clock::instance().today());
    birthDate_ = log.birthDate;
    name_->setText(log.workerName.value_or(QString()));
    workType_->setText(log.workType.value_or(QString()));
    company_->setText(log.company.value_or(QString()));
    phone_->setText(log.phone.value_or(QString()));
    address_->setText(log.address.value_or(QString()));
    past_->setText(log.pastHistory.value_or(QString()));
    current_->setText(log.currentHistory.value_or(QString()));
    etc_->setText(log.etcText.value_or(QString()));
    receiver_->setText(log.receiverName.value_or(QString()));
    // Cleared first so that filling again can't leave items from an earlier record. Only names
    // from PpeLog::itemNames() are looked up, the same names the chips are made from.
    items_.clear();
    for (const QString& name : PpeLog::itemNames())
        if (log.issued(name))
            items_ << name;
    signature_ = log.receiverSign;
    photos_ = log.photoUrls;
    cover_ = log.coverIndex;
    // The refresh calls come last because they draw from the members set above.
    refreshDates();
    refreshChips();
    refreshSignature();
    refreshPhotos();
}

// Builds a fresh record from the widgets and members. Text is trimmed, and a field left blank
// becomes an empty string rather than an absent value. A field added to the form needs a line both
// here and in fill(), or it is lost on saving.
PpeLog PpeLedgerWrite::currentLog() const
{
    PpeLog log;
    log.id = docId().value_or(QString());
    log.siteId = site().id;
    log.issueDate = issueDate_;
    log.birthDate = birthDate_;
    log.workerName = name_->text().trimmed();
    log.workType = workType_->text().trimmed();
    log.company = company_->text().trimmed();
    log.phone = phone_->text().trimmed();
    log.address = address_->text().trimmed();
    log.pastHistory = past_->text().trimmed();
    log.currentHistory = current_->text().trimmed();
    log.etcText = etc_->text().trimmed();
    log.receiverName = receiver_->text().trimmed();
    // Just the chosen items are set; the others keep the default of a new PpeLog.
    for (const QString& name : items_)
        log.setIssued(name, true);
    log.receiverSign = signature_;
    log.photoUrls = photos_;
    log.coverIndex = cover_;
    return log;
}

// ---- dates, items, signature ----

void PpeLedgerWrite::refreshDates()
{
    issueButton_->setText(issueDate_.toString(heatDayFormat));
    if (!birthDate_) {
        birthButton_->setText(QStringLiteral("날짜 선택"));
        return;
    }
    QString text = birthDate_->toString(heatDayFormat);
    // The age is counted on today's date, not on the issue date, and is left out when ageOn gives
    // none. With an age of 40 the button reads, for example, "1985-01-01 (만 40세)".
    if (const std::optional<int> age = PpeLog::ageOn(birthDate_, Clock::instance().today()))
        text += QStringLiteral(" (만 %1세)").arg(*age);
    birthButton_->setText(text);
}

void PpeLedgerWrite::pickBirthDate()
{
    const QDate today = Clock::instance().today();
    // The picker opens at the known birth date, or at 1 January 1985 when there is none, and
    // allows 1940 up to today. If nothing is picked the old date stays.
    if (const std::optional<QDate> picked =
            veltaro::pickDate(this, birthDate_.value_or(QDate(1985, 1, 1)), QDate(1940, 1, 1), today)) {
        birthDate_ = *picked;
        refreshDates();
    }
}

void PpeLedgerWrite::pickIssueDate()
{
    if (const std::optional<QDate> picked = veltaro::pickDate(this, issueDate_, QDate(2020, 1, 1), QDate(2100, 1, 1))) {
        issueDate_ = *picked;
        refreshDates();
    }
}

// Finds a chip by its stored item name, whatever its text shows at the moment. The result is null
// for a name without a chip, so callers have to check it.
QPushButton* PpeLedgerWrite::chip(const QString& item) const
{
    for (QPushButton* c : chips_)
        if (c->property("item").toString() == item)
            return c;
    return nullptr;
}

void PpeLedgerWrite::toggleItem(const QString& name)
{
    // removeOne reports whether the name was there, so one call both tests and removes. A first
    // click on an item adds it, a second takes it out.
    if (!items_.removeOne(name))
        items_ << name;
    refreshChips();
}

void PpeLedgerWrite::refreshChips()
{
    for (QPushButton* c : chips_) {
        const QString name = c->property("item").toString();
        const bool on = items_.contains(name);
        // items_ decides the state, not the button: a checkable button has already flipped itself
        // when clicked, and this sets it to match the list. setChecked does not emit clicked, so
        // toggleItem() is not entered again.
        c->setChecked(on);
        c->setText(on ? QStringLiteral("✓ ") + name : name);
    }
}

void PpeLedgerWrite::refreshSignature()
{
    // The clear button and the signature frame sit inside this layout and can themselves lead to
    // this rebuild, so their widgets go to retireLayoutItems instead of being deleted on the spot.
    retireLayoutItems(signLayout_);
    if (!signature_) {
        auto* ask = new QPushButton(QStringLiteral("✎ 탭하여 서명"));
        ask->setCursor(Qt::PointingHandCursor);
        setRole(ask, "ppeSignAsk");
        connect(ask, &QPushButton::clicked, this, &PpeLedgerWrite::captureSign);
        signLayout_->addWidget(ask);
        return;
    }
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    auto* image = new ClickableFrame([this] { captureSign(); });
    image->setObjectName(QStringLiteral("ppeSignImage"));
    image->setToolTip(QStringLiteral("다시 서명"));
    // Signing again must also be reachable from the keyboard, so Enter and Space run the same
    // action as a click.
    openOnEnterOrSpace(image, [this] { captureSign(); });
    image->setProperty("formValue", *signature_); // what the editor compares for unsaved changes
    auto* imageLayout = new QVBoxLayout(image);
    imageLayout->setContentsMargins(4, 4, 4, 4);
    auto* picture = new QLabel;
    // signature_ holds the image as base64 text, which is plain ASCII, so the Latin-1 conversion
    // loses nothing. Data that can't be decoded gives a null image; the frame then stays without a
    // picture but can still be clicked to sign again.
    const QImage drawn = decodeToFit(QByteArray::fromBase64(signature_->toLatin1()), QSize(960, 96));
    // The target is 48 high with the width in proportion. Integer division rounds down, so 1 is
    // added: an image of 101 by 96 gives 101 * 48 / 96 = 50, then 51. The null check above also
    // keeps the height from being zero here.
    if (!drawn.isNull())
        picture->setPixmap(
            inkedPixmap(drawn, QSize(drawn.width() * 48 / drawn.height() + 1, 48), picture->devicePixelRatioF()));
    imageLayout->addWidget(picture);
    line->addWidget(image);
    line->addWidget(iconButton(kitIcon(KitIcon::close, AppColors::secondaryText, 16), QStringLiteral("서명 지우기"),
                               [this] { clearSign(); }),
                    0, Qt::AlignTop);
    line->addStretch(1);
    signLayout_->addWidget(row);
}

void PpeLedgerWrite::captureSign()
{
    // The answer arrives through a callback, and the editor may have been destroyed by then, which
    // the QPointer detects. An answer without an image leaves the present signature as it was.
    showSignPad(this, QStringLiteral("수령자 서명"), [self = QPointer(this)](std::optional<QByteArray> png) {
        if (!self || !png)
            return;
        self->signature_ = QString::fromLatin1(png->toBase64());
        self->refreshSignature();
    });
}

void PpeLedgerWrite::clearSign()
{
    signature_.reset();
    refreshSignature();
}

// ---- photos ----

void PpeLedgerWrite::refreshPhotos()
{
    // Redraws the whole area from photos_, cover_ and uploading_. An empty list shows a spinner
    // line or the "no photos" line; otherwise there is one tile for each photo, followed by a
    // spinner tile while an upload runs.
    retireLayoutItems(photoLayout_);
    if (photos_.isEmpty()) {
        auto* empty = new QWidget;
        auto* row = new QHBoxLayout(empty);
        row->setContentsMargins(0, 12, 0, 12);
        row->addStretch(1);
        if (uploading_) {
            row->addWidget(new BusySpinner(AppColors::primary, 16));
            row->addWidget(styledLabel(QStringLiteral("업로드 중..."), "ppeEmpty"));
        } else {
            auto* icon = new QLabel;
            icon->setPixmap(svgIcon(QStringLiteral("photo"), AppColors::secondaryText, 24).pixmap(24, 24));
            row->addWidget(icon);
            row->addWidget(styledLabel(QStringLiteral("등록된 사진이 없습니다."), "ppeEmpty"));
        }
        row->addStretch(1);
        photoLayout_->addWidget(empty);
        return;
    }
    auto* tiles = new QWidget;
    auto* flow = new FlowLayout(10, 10, tiles);
    // The buttons of a tile capture its index, which holds only as long as photos_ keeps its
    // order. Code that removes or reorders photos must therefore call refreshPhotos() to make new
    // tiles.
    for (int i = 0; i < photos_.size(); ++i) {
        auto* tile = new QWidget;
        auto* column = new QVBoxLayout(tile);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(4);
        auto* frame = new QFrame;
        frame->setObjectName(QStringLiteral("ppeTile"));
        frame->setProperty("cover", i == cover_);
        auto* stack = new QGridLayout(frame);
        stack->setContentsMargins(2, 2, 2, 2);
        stack->addWidget(new UrlImage(photos_[i], kTile, UrlImage::Fit::cover), 0, 0);
        QToolButton* remove = rowRemoveButton(kitIcon(KitIcon::close, Qt::white, 14), QStringLiteral("사진 삭제"),
                                              [this, i] { removePhoto(i); });
        setRole(remove, "ppeTileRemove");
        remove->setFixedSize(22, 22);
        stack->addWidget(remove, 0, 0, Qt::AlignTop | Qt::AlignRight);
        column->addWidget(frame);
        auto* mark = new QPushButton(i == cover_ ? QStringLiteral("★ 대표사진") : QStringLiteral("대표 지정"));
        mark->setFlat(true);
        mark->setCursor(Qt::PointingHandCursor);
        setRole(mark, i == cover_ ? "ppeCoverMark" : "ppeCoverPick");
        connect(mark, &QPushButton::clicked, this, [this, i] { setCover(i); });
        column->addWidget(mark);
        flow->addWidget(tile);
    }
    if (uploading_) {
        auto* busy = new QWidget;
        busy->setFixedSize(kTile);
        auto* centred = new QHBoxLayout(busy);
        centred->addWidget(new BusySpinner(AppColors::primary, 24), 0, Qt::AlignCenter);
        flow->addWidget(busy);
    }
    photoLayout_->addWidget(tiles);
}

void PpeLedgerWrite::setCover(int index)
{
    cover_ = index;
    refreshPhotos();
}

void PpeLedgerWrite::removePhoto(int index)
{
    // An index outside the list is ignored, leaving photos and cover unchanged.
    if (index < 0 || index >= photos_.size())
        return;
    photos_.removeAt(index);
    if (cover_ >= photos_.size())
        cover_ = 0;
    refreshPhotos();
}

void PpeLedgerWrite::addPhotos()
{
    const QStringList paths =
        SystemServices::instance().openFiles(this, QStringLiteral("사진 선택"), PhotoSheetPanel::imageExtensions);
    if (paths.isEmpty())
        return;
    // Set before the redraw so that the spinner shows from the start. uploadNext() clears the flag
    // when the files run out or when one fails.
    uploading_ = true;
    refreshPhotos();
    uploadNext(paths);
}

// One file at a time, each URL listed the moment it is stored; a failure stops the rest.
void PpeLedgerWrite::uploadNext(QStringList paths)
{
    // An empty list ends the chain: the flag is cleared and the area redrawn. Until then photos_
    // grows file by file, but the new tiles are not drawn.
    if (paths.isEmpty()) {
        uploading_ = false;
        refreshPhotos();
        return;
    }
    const QString path = paths.takeFirst();
    // The file is read and stored in the first function, which captures only the path and the site
    // id and touches no member. The list and the widgets are changed in the callbacks after it.
    runAsync(
        this,
        [path, siteId = site().id]() -> std::optional<QString> {
            const QByteArray bytes = readImageFile(path);
            const QString name = QFileInfo(path).fileName();
            // Taking the last dot means "site.front.png" gives "png". A name that ends in a dot,
            // such as "scan.", leaves nothing after it and falls back to "jpg".
            const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
            QString extension = dot < 0 ? name : name.mid(dot + 1);
            if (extension.isEmpty())
                extension = QStringLiteral("jpg");
            return PpeLogService::uploadPhoto(siteId, bytes, extension);
        },
        [this, paths](std::optional<QString> url) {
            // Without a URL nothing is added, yet the remaining files still go on. The captured
            // paths no longer contain this file, since takeFirst() removed it, so each call
            // shortens the list and the chain ends.
            if (url)
                photos_ << *url;
            uploadNext(paths);
        },
        [this](std::exception_ptr error) {
            // The remaining paths are dropped here, while photos stored before the failure stay in
            // photos_ and appear with the redraw.
            uploading_ = false;
            refreshPhotos();
            Toast::showFailure(this, QStringLiteral("사진 업로드"), error);
        });
}

// ---- save, print, download ----

void PpeLedgerWrite::saveLog()
{
    // The name check and the reading of the form both sit inside this callback, so they see the
    // fields as they are when commitIme runs it. The name is the one field required for saving.
    commitIme(this, [this] {
        if (name_->text().trimmed().isEmpty()) {
            Toast::show(this, QStringLiteral("성명을 입력해주세요."));
            return;
        }
        // currentLog() runs while the lambda is being created, so the saving step works on a copy
        // and reads no widget. Creation goes through id.ensure, which ties the new record to this
        // editor's document id.
        save(
            [log = currentLog(), site = site()](DocumentId& id) {
                PpeLogService::save([&id](const auto& create) { return id.ensure(create); }, log, site.id, site.name);
            },
            [this] { leaveSaying(QStringLiteral("저장 완료")); });
    });
}

void PpeLedgerWrite::print()
{
    // Prints the form as it stands, saved or not: the record is captured here and the PDF bytes
    // are built from that copy. The blank name check of saveLog() does not apply.
    DocOutput::print(
        this, [log = currentLog(), name = site().name] { return PpePdf::buildBytes(log, name); }, {},
        [this](std::exception_ptr error) { Toast::showFailure(this, QStringLiteral("인쇄"), error); });
}

void PpeLedgerWrite::downloadPdf()
{
    const QString folder = DocOutput::chooseFolder(this);
    if (folder.isEmpty())
        return;
    // Read after the folder has been chosen, so a cancelled choice costs nothing. As with
    // printing, unsaved changes are included in the file.
    const PpeLog log = currentLog();
    // Both lambdas hold this string: the writing step stores the final path in it and the success
    // message reads it. A plain captured copy would stay empty in the message.
    auto written = std::make_shared<QString>();
    writeBeside(
        [log, name = site().name, folder, written](DocumentId&) {
            const QString path = pathInsideFolder(folder, PpePdf::fileName(log));
            writeFileReplacing(path, PpePdf::buildBytes(log, name));
            *written = QDir::toNativeSeparators(path);
        },
        [this, written] { Toast::show(this, QStringLiteral("저장됨: ") + *written); },
        [this](std::exception_ptr error) { Toast::showFailure(this, QStringLiteral("PDF 저장"), error); });
}

// ---- import from worker profiles ----

QString PpeLedgerWrite::workerKey(const std::optional<QString>& name, const std::optional<QDate>& birthDate)
{
    // The separator stays even when a part is missing: "홍길동" born on 1985-01-01 gives
    // "홍길동|1985-01-01", and without a birth date "홍길동|". Stored records and profiles must both be
    // keyed by this function, or workers already in the ledger would not match.
    return name.value_or(QString()).trimmed() + QLatin1Char('|')
           + (birthDate ? birthDate->toString(heatDayFormat) : QString());
}

PpeLog PpeLedgerWrite::profileToLog(const WorkerProfile& profile, const QString& siteId,
                                    const std::optional<QString>& signature)
{
    // The id is left unset because the result is a new record. siteId is the site being edited,
    // which can differ from the site the profile was listed under.
    PpeLog log;
    log.siteId = siteId;
    // The submission date stands in when the profile has no issue date. If both are missing the
    // record has none.
    log.issueDate = profile.ppeIssueDate ? profile.ppeIssueDate : profile.submitDate;
    log.workerName = profile.workerName;
    log.workType = profile.trade;
    log.company = profile.companyName;
    log.phone = profile.phone;
    log.birthDate = profile.birthDate;
    log.pastHistory = joined(history(profile.chronicDiseases));
    QStringList current = history(profile.symptoms);
    // An unanswered medication question counts as no. A yes adds "복약: " and the medicine's name
    // after the symptoms, or just "복약" when the name is blank.
    if (profile.medication.value_or(false)) {
        const QString medicine = profile.medicationName.value_or(QString()).trimmed();
        current << (medicine.isEmpty() ? QStringLiteral("복약") : QStringLiteral("복약: ") + medicine);
    }
    log.currentHistory = joined(current);
    log.address = profile.address.value_or(QString());
    QStringList etc;
    if (const QString own = profile.ppeEtc.value_or(QString()).trimmed(); !own.isEmpty())
        etc << own;
    const QStringList standard = PpeLog::itemNames();
    // Items with a chip name are ticked and other names go into the free text, after the profile's
    // own text. If "귀마개" is not a standard item and the own text is "장갑", the result is "장갑, 귀마개".
    // The bare word "기타" is dropped because it names no item.
    for (const QString& item : profile.ppeItems) {
        if (standard.contains(item))
            log.setIssued(item, true);
        else if (item != QStringLiteral("기타") && !item.trimmed().isEmpty())
            etc << item.trimmed();
    }
    log.etcText = joined(etc);
    // The worker is entered as the receiver, matching the signature, which comes from the same
    // profile.
    log.receiverName = profile.workerName;
    log.receiverSign = signature;
    return log;
}

void PpeLedgerWrite::importFromProfiles()
{
    runAsync(
        this,
        [siteId = site().id] {
            QStringList siteIds;
            // If the scoped sites can't be read, any ids gathered so far are discarded and the
            // current site alone is used, as it is when the scope is empty. The import can then
            // still go on.
            try {
                for (const Site& scoped : SiteService::getScoped())
                    siteIds << scoped.id;
            } catch (...) {
                siteIds.clear();
            }
            if (siteIds.isEmpty())
                siteIds << siteId;
            ImportSource source;
            source.profiles = WorkerProfileService::list(siteIds);
            // Profiles may come from several sites, but the keys come only from this site's
            // ledger, because that is where the new records go.
            for (const PpeLog& log : PpeLogService::listLogs(siteId))
                source.keys.insert(workerKey(log.workerName, log.birthDate));
            return source;
        },
        [this](ImportSource source) {
            if (source.profiles.isEmpty()) {
                Toast::show(this, QStringLiteral("불러올 근로자정보가 없습니다."));
                return;
            }
            auto* dialog = new WorkerProfilePickerDialog(
                std::move(source.profiles), std::move(source.keys),
                [](const WorkerProfile& p) { return workerKey(p.workerName, p.birthDate); }, this);
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            // finished also arrives on cancel, so the result is checked. The choice is read inside
            // this handler because the dialog deletes itself after closing, and its address must
            // not be used later.
            connect(dialog, &QDialog::finished, this, [this, dialog](int result) {
                if (result == QDialog::Accepted)
                    importChosen(dialog->chosen());
            });
            dialog->open();
        },
        [this](std::exception_ptr error) { Toast::showFailure(this, QStringLiteral("근로자정보 불러오기"), error); });
}

void PpeLedgerWrite::importChosen(const QList<WorkerProfile>& chosen)
{
    if (chosen.isEmpty())
        return;
    struct Counts {
        int imported = 0;
        int failed = 0;
    };
    // Shared by the storing step, which counts, and the closing message, which reads the totals
    // once that step is done.
    auto counts = std::make_shared<Counts>();
    // The new records are stored; the form is not, so leaving afterwards asks about it.
    writeBeside(
        [chosen, site = site(), counts](DocumentId&) {
            for (const WorkerProfile& profile : chosen) {
                // Each worker has a separate try, covering the signature download as well as the
                // save, so one failure is logged and counted while the rest are still imported.
                try {
                    const PpeLog log = profileToLog(profile, site.id, fetchSignatureBase64(profile.signatureUrl));
                    // create() is called directly and not through the editor's DocumentId, so each
                    // worker gets a separate record and the document open in the form keeps its
                    // own id.
                    PpeLogService::save([](const auto& create) { return create(); }, log, site.id, site.name);
                    ++counts->imported;
                } catch (...) {
                    qDebug().noquote() << QStringLiteral("근로자정보 불러오기 실패: ")
                                              + errorText(std::current_exception());
                    ++counts->failed;
                }
            }
        },
        [this, counts] {
            // The failure part is added only when needed: with three chosen and one failed, the
            // message gives 2 imported and 1 failed. Profiles bring no photos into the records,
            // hence the reminder to add them by hand.
            QString message = QStringLiteral("%1명 불러옴 — 사진은 직접 등록하세요").arg(counts->imported);
            if (counts->failed > 0)
                message += QStringLiteral(" · %1명 실패").arg(counts->failed);
            leaveSaying(message);
        });
}

} // namespace veltaro

#include "moc_ppe_ledger_write.cpp"
