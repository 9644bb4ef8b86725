/*
 * Builds the form that creates or edits one construction site, fills it from storage when an id
 * was given, and sends the result back through SiteService. The presence of siteId_ picks the
 * mode, and loaded_ keeps the stored site as the baseline against which saveArgs() finds changes.
 * Text lives in the widgets until it is saved, while the two dates live in start_ and end_ and
 * reach the screen through refreshDates(). Flags for a running load or save keep save() from
 * overlapping either. Leaving goes through guard_, which was given save() and goBack().
 */
#include "desktop/screens/sites/site_write_screen.h"

#include "widgets/date_picker.h"

#include "desktop/desktop_router.h"
#include "desktop/widgets/kit/form_guard.h"
#include "desktop/widgets/kit/kit_icons.h"
#include "desktop/widgets/kit/settings_kit.h"
#include "platform/async/async.h"
#include "platform/clock/clock.h"
#include "services/sites/site_save_args.h"
#include "services/sites/site_service.h"
#include "theme/app_colors.h"
#include "theme/theme_roles.h"
#include "widgets/busy_spinner.h"
#include "widgets/controls.h"
#include "widgets/svg_icon.h"
#include "widgets/switch_box.h"
#include "widgets/toast.h"

#include <QCheckBox>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace veltaro {

namespace {
// These limits go to the calendar dialog alone; a date read from storage or returned by an
// installed picker is not checked against them.
const QDate firstSelectable(2015, 1, 1);
const QDate lastSelectable(2040, 1, 1);
constexpr int panelMaxWidth = 760;
const QString defaultHours = QStringLiteral("8");

// One picker is shared by every instance of the screen. It starts as an empty std::function, which
// pickDate() reads as "use the calendar dialog".
SiteWriteScreen::DatePicker& datePicker()
{
    static SiteWriteScreen::DatePicker picker;
    return picker;
}

// The 'g' format drops trailing zeros, so 8.0 shows as "8" and 7.5 as "7.5". Ten significant
// digits let such values parse back to the same number, so hours nobody touched do not look
// changed in saveArgs().
QString hoursText(double hours) { return QString::number(hours, 'g', 10); }

// With no loaded site everything counts as different, which is how a new site sends all its
// fields. T is deduced from both `now` and the member, so the two types must match exactly;
// callers therefore build a std::optional where Site holds one.
template <typename T>
bool differs(const std::optional<Site>& loaded, const T& now, T Site::*member)
{
    return !loaded || (*loaded).*member != now;
}
} // namespace

// Passing an empty function brings the calendar dialog back.
void SiteWriteScreen::setDatePicker(DatePicker picker) { datePicker() = std::move(picker); }

// The namespace must be spelled out in the fallback call, because inside the class the plain name
// finds this member first.
std::optional<QDate> SiteWriteScreen::pickDate(QWidget* parent, const QDate& initial)
{
    return datePicker() ? datePicker()(parent, initial)
                        : veltaro::pickDate(parent, initial, firstSelectable, lastSelectable);
}

// Adding 1 counts the first day too: March 1 to March 10 is 9 days apart and gives 10, and a
// single day gives 1. An end one day before the start gives -1 + 1 = 0, and anything earlier is
// raised to 0.
int SiteWriteScreen::dayCount(const std::optional<QDate>& start, const std::optional<QDate>& end)
{
    if (!start || !end)
        return 0;
    return std::max<qint64>(0, start->daysTo(*end) + 1);
}

// siteId_ has to be set before buildForm() runs, since the title depends on it. load() comes last
// because it switches pages in states_ and writes to widgets that buildForm() creates.
SiteWriteScreen::SiteWriteScreen(std::optional<QString> siteId, QWidget* parent)
    : QWidget(parent), siteId_(std::move(siteId))
{
    setObjectName(QStringLiteral("page"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    states_ = new QStackedWidget;
    auto* spinnerPage = busyPage();
    // The order of adding fixes the indexes: 0 is the spinner, shown first, and 1 is the form,
    // which load() selects by number.
    states_->addWidget(spinnerPage);
    QWidget* form = buildForm();
    states_->addWidget(form);
    column->addWidget(states_);
    // The form opens ready for the name, also once a stored site has been read into it.
    focusWhenShown(form, [this] { return name_; });
    guard_ = new FormGuard(
        this, [this] { save(); }, [this] { goBack({}); });
    load();
}

SiteWriteScreen::~SiteWriteScreen() = default;

// Creates the widgets that the other methods reach through members, and returns the page without
// showing it. The callbacks read guard_ when they fire, so it may still be null while this runs.
QWidget* SiteWriteScreen::buildForm()
{
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(24, 18, 24, 12);
    auto* back = new QToolButton;
    back->setIcon(kitIcon(KitIcon::chevronLeft, AppColors::text, 24));
    back->setToolTip(QStringLiteral("뒤로"));
    back->setAutoRaise(true);
    // Goes through the guard rather than straight to goBack(), so the guard gets to handle the
    // request to leave first.
    connect(back, &QToolButton::clicked, this, [this] { guard_->requestLeave({}); });
    title_ = SettingsKit::label(titleText(), "siteFormTitle");
    title_->setObjectName(QStringLiteral("siteFormTitle"));
    saveButton_ = SettingsKit::filledButton(QStringLiteral("저장"), [this] { save(); });
    saveButton_->setObjectName(QStringLiteral("saveSite"));
    pressOnSaveKey(this, saveButton_);
    saveButton_->setIcon(svgIcon(QStringLiteral("save"), Qt::white, 18));
    // Clicked, a button keeps the focus out of it: a space typed next into the name would
    // press it again.
    saveButton_->setFocusPolicy(Qt::TabFocus);
    header->addWidget(back);
    header->addWidget(title_);
    header->addStretch();
    header->addWidget(saveButton_);
    column->addLayout(header);

    auto* panel = new QFrame;
    panel->setObjectName(QStringLiteral("sitePanel"));
    panel->setMaximumWidth(panelMaxWidth);
    auto* fields = new QVBoxLayout(panel);
    fields->setContentsMargins(20, 20, 20, 20);
    fields->setSpacing(0);
    name_ = SettingsKit::input();
    name_->setObjectName(QStringLiteral("siteName"));
    address_ = SettingsKit::input();
    address_->setObjectName(QStringLiteral("siteAddress"));
    hours_ = SettingsKit::input({}, defaultHours);
    hours_->setObjectName(QStringLiteral("siteHours"));
    hours_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    fields->addWidget(field(QStringLiteral("현장명 *"), name_));
    fields->addWidget(field(QStringLiteral("주소"), address_));

    active_ = new SwitchBox(QStringLiteral("활성 현장"));
    // New sites start as active; fill() overwrites this for a stored one.
    active_->setChecked(true);
    setRole(active_, "siteActiveSwitch");
    fields->addWidget(active_);
    fields->addSpacing(12);

    auto* dates = new QHBoxLayout;
    dates->setSpacing(16);
    // The button comes in as a reference to a pointer so that one helper can set both startButton_
    // and endButton_. Tab focus alone means that a click on a date leaves the keyboard focus in
    // the text field being edited.
    const auto dateField = [](const QString& label, QPushButton*& button, std::function<void()> onPick) {
        auto* box = new QWidget;
        auto* boxColumn = new QVBoxLayout(box);
        boxColumn->setContentsMargins(0, 0, 0, 0);
        boxColumn->setSpacing(6);
        boxColumn->addWidget(SettingsKit::label(label, "siteFieldCaption"));
        button = SettingsKit::outlinedButton(QStringLiteral("선택"), std::move(onPick));
        button->setIcon(svgIcon(QStringLiteral("calendar"), AppColors::primary, 16));
        button->setFocusPolicy(Qt::TabFocus);
        boxColumn->addWidget(button);
        return box;
    };
    dates->addWidget(dateField(QStringLiteral("공사 시작일"), startButton_, [this] { pickStart(); }), 1);
    dates->addWidget(dateField(QStringLiteral("공사 종료일"), endButton_, [this] { pickEnd(); }), 1);
    fields->addLayout(dates);
    fields->addSpacing(16);

    auto* periodBox = new QFrame;
    periodBox->setObjectName(QStringLiteral("periodBox"));
    auto* periodRow = new QHBoxLayout(periodBox);
    periodRow->setContentsMargins(12, 12, 12, 12);
    periodRow->addWidget(SettingsKit::label(QStringLiteral("공사기간"), "sitePeriodLabel"));
    periodRow->addStretch();
    period_ = new QLabel;
    period_->setObjectName(QStringLiteral("periodText"));
    periodRow->addWidget(period_);
    fields->addWidget(periodBox);
    fields->addSpacing(16);

    fields->addWidget(field(QStringLiteral("1일 작업시간(H)"), hours_));
    QLabel* note = SettingsKit::label(
        QStringLiteral(
            "※ 공사 시작일·종료일·1일 작업시간 → 안전업무일지 무재해 달성시간·달성율(준공일 100% 기준 현재 %) 자동 계산에 사용돼요."),
        "siteFormNote");
    note->setWordWrap(true);
    fields->addWidget(note);
    // Enter reaches save() without the button, so disabling the button is not enough to stop a
    // second save; save() checks its own flags.
    submitOnEnter({name_, address_, hours_}, {}, [this] { save(); });

    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus); // a click beside the panel leaves the typing in its field
    auto* host = new QWidget;
    host->setObjectName(QStringLiteral("page"));
    auto* hostLayout = new QHBoxLayout(host);
    hostLayout->setContentsMargins(24, 0, 24, 32);
    // The panel grows up to its maximum width and stays centred.
    hostLayout->addStretch(1);
    // At 100 to 1 to 1 the panel takes nearly all the width until it reaches its maximum. Beyond
    // that the side stretches share the rest equally: 1160 pixels inside the margins leave 400, so
    // 200 on each side.
    hostLayout->addWidget(panel, 100, Qt::AlignTop);
    hostLayout->addStretch(1);
    scroll->setWidget(host);
    column->addWidget(scroll, 1);
    // Gives the date buttons and the period label their first text and role, so it must follow the
    // creation of all three.
    refreshDates();
    return page;
}

QWidget* SiteWriteScreen::field(const QString& label, QWidget* input)
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 12);
    column->setSpacing(6);
    column->addWidget(SettingsKit::label(label, "siteFieldCaption"));
    column->addWidget(input);
    return box;
}

QString SiteWriteScreen::titleText() const
{
    return siteId_ ? QStringLiteral("현장 수정") : QStringLiteral("새 현장 등록");
}

// A new site has nothing to fetch: the form appears at once, within the constructor, and
// loadFinished is not emitted. For a stored site the signal follows on success and on failure
// alike.
void SiteWriteScreen::load()
{
    if (!siteId_) {
        loading_ = false;
        states_->setCurrentIndex(1);
        return;
    }
    // The id is copied into the work, which therefore does not touch the widget while it runs.
    runAsync(
        this, [id = *siteId_] { return SiteService::getById(id); },
        [this](std::optional<Site> site) {
            // When no site comes back, loaded_ stays empty and the fields keep the values
            // buildForm() gave them.
            if (site)
                fill(*site);
            // Cleared before the signal, so a listener to loadFinished already finds isLoading()
            // false and the form on display.
            loading_ = false;
            states_->setCurrentIndex(1);
            emit loadFinished();
        },
        [this](std::exception_ptr error) {
            // Without the stored site the form cannot tell what changed, so saving stays off.
            Toast::showFailure(this, QStringLiteral("불러오기"), error);
            loading_ = false;
            states_->setCurrentIndex(1);
            saveButton_->setEnabled(false);
            emit loadFinished();
        });
}

// Copies a stored site into the widgets and the two date members. The dates need the closing
// refreshDates(), as setting start_ and end_ changes nothing on screen.
void SiteWriteScreen::fill(const Site& site)
{
    // The untouched copy is what saveArgs() compares with later; it must not follow the user's
    // edits.
    loaded_ = site;
    name_->setText(site.name);
    name_->setCursorPosition(site.name.size());
    address_->setText(site.address.value_or(QString()));
    hours_->setText(site.dailyWorkHours ? hoursText(*site.dailyWorkHours) : defaultHours);
    active_->setChecked(site.isActive);
    start_ = site.constructionStart;
    end_ = site.constructionEnd;
    refreshDates();
}

// Call this after each change to start_ or end_. The texts are derived from those members and are
// not read back from the buttons.
void SiteWriteScreen::refreshDates()
{
    const auto dateText = [](const std::optional<QDate>& d) {
        return d ? d->toString(QStringLiteral("yyyy-MM-dd")) : QStringLiteral("선택");
    };
    startButton_->setText(dateText(start_));
    endButton_->setText(dateText(end_));
    // A result of 0 stands for a missing date as well as for an end before the start, so both
    // cases show the hint and the empty role.
    const int days = dayCount(start_, end_);
    period_->setText(days > 0 ? QStringLiteral("총 %1일 (시작~종료 당일 포함)").arg(days)
                              : QStringLiteral("시작일·종료일을 입력하면 자동 계산"));
    setRole(period_, days > 0 ? "sitePeriod" : "sitePeriodEmpty");
}

// The picker opens on the current start date, or on today when there is none. Cancelling returns
// nothing and leaves start_ as it was.
void SiteWriteScreen::pickStart()
{
    if (const std::optional<QDate> chosen = pickDate(this, start_.value_or(Clock::instance().today()))) {
        start_ = chosen;
        refreshDates();
    }
}

// Works like pickStart() on end_; the initial date is the end date or today, not the chosen start.
void SiteWriteScreen::pickEnd()
{
    if (const std::optional<QDate> chosen = pickDate(this, end_.value_or(Clock::instance().today()))) {
        end_ = chosen;
        refreshDates();
    }
}

// The id and the name are filled in on each call, changed or not. If a stored site has 8 hours and
// the user types 7.5 and touches nothing else, the result carries id, name and dailyWorkHours 7.5.
// For a new site the id is empty and the other fields are filled as well.
SiteSaveArgs SiteWriteScreen::saveArgs() const
{
    SiteSaveArgs args;
    args.name = name_->text().trimmed();
    args.id = siteId_;
    const QString address = address_->text().trimmed();
    // A blank address becomes "no value", so leaving the field empty on a site stored without an
    // address counts as no change.
    const std::optional<QString> addressValue = address.isEmpty() ? std::nullopt : std::optional<QString>(address);
    bool ok = false;
    // Text that does not parse as a number, an empty field included, leaves ok false and is
    // treated as no hours rather than as 0.
    const double hours = hours_->text().trimmed().toDouble(&ok);
    const std::optional<double> hoursValue = ok ? std::optional<double>(hours) : std::nullopt;
    // An existing site gets only what changed, so a column edited elsewhere meanwhile survives.
    if (differs(loaded_, addressValue, &Site::address))
        args.address = addressValue;
    if (differs(loaded_, active_->isChecked(), &Site::isActive))
        args.isActive = std::optional<bool>(active_->isChecked());
    if (differs(loaded_, start_, &Site::constructionStart))
        args.constructionStart = start_;
    if (differs(loaded_, end_, &Site::constructionEnd))
        args.constructionEnd = end_;
    if (differs(loaded_, hoursValue, &Site::dailyWorkHours))
        args.dailyWorkHours = hoursValue;
    return args;
}

// Checks the name, freezes the arguments and saves them asynchronously. The outcome goes to guard_
// and then to the user as a message, with saveFinished telling listeners how it ended. A call
// refused up front emits no signal.
void SiteWriteScreen::save()
{
    if (saving_ || loading_)
        return;
    if (name_->text().trimmed().isEmpty()) {
        Toast::show(this, QStringLiteral("현장명을 입력하세요"));
        focusFieldInError(name_);
        // The guard also has save() as a callback, so it must hear that this attempt ended without
        // saving.
        guard_->saveFailed();
        return;
    }
    setSaving(true);
    const bool isNew = !siteId_;
    // saveArgs() runs here, while the capture is built, so typing during the save does not alter
    // what is sent.
    runAsync(
        this, [args = saveArgs()] { return SiteService::save(args); },
        [this, isNew](const Site&) {
            // The flag is reset before the signal, so listeners see isSaving() false. The signal
            // in turn precedes guard_->saved(), which is handed the way back to the previous page.
            setSaving(false);
            emit saveFinished(true);
            guard_->saved(isNew ? QStringLiteral("등록되었습니다") : QStringLiteral("수정되었습니다"),
                          [this](const QString& done) { goBack(done); });
        },
        [this](std::exception_ptr error) {
            setSaving(false);
            guard_->saveFailed();
            Toast::showFailure(this, QStringLiteral("저장"), error);
            try {
                // An exception_ptr does not reveal its type, so it is rethrown to single out the
                // taken name. The empty catch-all keeps other errors from escaping; their message
                // has already been shown.
                std::rethrow_exception(error);
            } catch (const SiteNameTakenError&) {
                focusFieldInError(name_); // another live site has the name: mend it there
            } catch (...) {
            }
            emit saveFinished(false);
        });
}

// Keeps the flag, the button's state and its caption in step, so set saving_ through here and not
// directly.
void SiteWriteScreen::setSaving(bool saving)
{
    saving_ = saving;
    saveButton_->setEnabled(!saving);
    saveButton_->setText(saving ? QStringLiteral("저장 중...") : QStringLiteral("저장"));
}

// Returns to the previous page, or to the site list when there is no page to pop. An empty toast
// means leaving without a message. Outside a router the screen stays where it is and shows the
// message itself.
void SiteWriteScreen::goBack(const QString& toast)
{
    DesktopRouter* router = DesktopRouter::of(this);
    if (!router) {
        if (!toast.isEmpty())
            Toast::show(this, toast);
        return;
    }
    // Fetched before navigating, because this screen may no longer be in the window afterwards.
    // From the pop onward the code uses local variables and not the screen.
    QWidget* window = this->window();
    if (router->canPop())
        router->pop();
    else
        router->go(QStringLiteral("/desktop/sites"));
    // The message belongs on the page now in view, so currentPage() is asked after the navigation;
    // the window stands in when there is none.
    if (!toast.isEmpty())
        Toast::show(router->currentPage() ? router->currentPage() : window, toast);
}

} // namespace veltaro

#include "moc_site_write_screen.cpp"
