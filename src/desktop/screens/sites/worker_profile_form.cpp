/*
 * Builds the side panel in which a worker's profile is typed, ticked, photographed and signed, and
 * turns it into a WorkerProfile. The constructor lays out the widgets once; openNew or openEdit
 * must then load the state, because the chips, thumbnails and date box are drawn only from there
 * on. Text lives in the line edits, while ticks, yes/no answers and image URLs live in members,
 * and each change to those redraws the widgets showing them. Uploads run asynchronously and carry
 * the session number of the opening they began in, so late results are dropped. build() checks the
 * input and returns a profile or a message; it stores nothing.
 */
#include "desktop/screens/sites/worker_profile_form.h"

#include "platform/image/scaled_image.h"

#include "desktop/screens/sites/worker_date_picker.h"
#include "desktop/screens/sites/worker_set_key_fields.h"
#include "desktop/widgets/kit/kit_icons.h"
#include "desktop/widgets/kit/sign_pad.h"
#include "platform/async/async.h"
#include "platform/clock/clock.h"
#include "platform/system/system_services.h"
#include "services/sites/worker_profile_format.h"
#include "services/sites/worker_profile_service.h"
#include "theme/app_colors.h"
#include "theme/theme_roles.h"
#include "widgets/busy_spinner.h"
#include "widgets/controls.h"
#include "widgets/flow_layout.h"
#include "widgets/svg_icon.h"
#include "widgets/toast.h"
#include "widgets/url_image.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace veltaro {

namespace {
// Limits what the file chooser is asked to offer. An extension proves nothing about the content,
// so the bytes still go through requireDecodableImage before an upload.
const QStringList kImageExtensions = {"jpg", "jpeg", "png", "gif", "bmp", "webp", "heic"};
constexpr int kThumb = 76;
constexpr int kFieldHeight = 34;

// The caption and its control share one box, so hiding the returned widget hides both.
// refreshConditional depends on that for the medicine name and the extra equipment rows.
QWidget* labelled(const QString& label, QWidget* control)
{
    auto* box = new QWidget;
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(4);
    v->addWidget(workerFieldLabel(label));
    v->addWidget(control);
    return box;
}

// The selected look is fixed when the chip is made. A tap therefore changes the form's state and
// has the chips built anew, instead of restyling this button. Object names come from the label
// alone, so "유" and "무" occur once in each yes/no group.
QPushButton* chip(const QString& label, bool selected, std::function<void()> onTap)
{
    auto* button = new QPushButton(label);
    button->setObjectName(QStringLiteral("chip-") + label);
    setRole(button, selected ? "workerChipOn" : "workerChip");
    QObject::connect(button, &QPushButton::clicked, button, [onTap] { onTap(); });
    return button;
}

// A flow container whose items are rebuilt on every change.
QWidget* flowBox(int hSpace, int vSpace)
{
    auto* box = new QWidget;
    new FlowLayout(hSpace, vSpace, box);
    return box;
}

// The cast is unchecked: pass only boxes made by flowBox, whose layout is a FlowLayout. The
// attachment slots and the signature box hold a QHBoxLayout and must not come here.
FlowLayout* flowOf(QWidget* box) { return static_cast<FlowLayout*>(box->layout()); }

// Unticking removes every copy of the option, so a list loaded with duplicates is cleared by one
// tap. Ticking appends, so the list keeps the order of the taps and not the order in which the
// chips are shown.
void toggleIn(QStringList& list, const QString& option)
{
    if (list.contains(option))
        list.removeAll(option);
    else
        list.append(option);
}

// An answer has three states: yes, no and not given. Tapping the current answer takes it back:
// true tapped with yes gives none, true tapped with no gives false, and none tapped with no gives
// false.
std::optional<bool> toggledAnswer(const std::optional<bool>& answer, bool yes)
{
    return answer == yes ? std::nullopt : std::optional<bool>(yes);
}

// Turns a blank optional field into "no value", so that "   " is not stored as text, while " 목수 "
// becomes "목수".
std::optional<QString> trimmedOrNone(const QString& text)
{
    const QString t = text.trimmed();
    return t.isEmpty() ? std::nullopt : std::optional<QString>(t);
}

QPushButton* textButton(const QString& text, const QIcon& icon, bool danger)
{
    auto* button = new QPushButton(icon, text);
    button->setFlat(true);
    setRole(button, danger ? "workerTextDanger" : "workerTextAction");
    return button;
}

// Only draws the tile; the caller connects the click, since the same tile serves single uploads
// and the grids.
QPushButton* emptyTile(const QString& text)
{
    auto* tile = new QPushButton(svgIcon(QStringLiteral("add_photo"), AppColors::secondaryText, 22), text);
    tile->setFixedSize(kThumb, kThumb);
    setRole(tile, "workerEmptyTile");
    return tile;
}

// A thumbnail with a small red remove badge over its top-right corner.
QWidget* badgedThumb(const QString& url, std::function<void()> onRemove)
{
    auto* holder = new QWidget;
    // The holder is 82 by 82 for a picture of 76. The picture sits at (0, 6) and the 18 wide badge
    // at x = 76 + 6 - 18 = 64, y = 0, so the badge sticks out 6 pixels above and to the right
    // without being clipped by the holder.
    holder->setFixedSize(kThumb + 6, kThumb + 6);
    auto* image = new UrlImage(url, QSize(kThumb, kThumb), UrlImage::Fit::cover, holder);
    image->move(0, 6);
    auto* badge = new QPushButton(kitIcon(KitIcon::close, Qt::white, 12), QString(), holder);
    badge->setObjectName(QStringLiteral("remove-") + url);
    badge->setFixedSize(18, 18);
    badge->setIconSize(QSize(10, 10));
    setRole(badge, "workerRemoveBadge");
    badge->move(kThumb + 6 - 18, 0);
    QObject::connect(badge, &QPushButton::clicked, badge, [onRemove] { onRemove(); });
    return holder;
}

// No value means that the file could not be opened. An empty file still gives an empty byte array,
// which is left to the image check before the upload.
std::optional<QByteArray> readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}
} // namespace

// These texts are both the chip labels and the values kept in the profile. If one is reworded, a
// profile saved with the old text shows no ticked chip for it, yet openEdit and build() still
// carry the old value along.
const QStringList WorkerProfileForm::chronicOptions = {
    "고혈압", "당뇨", "뇌졸중", "심근경색", "협심증", "뇌혈관질환", "호흡기질환(천식 등)", "없음"};
const QStringList WorkerProfileForm::symptomOptions = {"두통",     "어지러움",    "가슴통증(흉통)", "호흡곤란",
                                                       "메스꺼움", "심한 피로감", "감기증상",       "없음"};
// The last entry, "기타", is compared as literal text in refreshConditional and build(), where it
// controls the free text row. Change all three places together.
const QStringList WorkerProfileForm::ppeOptions = {"안전모", "안전화", "안전조끼", "안전대", "기타"};

WorkerProfileForm::WorkerProfileForm(QWidget* parent) : QWidget(parent)
{
    setFixedWidth(panelWidth);
    setObjectName(QStringLiteral("workerProfileForm"));
    // A plain QWidget subclass does not paint a style sheet background by itself; this attribute
    // makes Qt do it.
    setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildHeader());
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    setRole(line, "workerDivider");
    layout->addWidget(line);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // buildBody creates the line edits, so it has to run before the textFields() loop below, which
    // would otherwise read unset pointers. The header stays outside the scroll area and so remains
    // in view.
    scroll->setWidget(buildBody());
    layout->addWidget(scroll, 1);
    // The form's common outlined frame: on white, a field's own fill hardly shows.
    for (QLineEdit* field : textFields())
        field->setProperty("outlined", true);
}

QWidget* WorkerProfileForm::buildHeader()
{
    auto* header = new QWidget;
    auto* h = new QHBoxLayout(header);
    h->setContentsMargins(16, 10, 8, 10);
    title_ = new QLabel(QStringLiteral("새 근로자 등록"));
    setRole(title_, "workerDialogTitle");
    close_ = new QPushButton(kitIcon(KitIcon::close, AppColors::text), QString());
    close_->setFlat(true);
    close_->setToolTip(QStringLiteral("닫기"));
    connect(close_, &QPushButton::clicked, this, &WorkerProfileForm::closeRequested);
    h->addWidget(title_, 1);
    h->addWidget(close_);
    return header;
}

// The order of the add calls is the order of the sections on screen. Between them they create the
// nine line edits that textFields() lists.
QWidget* WorkerProfileForm::buildBody()
{
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(16, 8, 16, 16);
    layout->setSpacing(10);
    layout->addWidget(workerSectionTitle(QStringLiteral("세트 키")));
    setKey_ = new WorkerSetKeyFields;
    layout->addWidget(setKey_);
    addPersonal(layout);
    addHealth(layout);
    addPpe(layout);
    addAttachments(layout);
    addConsents(layout);

    auto* buttons = new QHBoxLayout;
    cancel_ = new QPushButton(QStringLiteral("취소"));
    cancel_->setMinimumHeight(40);
    setRole(cancel_, "workerFormCancel");
    connect(cancel_, &QPushButton::clicked, this, &WorkerProfileForm::closeRequested);
    save_ = new QPushButton(QStringLiteral("저장"));
    save_->setMinimumHeight(40);
    setRole(save_, "workerFormSave");
    connect(save_, &QPushButton::clicked, this, &WorkerProfileForm::saveRequested);
    pressOnSaveKey(this, save_);
    // While saving the button shows a small white ring in place of its text.
    saveSpinner_ = new BusySpinner(Qt::white, 18, 2, save_);
    // The layout is set on the button itself, which keeps the ring centred when the button grows
    // with the panel.
    auto* ring = new QHBoxLayout(save_);
    ring->addWidget(saveSpinner_, 0, Qt::AlignCenter);
    saveSpinner_->hide();
    buttons->addWidget(cancel_, 1);
    buttons->addWidget(save_, 1);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    layout->addStretch();
    return body;
}

void WorkerProfileForm::addPersonal(QVBoxLayout* layout)
{
    layout->addWidget(workerSectionTitle(QStringLiteral("인적사항")));
    name_ = textField({}, kFieldHeight);
    layout->addWidget(labelled(QStringLiteral("성명"), name_));

    resident_ = textField(QStringLiteral("000000-0000000"), kFieldHeight);
    // The hint only suggests a keyboard to input methods and does not block other characters; the
    // reformatting below handles whatever was typed.
    resident_->setInputMethodHints(Qt::ImhDigitsOnly);
    setRole(resident_, "workerResident");
    // textEdited fires for user edits only, not for setText, so rewriting the text here does not
    // call this handler again. The cursor goes to the end after each edit, even when the change
    // was made in the middle.
    connect(resident_, &QLineEdit::textEdited, this, [this](const QString& text) {
        resident_->setText(WorkerProfileFormat::formatResident(text));
        resident_->setCursorPosition(static_cast<int>(resident_->text().size()));
    });
    // The action starts with no icon. setResidentShown gives it one and looks it up by this object
    // name, so the action must exist before the call below.
    auto* eye = resident_->addAction(QIcon(), QLineEdit::TrailingPosition);
    eye->setObjectName(QStringLiteral("residentEye"));
    connect(eye, &QAction::triggered, this, [this] { setResidentShown(!residentShown_); });
    layout->addWidget(labelled(QStringLiteral("주민등록번호"), resident_));
    setResidentShown(false);

    company_ = textField({}, kFieldHeight);
    trade_ = textField({}, kFieldHeight);
    address_ = textField({}, kFieldHeight);
    layout->addWidget(labelled(QStringLiteral("업체"), company_));
    layout->addWidget(labelled(QStringLiteral("공종/직종"), trade_));
    layout->addWidget(labelled(QStringLiteral("주소"), address_));

    phone_ = textField(QStringLiteral("010-0000-0000"), kFieldHeight);
    phone_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    // Works like the resident number: textEdited is not emitted by setText, so the formatted text
    // can be written back from inside the handler.
    connect(phone_, &QLineEdit::textEdited, this, [this](const QString& text) {
        phone_->setText(WorkerProfileFormat::formatPhone(text));
        phone_->setCursorPosition(static_cast<int>(phone_->text().size()));
    });
    layout->addWidget(labelled(QStringLiteral("연락처"), phone_));
}

void WorkerProfileForm::addHealth(QVBoxLayout* layout)
{
    layout->addWidget(workerSectionTitle(QStringLiteral("작업 전 건강상태 문진")));
    bloodPressure_ = textField(QStringLiteral("수축기/이완기, 예: 120/80"), kFieldHeight);
    layout->addWidget(labelled(QStringLiteral("혈압"), bloodPressure_));
    chronicChips_ = flowBox(8, 4);
    layout->addWidget(labelled(QStringLiteral("기저질환"), chronicChips_));
    drinkingToggle_ = flowBox(8, 4);
    layout->addWidget(labelled(QStringLiteral("전날 음주 여부"), drinkingToggle_));
    symptomChips_ = flowBox(8, 4);
    layout->addWidget(labelled(QStringLiteral("자각증상"), symptomChips_));
    medicationToggle_ = flowBox(8, 4);
    layout->addWidget(labelled(QStringLiteral("복약 상태"), medicationToggle_));
    medicationName_ = textField({}, kFieldHeight);
    // The whole row is kept, not just the field, so that the caption disappears with it.
    medicationNameRow_ = labelled(QStringLiteral("약품명"), medicationName_);
    layout->addWidget(medicationNameRow_);
}

void WorkerProfileForm::addPpe(QVBoxLayout* layout)
{
    layout->addWidget(workerSectionTitle(QStringLiteral("개인보호구 지급")));
    ppeChips_ = flowBox(8, 4);
    layout->addWidget(labelled(QStringLiteral("품목"), ppeChips_));
    ppeEtc_ = textField({}, kFieldHeight);
    ppeEtcRow_ = labelled(QStringLiteral("기타 품목"), ppeEtc_);
    layout->addWidget(ppeEtcRow_);
    ppeDate_ = workerDateBox();
    connect(ppeDate_, &QPushButton::clicked, this, [this] {
        // The picker opens on the date already chosen, or on today if there is none. When it
        // returns no date, the earlier one stays.
        if (const auto picked = pickWorkerDate(this, ppeIssueDate_.value_or(Clock::instance().today()))) {
            ppeIssueDate_ = picked;
            showWorkerDate(ppeDate_, ppeIssueDate_);
        }
    });
    layout->addWidget(labelled(QStringLiteral("지급일자"), ppeDate_));
}

void WorkerProfileForm::addAttachments(QVBoxLayout* layout)
{
    layout->addWidget(workerSectionTitle(QStringLiteral("사진 증빙")));
    idCardSlot_ = new QWidget;
    eduCertSlot_ = new QWidget;
    // The slots begin empty, but refreshAttachments takes their layout() without a check, so each
    // needs its layout from the start. The same holds for the signature box below.
    new QHBoxLayout(idCardSlot_);
    new QHBoxLayout(eduCertSlot_);
    layout->addWidget(labelled(QStringLiteral("신분증"), idCardSlot_));
    layout->addWidget(labelled(QStringLiteral("기초안전보건교육 이수증"), eduCertSlot_));
    contractGrid_ = flowBox(8, 8);
    photoGrid_ = flowBox(8, 8);
    layout->addWidget(labelled(QStringLiteral("근로계약서 (복수)"), contractGrid_));
    layout->addWidget(labelled(QStringLiteral("기타 (복수)"), photoGrid_));
    layout->addWidget(workerSectionTitle(QStringLiteral("서명")));
    signatureBox_ = new QWidget;
    new QHBoxLayout(signatureBox_);
    layout->addWidget(signatureBox_);
}

void WorkerProfileForm::addConsents(QVBoxLayout* layout)
{
    layout->addWidget(workerSectionTitle(QStringLiteral("동의·작성")));
    privacy_ = new QCheckBox(QStringLiteral("개인정보 수집·이용 동의"));
    // This box is not the last word: build() also counts the contract as written when at least one
    // contract image is attached.
    contract_ = new QCheckBox(QStringLiteral("근로계약서 작성"));
    layout->addWidget(privacy_);
    layout->addWidget(contract_);
}

// Switches the echo mode only; the text is untouched, so build() reads the real number while it is
// masked. The icon and tooltip name what the next click will do, not the present state.
void WorkerProfileForm::setResidentShown(bool shown)
{
    residentShown_ = shown;
    resident_->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
    auto* eye = resident_->findChild<QAction*>(QStringLiteral("residentEye"));
    // Falls back to the field's first action if the name is not found. value(0) gives null for an
    // empty list, hence the second check.
    if (!eye)
        eye = resident_->actions().value(0);
    if (eye) {
        eye->setIcon(svgIcon(shown ? QStringLiteral("visibility_off") : QStringLiteral("visibility"),
                             AppColors::secondaryText, 18));
        eye->setToolTip(shown ? QStringLiteral("가리기") : QStringLiteral("표시"));
    }
}

// The one list behind both the outlined style and resetTexts. A text field left out of it would
// not be cleared by openNew and would show the previous worker's text.
QList<QLineEdit*> WorkerProfileForm::textFields() const
{
    return {name_, resident_, company_, trade_, address_, phone_, bloodPressure_, medicationName_, ppeEtc_};
}

void WorkerProfileForm::resetTexts()
{
    for (QLineEdit* field : textFields())
        field->clear();
}

void WorkerProfileForm::openNew(const std::optional<QString>& siteId, const QDate& today)
{
    // A new number makes uploads started for the previous profile stale: their success handlers
    // compare numbers and drop the URL instead of putting it into this worker's form.
    ++session_;
    // With no editing id, build() returns a profile with an empty id.
    editingId_.reset();
    siteId_ = siteId;
    title_->setText(QStringLiteral("새 근로자 등록"));
    setKey_->setValues(today, std::nullopt, std::nullopt, 1);
    resetTexts();
    setResidentShown(false);
    idCard_.reset();
    eduCert_.reset();
    signature_.reset();
    contracts_.clear();
    photos_.clear();
    chronic_.clear();
    symptoms_.clear();
    ppeItems_.clear();
    drinking_.reset();
    medication_.reset();
    ppeIssueDate_.reset();
    privacy_->setChecked(false);
    contract_->setChecked(false);
    // Both refreshes come last because they draw from the members reset above.
    refreshChoices();
    refreshAttachments();
}

void WorkerProfileForm::openEdit(const WorkerProfile& p)
{
    ++session_;
    editingId_ = p.id;
    siteId_ = p.siteId;
    title_->setText(QStringLiteral("근로자정보 수정"));
    // A profile without a document number is shown with 1, and build() will then return whatever
    // number the key fields hold.
    setKey_->setValues(p.submitDate, p.eduCategory, p.specialWorkNo, p.docNo.value_or(1));
    resetTexts();
    // setText does not trigger the textEdited handler, so the number is formatted here by hand.
    // The phone number below is shown just as it was stored.
    resident_->setText(WorkerProfileFormat::formatResident(p.residentNo.value_or(QString())));
    // Masks the number again, even if the eye was left open for the profile shown before.
    setResidentShown(false);
    name_->setText(p.workerName.value_or(QString()));
    company_->setText(p.companyName.value_or(QString()));
    trade_->setText(p.trade.value_or(QString()));
    address_->setText(p.address.value_or(QString()));
    phone_->setText(p.phone.value_or(QString()));
    bloodPressure_->setText(p.bloodPressure.value_or(QString()));
    medicationName_->setText(p.medicationName.value_or(QString()));
    ppeEtc_->setText(p.ppeEtc.value_or(QString()));
    idCard_ = p.idCardUrl;
    eduCert_ = p.eduCertUrl;
    signature_ = p.signatureUrl;
    contracts_ = p.contractUrls;
    photos_ = p.photoUrls;
    chronic_ = p.chronicDiseases;
    symptoms_ = p.symptoms;
    ppeItems_ = p.ppeItems;
    drinking_ = p.drinkingYesterday;
    medication_ = p.medication;
    ppeIssueDate_ = p.ppeIssueDate;
    privacy_->setChecked(p.privacyAgreed);
    contract_->setChecked(p.contractWritten);
    refreshChoices();
    refreshAttachments();
}

// Only the three group names below have a list behind them; any other name changes nothing and
// just redraws. The names must match those passed in refreshChoices.
void WorkerProfileForm::tapChip(const QString& group, const QString& option)
{
    if (group == QLatin1String("chronic"))
        toggleIn(chronic_, option);
    else if (group == QLatin1String("symptoms"))
        toggleIn(symptoms_, option);
    else if (group == QLatin1String("ppe"))
        toggleIn(ppeItems_, option);
    refreshChoices();
}

void WorkerProfileForm::tapYesNo(const QString& group, bool yes)
{
    if (group == QLatin1String("drinking"))
        drinking_ = toggledAnswer(drinking_, yes);
    else if (group == QLatin1String("medication"))
        medication_ = toggledAnswer(medication_, yes);
    refreshChoices();
}

// Redraws all chips from the member lists and answers, then the issue date and the dependent rows.
// Code that changes these members must call it, or the panel shows old choices.
void WorkerProfileForm::refreshChoices()
{
    // The chip callbacks hold their own copies of group and option, since they run long after this
    // lambda and its loop have ended.
    const auto fillChips = [this](QWidget* box, const QString& group, const QStringList& options,
                                  const QStringList& ticked) {
        flowOf(box)->clear();
        for (const QString& option : options)
            flowOf(box)->addWidget(
                chip(option, ticked.contains(option), [this, group, option] { tapChip(group, option); }));
    };
    fillChips(chronicChips_, QStringLiteral("chronic"), chronicOptions, chronic_);
    fillChips(symptomChips_, QStringLiteral("symptoms"), symptomOptions, symptoms_);
    fillChips(ppeChips_, QStringLiteral("ppe"), ppeOptions, ppeItems_);
    const auto fillToggle = [this](QWidget* box, const QString& group, const std::optional<bool>& answer) {
        flowOf(box)->clear();
        // Comparing the optional with true and false leaves both chips unselected while no answer
        // is given.
        flowOf(box)->addWidget(chip(QStringLiteral("유"), answer == true, [this, group] { tapYesNo(group, true); }));
        flowOf(box)->addWidget(chip(QStringLiteral("무"), answer == false, [this, group] { tapYesNo(group, false); }));
    };
    fillToggle(drinkingToggle_, QStringLiteral("drinking"), drinking_);
    fillToggle(medicationToggle_, QStringLiteral("medication"), medication_);
    showWorkerDate(ppeDate_, ppeIssueDate_);
    refreshConditional();
}

// Rows are hidden but their text is kept, so a name typed under "유" comes back if the user
// switches away and returns. build() leaves out the text of a hidden row.
void WorkerProfileForm::refreshConditional()
{
    medicationNameRow_->setVisible(medication_ == true);
    ppeEtcRow_->setVisible(ppeItems_.contains(QStringLiteral("기타")));
}

// Rebuilds both single slots, both grids and the signature box from the stored URLs. Each picker,
// upload and remove method ends here after changing a URL.
void WorkerProfileForm::refreshAttachments()
{
    const auto fillSingle = [this](QWidget* slot, const std::optional<QString>& url, void (WorkerProfileForm::*pick)(),
                                   void (WorkerProfileForm::*clear)()) {
        auto* h = slot->layout();
        // takeAt hands the item over to the caller, so both the widget and the item are deleted.
        // The trailing stretch has no widget, and deleting null does nothing.
        while (QLayoutItem* item = h->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        h->setContentsMargins(0, 0, 0, 0);
        if (!url) {
            auto* tile = emptyTile(QStringLiteral("업로드"));
            connect(tile, &QPushButton::clicked, this, pick);
            h->addWidget(tile);
        } else {
            h->addWidget(new UrlImage(*url, QSize(kThumb, kThumb)));
            auto* replace = textButton(QStringLiteral("교체"), kitIcon(KitIcon::refresh, AppColors::primary), false);
            auto* remove = textButton(QStringLiteral("삭제"), kitIcon(KitIcon::bin, AppColors::error), true);
            connect(replace, &QPushButton::clicked, this, pick);
            connect(remove, &QPushButton::clicked, this, clear);
            h->addWidget(replace);
            h->addWidget(remove);
        }
        // addStretch belongs to the box layout, hence the cast. It pushes the contents to the
        // left, and the loop above removes it on the next refill, so stretches do not pile up.
        static_cast<QHBoxLayout*>(h)->addStretch();
    };
    fillSingle(idCardSlot_, idCard_, &WorkerProfileForm::pickIdCard, &WorkerProfileForm::clearIdCard);
    fillSingle(eduCertSlot_, eduCert_, &WorkerProfileForm::pickEduCert, &WorkerProfileForm::clearEduCert);

    const auto fillGrid = [this](QWidget* grid, const QStringList& urls, void (WorkerProfileForm::*add)(),
                                 void (WorkerProfileForm::*remove)(const QString&)) {
        flowOf(grid)->clear();
        for (const QString& url : urls)
            flowOf(grid)->addWidget(badgedThumb(url, [this, remove, url] { (this->*remove)(url); }));
        // The add tile is placed after the thumbnails and is there for an empty list too, so the
        // grid can always be extended.
        auto* tile = emptyTile(QStringLiteral("추가"));
        connect(tile, &QPushButton::clicked, this, add);
        flowOf(grid)->addWidget(tile);
    };
    fillGrid(contractGrid_, contracts_, &WorkerProfileForm::pickContracts, &WorkerProfileForm::removeContract);
    fillGrid(photoGrid_, photos_, &WorkerProfileForm::pickPhotos, &WorkerProfileForm::removePhoto);

    auto* h = signatureBox_->layout();
    while (QLayoutItem* item = h->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    h->setContentsMargins(0, 0, 0, 0);
    if (!signature_) {
        auto* button =
            new QPushButton(svgIcon(QStringLiteral("draw"), AppColors::primary, 18), QStringLiteral("서명 입력"));
        setRole(button, "workerOutlinedAction");
        connect(button, &QPushButton::clicked, this, &WorkerProfileForm::sign);
        h->addWidget(button);
    } else {
        auto* frame = new QFrame;
        frame->setFixedSize(160, 72);
        frame->setObjectName(QStringLiteral("workerSignatureFrame"));
        // The image is 4 pixels smaller than the frame each way and placed at (2, 2), which leaves
        // a 2 pixel edge for the border. Fitting by containment keeps the whole signature visible.
        auto* image = new UrlImage(*signature_, QSize(156, 68), UrlImage::Fit::contain, frame);
        image->move(2, 2);
        h->addWidget(frame);
        auto* again = textButton(QStringLiteral("다시 서명"), kitIcon(KitIcon::refresh, AppColors::primary), false);
        auto* remove = textButton(QStringLiteral("삭제"), QIcon(), true);
        // Signing again does not clear the old signature first; it is replaced only once the new
        // one has been uploaded.
        connect(again, &QPushButton::clicked, this, &WorkerProfileForm::sign);
        connect(remove, &QPushButton::clicked, this, &WorkerProfileForm::clearSignature);
        h->addWidget(again);
        h->addWidget(remove);
    }
    static_cast<QHBoxLayout*>(h)->addStretch();
}

// Shared path for the two single images: choose, read, check, upload, then let store put the URL
// into its member. Until the upload succeeds, the present image stays. If several files come back,
// only the first is used.
void WorkerProfileForm::pickSingle(std::function<void(const QString&)> store)
{
    const QStringList files =
        SystemServices::instance().openFiles(this, QStringLiteral("이미지 선택"), kImageExtensions);
    if (files.isEmpty())
        return;
    const QString path = files.first();
    const std::optional<QByteArray> bytes = readFile(path);
    if (!bytes)
        return;
    const QString name = QFileInfo(path).fileName();
    const int session = session_;
    runAsync(
        this,
        [bytes = *bytes, name] {
            // Runs ahead of the upload, and its result is not looked at, so only an exception from
            // it can stop the file. This part captures copies and not the form.
            requireDecodableImage(bytes, name);
            return WorkerProfileService::uploadPhoto(bytes, name);
        },
        [this, session, store](QString url) {
            // Suppose the upload began in session 4 and the user opened another worker, making it
            // 5: the numbers differ, and the URL is dropped before store can touch the new
            // profile.
            if (session != session_)
                return;
            store(url);
            refreshAttachments();
        },
        [this](std::exception_ptr error) { Toast::showFailure(this, QStringLiteral("사진 업로드"), error); });
}

void WorkerProfileForm::pickIdCard()
{
    pickSingle([this](const QString& url) { idCard_ = url; });
}
void WorkerProfileForm::pickEduCert()
{
    pickSingle([this](const QString& url) { eduCert_ = url; });
}
void WorkerProfileForm::clearIdCard()
{
    // Drops only the form's reference to the image; no request to delete the uploaded picture is
    // made here.
    idCard_.reset();
    refreshAttachments();
}
void WorkerProfileForm::clearEduCert()
{
    eduCert_.reset();
    refreshAttachments();
}
void WorkerProfileForm::clearSignature()
{
    signature_.reset();
    refreshAttachments();
}

void WorkerProfileForm::removeContract(const QString& url)
{
    // Removal goes by URL and not by position, so if the same URL is listed twice, both thumbnails
    // go.
    contracts_.removeAll(url);
    refreshAttachments();
}

void WorkerProfileForm::removePhoto(const QString& url)
{
    photos_.removeAll(url);
    refreshAttachments();
}

// The lists are passed by pointer to members, so uploads that finish later append to the form's
// own list and not to a copy.
void WorkerProfileForm::pickContracts() { pickMany(&contracts_, QStringLiteral("계약서 업로드")); }
void WorkerProfileForm::pickPhotos() { pickMany(&photos_, QStringLiteral("사진 업로드")); }

void WorkerProfileForm::pickMany(QStringList* list, const QString& failureAction)
{
    const QStringList files =
        SystemServices::instance().openFiles(this, QStringLiteral("이미지 선택"), kImageExtensions);
    if (!files.isEmpty())
        uploadNext(files, list, failureAction, session_);
}

// Uploads the first of `queue`, appends its URL as soon as it ends, then goes on with the rest.
void WorkerProfileForm::uploadNext(QStringList queue, QStringList* list, const QString& failureAction, int session)
{
    // With files a, b and c, where b cannot be read, the first call uploads a, the next skips b
    // and uploads c, and the last finds the queue empty and stops. One upload at a time keeps the
    // URLs in the order of the chosen files.
    std::optional<QByteArray> bytes;
    QString path;
    while (!bytes && !queue.isEmpty()) {
        path = queue.takeFirst();
        bytes = readFile(path); // an unreadable file is skipped
    }
    // The session is tested here as well because the failure handler below calls on without
    // testing it, and the rest of the queue must not be uploaded for a profile that is no longer
    // open.
    if (!bytes || session != session_)
        return;
    const QString name = QFileInfo(path).fileName();
    runAsync(
        this,
        [bytes = *bytes, name] {
            requireDecodableImage(bytes, name);
            return WorkerProfileService::uploadPhoto(bytes, name);
        },
        [this, queue, list, failureAction, session](QString url) {
            if (session != session_)
                return;
            list->append(url);
            refreshAttachments();
            uploadNext(queue, list, failureAction, session);
        },
        [this, queue, list, failureAction, session](std::exception_ptr error) {
            // One failed file gets its own toast and does not hold up those after it; URLs already
            // added stay.
            Toast::showFailure(this, failureAction, error);
            uploadNext(queue, list, failureAction, session);
        });
}

void WorkerProfileForm::sign()
{
    // Taken before the pad opens, so it covers both the time spent signing and the upload that
    // follows.
    const int session = session_;
    showSignPad(this, QStringLiteral("근로자 서명"), [this, session](std::optional<QByteArray> png) {
        // No image means there is nothing to upload, and any earlier signature is left as it was.
        if (!png)
            return;
        runAsync(
            this, [png = *png] { return WorkerProfileService::uploadSignature(png); },
            [this, session](QString url) {
                if (session != session_)
                    return;
                signature_ = url;
                refreshAttachments();
            },
            [this](std::exception_ptr error) { Toast::showFailure(this, QStringLiteral("서명 업로드"), error); });
    });
}

void WorkerProfileForm::setSaving(bool saving)
{
    saving_ = saving;
    save_->setEnabled(!saving);
    cancel_->setEnabled(!saving);
    // The text is emptied so that it does not show behind the ring, and is put back when saving
    // ends.
    save_->setText(saving ? QString() : QStringLiteral("저장"));
    saveSpinner_->setVisible(saving);
}

// Returns either a profile with an empty message or no profile with the text to show. Checks run
// in order and stop at the first failure, so the user sees one message at a time.
WorkerProfileForm::Built WorkerProfileForm::build() const
{
    const QString name = name_->text().trimmed();
    const QString company = company_->text().trimmed();
    const std::optional<QString> kind = setKey_->kind();
    if (name.isEmpty() || company.isEmpty() || !setKey_->date() || !kind || kind->isEmpty())
        return {std::nullopt, QStringLiteral("이름·업체·교육일자·교육종류·문서번호는 필수입니다.")};
    const QString digits = WorkerProfileFormat::residentDigits(resident_->text());
    // Only the number of digits is checked, not whether they form a valid number or date.
    if (digits.size() != 13)
        return {std::nullopt, QStringLiteral("주민등록번호 13자리를 입력하세요 (000000-0000000).")};
    const QString phone = phone_->text().trimmed();
    if (phone.isEmpty())
        return {std::nullopt, QStringLiteral("연락처를 입력하세요.")};

    WorkerProfile p;
    p.id = editingId_.value_or(QString());
    p.siteId = siteId_;
    p.submitDate = setKey_->date();
    p.eduCategory = kind;
    // Guards against a number left in the key fields after the kind was changed from special to
    // another.
    p.specialWorkNo = setKey_->isSpecial() ? setKey_->specialWorkNo() : std::nullopt;
    p.docNo = setKey_->docNo();
    p.workerName = name;
    // The stored number and the birth date both come from the same digits, so they cannot
    // disagree, and the separator typed in the field does not matter.
    p.residentNo = WorkerProfileFormat::formatResident(digits);
    p.birthDate = WorkerProfileFormat::residentToBirth(digits);
    p.companyName = company;
    p.trade = trimmedOrNone(trade_->text());
    p.address = trimmedOrNone(address_->text());
    p.phone = phone;
    p.idCardUrl = idCard_;
    p.eduCertUrl = eduCert_;
    p.photoUrls = photos_;
    p.contractUrls = contracts_;
    p.signatureUrl = signature_;
    p.privacyAgreed = privacy_->isChecked();
    // An attached contract counts as a written one even with the box unticked: one image and no
    // tick gives true, no image and no tick gives false.
    p.contractWritten = contract_->isChecked() || !contracts_.isEmpty();
    p.bloodPressure = trimmedOrNone(bloodPressure_->text());
    p.chronicDiseases = chronic_;
    p.drinkingYesterday = drinking_;
    p.symptoms = symptoms_;
    p.medication = medication_;
    // If a name was typed under "유" and the answer then changed to "무" or withdrawn, the hidden
    // text is not saved. The extra equipment text below follows the same rule with "기타".
    p.medicationName = medication_ == true ? trimmedOrNone(medicationName_->text()) : std::nullopt;
    p.ppeItems = ppeItems_;
    p.ppeEtc = ppeItems_.contains(QStringLiteral("기타")) ? trimmedOrNone(ppeEtc_->text()) : std::nullopt;
    p.ppeIssueDate = ppeIssueDate_;
    return {p, QString()};
}

} // namespace veltaro

#include "moc_worker_profile_form.cpp"
