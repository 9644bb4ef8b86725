/*
 * Edits the approval details of one site: for each of two roles a name and two pictures, a seal
 * and a signature. The names live in their line edits, while the pictures are kept as base64 text
 * in slots_, and refreshSlot brings the widgets into line after a slot changes. The constructor
 * builds everything, shows a spinner page and starts load; showSettings then fills the form and
 * turns to it. Picking or clearing a picture changes only the slot, and nothing is stored until
 * save sends what current collects.
 */
#include "desktop/widgets/sites/site_approval_settings_dialog.h"

#include "desktop/widgets/kit/form_guard.h"
#include "platform/async/async.h"
#include "platform/image/scaled_image.h"
#include "platform/system/system_services.h"
#include "services/kit/seal_image.h"
#include "services/sites/site_approval_settings_service.h"
#include "theme/app_colors.h"
#include "theme/theme_roles.h"
#include "widgets/busy_spinner.h"
#include "widgets/controls.h"
#include "widgets/elided_label.h"
#include "widgets/fitted_pixmap.h"
#include "widgets/svg_icon.h"
#include "widgets/toast.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace veltaro {

namespace {
constexpr int dialogWidth = 640;
constexpr int boxSize = 84;

// The image box answers a click anywhere on it.
class ImageBox : public QLabel {
public:
    explicit ImageBox(std::function<void()> onClick) : onClick_(std::move(onClick))
    {
        setFixedSize(boxSize, boxSize);
        setAlignment(Qt::AlignCenter);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // Acts on release and only if the pointer is still inside, so a press can be called off by
        // moving away.
        if (rect().contains(event->position().toPoint()))
            onClick_();
    }

private:
    std::function<void()> onClick_;
};

// `role` is "approvalImageAction" or "approvalImageDelete".
QPushButton* smallButton(const QString& text, const char* role, std::function<void()> onPressed)
{
    auto* button = new QPushButton(text);
    button->setCursor(Qt::PointingHandCursor);
    setRole(button, role);
    QObject::connect(button, &QPushButton::clicked, button, [onPressed = std::move(onPressed)] { onPressed(); });
    return button;
}

QString pickFailureAction(SiteApprovalSettingsDialog::Image kind)
{
    return kind == SiteApprovalSettingsDialog::Image::seal ? QStringLiteral("직인 등록") : QStringLiteral("서명 등록");
}
} // namespace

SiteApprovalSettingsDialog::SiteApprovalSettingsDialog(QWidget* parent, QString siteId, const QString& siteName)
    : FormDialog(parent), siteId_(std::move(siteId))
{
    setModal(true);
    setWindowTitle(QStringLiteral("결재 설정"));
    setFixedWidth(dialogWidth);
    setObjectName(QStringLiteral("approvalDialog"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader(siteName));
    // The order of the pages matters: the spinner is index 0 and the form index 1, which
    // showSettings selects by number.
    pages_ = new QStackedWidget;
    auto* spinnerPage = new QWidget;
    auto* spinnerLayout = new QVBoxLayout(spinnerPage);
    spinnerLayout->setContentsMargins(0, 40, 0, 40);
    spinnerLayout->addWidget(new BusySpinner(AppColors::primary, 28, 3.0), 0, Qt::AlignCenter);
    pages_->addWidget(spinnerPage);
    pages_->addWidget(buildBody());
    column->addWidget(pages_);
    saveFromQuestion([this] { save(); });
    // The pictures live outside the inputs.
    formGuard()->setExtraState([this] {
        // Lists the four slots in a fixed order, so equal lists mean equal pictures. An unset slot
        // and an empty one both give an empty string and therefore count as the same.
        QStringList images;
        for (Role role : {Role::safety, Role::manager})
            for (Image kind : {Image::seal, Image::sign})
                images << slot(role, kind).value.value_or(QString());
        return images;
    });
    // Comes last, since showSettings writes into the inputs and slots that buildBody creates.
    load();
}

QWidget* SiteApprovalSettingsDialog::buildHeader(const QString& siteName)
{
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("approvalHead"));
    bar->setAttribute(Qt::WA_StyledBackground);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(20, 12, 10, 12);
    QLabel* title = SettingsKit::label(QStringLiteral("결재 설정"), "approvalTitle");
    auto* site = new ElidedLabel(QStringLiteral("· ") + siteName);
    site->setObjectName(QStringLiteral("approvalSiteName"));
    setRole(site, "approvalSiteName");
    auto* close = new QToolButton;
    close->setIcon(svgIcon(QStringLiteral("close"), Qt::white, 20));
    close->setToolTip(QStringLiteral("닫기"));
    close->setAutoRaise(true);
    connect(close, &QToolButton::clicked, this, &FormDialog::reject);
    row->addWidget(title);
    row->addWidget(site, 1);
    row->addWidget(close);
    return bar;
}

QWidget* SiteApprovalSettingsDialog::buildBody()
{
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(20, 16, 20, 18);
    column->setSpacing(12);
    column->addWidget(roleBox(Role::safety, QStringLiteral("안전관리자")));
    column->addWidget(roleBox(Role::manager, QStringLiteral("현장대리인")));
    auto* footer = new QHBoxLayout;
    footer->addStretch();
    saveButton_ = SettingsKit::filledButton(QStringLiteral("저장"), [this] { save(); });
    saveButton_->setMinimumWidth(96);
    pressOnSaveKey(this, saveButton_);
    saveBusy_ = std::make_unique<SettingsKit::ButtonBusy>(saveButton_);
    footer->addWidget(saveButton_);
    column->addLayout(footer);
    return body;
}

// Records the new input in the member for its role; nameInput, showSettings and current depend on
// this having run for both roles.
QWidget* SiteApprovalSettingsDialog::roleBox(Role role, const QString& title)
{
    auto* box = new QFrame;
    box->setObjectName(QStringLiteral("roleBox"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(16, 12, 16, 14);
    column->addWidget(SettingsKit::label(title, "approvalRoleTitle"));
    auto* row = new QHBoxLayout;
    row->setSpacing(18);
    auto* nameColumn = new QVBoxLayout;
    nameColumn->addWidget(SettingsKit::label(QStringLiteral("성명"), "approvalNameCaption"));
    QLineEdit* name = SettingsKit::input();
    (role == Role::safety ? safetyName_ : managerName_) = name;
    nameColumn->addWidget(name);
    nameColumn->addStretch();
    row->addLayout(nameColumn, 1);
    row->addWidget(imageColumn(role, Image::seal));
    row->addWidget(imageColumn(role, Image::sign));
    column->addLayout(row);
    return box;
}

QWidget* SiteApprovalSettingsDialog::imageColumn(Role role, Image kind)
{
    auto* host = new QWidget;
    auto* column = new QVBoxLayout(host);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    QLabel* title =
        SettingsKit::label(kind == Image::seal ? QStringLiteral("직인") : QStringLiteral("서명"), "approvalImageTitle");
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    // The reference leads into slots_, so the widgets made below are the ones refreshSlot later
    // finds under the same role and kind.
    ImageSlot& s = slot(role, kind);
    s.box = new ImageBox([this, role, kind] { pickImage(role, kind); });
    column->addWidget(s.box, 0, Qt::AlignHCenter);

    // Both button groups are created once, and refreshSlot shows one and hides the other.
    s.setButtons = new QWidget;
    auto* buttons = new QHBoxLayout(s.setButtons);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(0);
    buttons->addWidget(
        smallButton(QStringLiteral("변경"), "approvalImageAction", [this, role, kind] { pickImage(role, kind); }));
    buttons->addWidget(
        smallButton(QStringLiteral("삭제"), "approvalImageDelete", [this, role, kind] { clearImage(role, kind); }));
    s.emptyButton = smallButton(QStringLiteral("이미지 업로드"), "approvalImageAction",
                                [this, role, kind] { pickImage(role, kind); });
    column->addWidget(s.setButtons);
    column->addWidget(s.emptyButton);
    // Has to follow the addWidget calls: they give the widgets a parent, and making a parentless
    // widget visible would open it as a window of its own.
    refreshSlot(role, kind);
    return host;
}

SiteApprovalSettingsDialog::ImageSlot& SiteApprovalSettingsDialog::slot(Role role, Image kind)
{
    // The enumerators' integer values are the indexes, so renumbering or adding one must be
    // matched in slots_.
    return slots_[static_cast<int>(role)][static_cast<int>(kind)];
}

const SiteApprovalSettingsDialog::ImageSlot& SiteApprovalSettingsDialog::slot(Role role, Image kind) const
{
    return slots_[static_cast<int>(role)][static_cast<int>(kind)];
}

// Brings one slot's widgets to one of three states: no picture, a picture that cannot be decoded,
// or the picture itself.
void SiteApprovalSettingsDialog::refreshSlot(Role role, Image kind)
{
    ImageSlot& s = slot(role, kind);
    // An empty string counts as no picture, just like an unset value.
    const bool set = s.value && !s.value->isEmpty();
    setRole(s.box, set ? "approvalImageSet" : "approvalImageEmpty");
    s.setButtons->setVisible(set);
    s.emptyButton->setVisible(!set);
    if (!set) {
        s.box->setPixmap({});
        s.box->setText(QStringLiteral("＋\n등록"));
        return;
    }
    const double ratio = s.box->devicePixelRatioF();
    // Decodes for device pixels, so the picture stays sharp on a scaled screen. The box less 8 is
    // 76 logical pixels; at a ratio of 1.5 that asks for 114.
    QImage image = decodeToFit(QByteArray::fromBase64(s.value->toLatin1()), QSize(boxSize - 8, boxSize - 8) * ratio);
    // The value stays in the slot and the change and delete buttons stay visible, so the user can
    // still replace or remove it.
    if (image.isNull()) {
        s.box->setPixmap({});
        s.box->setText(QStringLiteral("표시할 수\n없는 이미지"));
        return;
    }
    s.box->setText({});
    s.box->setPixmap(fittedPixmap(image, QSize(boxSize - 8, boxSize - 8), ratio));
}

QLineEdit* SiteApprovalSettingsDialog::nameInput(Role role) const
{
    return role == Role::safety ? safetyName_ : managerName_;
}

std::optional<QString> SiteApprovalSettingsDialog::image(Role role, Image kind) const { return slot(role, kind).value; }
QWidget* SiteApprovalSettingsDialog::imageBox(Role role, Image kind) const { return slot(role, kind).box; }

void SiteApprovalSettingsDialog::load()
{
    // The work captures a copy of the id and not the dialog. Both outcomes end in showSettings,
    // which takes the spinner away.
    runAsync(
        this, [siteId = siteId_] { return SiteApprovalSettingsService::get(siteId); },
        [this](std::optional<SiteApprovalSettings> settings) { showSettings(settings); },
        [this](std::exception_ptr) { showSettings(std::nullopt); });
}

void SiteApprovalSettingsDialog::showSettings(const std::optional<SiteApprovalSettings>& settings)
{
    if (settings) {
        safetyName_->setText(settings->safetyName);
        managerName_->setText(settings->managerName);
        slot(Role::safety, Image::seal).value = settings->safetySeal;
        slot(Role::safety, Image::sign).value = settings->safetySign;
        slot(Role::manager, Image::seal).value = settings->managerSeal;
        slot(Role::manager, Image::sign).value = settings->managerSign;
        for (Role role : {Role::safety, Role::manager})
            for (Image kind : {Image::seal, Image::sign})
                refreshSlot(role, kind);
    }
    // From here on save is no longer turned away.
    loading_ = false;
    pages_->setCurrentIndex(1);
    adjustSize();
    // Follows the filling of fields and slots, so that the loaded values, not the blank ones, are
    // the starting point.
    formGuard()->forget(); // as stored
    emit loadFinished();
}

void SiteApprovalSettingsDialog::pickImage(Role role, Image kind)
{
    const QString path =
        SystemServices::instance().openFile(this, QStringLiteral("이미지 선택"), SealImage::extensions());
    // An empty path means no file was chosen; the present picture stays.
    if (path.isEmpty())
        return;
    try {
        // If encoding throws, the assignment does not happen and the slot keeps its former
        // picture.
        slot(role, kind).value = SealImage::encodeFile(path);
        refreshSlot(role, kind);
    } catch (const std::exception&) {
        Toast::showFailure(this, pickFailureAction(kind), std::current_exception());
    }
}

void SiteApprovalSettingsDialog::clearImage(Role role, Image kind)
{
    // Only the slot is emptied; the stored picture remains until the form is saved.
    slot(role, kind).value.reset();
    refreshSlot(role, kind);
}

SiteApprovalSettings SiteApprovalSettingsDialog::current() const
{
    // The values go in by position. Neighbouring pictures have the same type, so swapping a seal
    // with a signature would still compile; keep the order in step with SiteApprovalSettings.
    return {siteId_,
            safetyName_->text().trimmed(),
            slot(Role::safety, Image::seal).value,
            slot(Role::safety, Image::sign).value,
            managerName_->text().trimmed(),
            slot(Role::manager, Image::seal).value,
            slot(Role::manager, Image::sign).value};
}

void SiteApprovalSettingsDialog::save()
{
    // Keeps a second press from starting another save, and keeps a form that is not yet filled
    // from being sent.
    if (saving_ || loading_)
        return;
    saving_ = true;
    saveBusy_->set(true);
    // current() is evaluated while the lambda is built, so the work uses a snapshot and does not
    // read widgets; edits made meanwhile are not in it.
    runAsync(
        this, [settings = current()] { SiteApprovalSettingsService::save(settings); },
        [this] {
            // Shown on the parent where there is one, because the dialog itself closes on the next
            // line.
            Toast::show(parentWidget() ? parentWidget() : this, QStringLiteral("저장 완료"));
            accept();
        },
        [this](std::exception_ptr error) {
            // Only a failure clears the flag and the busy state: the dialog stays open with its
            // entries, ready for another try. After success it closes, so neither is reset.
            saving_ = false;
            saveBusy_->set(false);
            formGuard()->saveFailed();
            Toast::showFailure(this, QStringLiteral("저장"), error);
        });
}

void showSiteApprovalSettings(QWidget* page, const QString& siteId, const QString& siteName)
{
    SiteApprovalSettingsDialog dialog(page, siteId, siteName);
    // Runs its own event loop and returns only once the dialog is closed, so the local object
    // lives long enough.
    dialog.exec();
}

} // namespace veltaro

#include "moc_site_approval_settings_dialog.cpp"
