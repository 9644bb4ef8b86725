/*
 * Opens, edits, saves and prints the heat-index log of one site and day. HeatIndexWriteScreen
 * reads the sites, and the day when the route names a site, in the background, then showEditor()
 * puts a HeatIndexEditor on the page. The editor builds its empty form first, and applyDay() fills
 * it from a HeatDay. Picking another date calls back to the screen, which replaces the whole
 * editor. Saving gathers the widgets' contents before the background write starts, and output
 * needs a stored document because it reads the rounds from the service.
 */
#include "desktop/screens/heat/heat_index_write_screen.h"

#include "desktop/desktop_router.h"
#include "desktop/form_page_shell.h"
#include "desktop/screens/heat/heat_editor_parts.h"
#include "desktop/screens/heat/heat_screen_kit.h"
#include "desktop/widgets/kit/form_sheet.h"
#include "desktop/widgets/kit/output_section_dialog.h"
#include "desktop/widgets/photosheet/photo_sheet_panel.h"
#include "models/accounts/profile.h"
#include "models/heat/heat_index.h"
#include "models/kit/json_fields.h"
#include "models/photosheet/photo_owner_type.h"
#include "models/photosheet/photo_sheet_item.h"
#include "models/sites/site.h"
#include "platform/async/async.h"
#include "platform/async/together.h"
#include "platform/backend/backend_errors.h"
#include "platform/clock/clock.h"
#include "services/accounts/auth_service.h"
#include "services/heat/checklist_service.h"
#include "services/heat/heat_index_pdf.h"
#include "services/heat/heat_index_service.h"
#include "services/kit/ensure_id.h"
#include "services/kit/unreadable_rows.h"
#include "services/photosheet/photo_caption_write.h"
#include "services/photosheet/photo_sheet_service.h"
#include "services/sites/site_service.h"
#include "theme/app_colors.h"
#include "theme/theme_roles.h"
#include "utils/ime.h"
#include "widgets/busy_spinner.h"
#include "widgets/controls.h"
#include "widgets/date_picker.h"
#include "widgets/print_output.h"
#include "widgets/retire_widget.h"
#include "widgets/svg_icon.h"
#include "widgets/toast.h"

#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>

#include <stdexcept>

namespace veltaro {

// ---- editor ----

HeatIndexEditor::HeatIndexEditor(const Site& site, QDate date, std::function<void()> onClose,
                                 std::function<void(QDate)> onDatePicked, QWidget* parent)
    : DocEditor(site, std::nullopt, std::move(onClose), parent), date_(date), onDatePicked_(std::move(onDatePicked))
{
    writesTo(HeatIndexLog::table);
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(16, 12, 16, 8);
    column->setSpacing(8);
    outputButton_ = outlinedButton(QStringLiteral("print"), QStringLiteral("출력"));
    connect(outputButton_, &QPushButton::clicked, this, &HeatIndexEditor::output);
    column->addWidget(buildHeader(QStringLiteral("체감온도 측정일지 작성"), {outputButton_}, [this] { saveLog(); }));
    auto* holder = new QWidget;
    auto* centred = new QHBoxLayout(holder);
    centred->setContentsMargins(0, 0, 0, 0);
    // The side stretches have factor 0 against the form's 100, so the form takes the width first
    // and the sides share what it cannot use.
    centred->addStretch();
    centred->addWidget(buildForm(), 100);
    centred->addStretch();
    column->addWidget(plainScrollArea(holder), 1);
    setContent(page);
}

// This constructor and the next delegate to the one above, so the form's widgets exist before a
// day is applied to them.
HeatIndexEditor::HeatIndexEditor(const Site& site, QDate date, bool loadDay, std::function<void()> onClose,
                                 std::function<void(QDate)> onDatePicked, QWidget* parent)
    : HeatIndexEditor(site, date, std::move(onClose), std::move(onDatePicked), parent)
{
    // Without a site there is no day to read, so the blank form is shown at once. `this->` is
    // needed because the parameter `site` hides the method.
    if (!loadDay || this->site().id.isEmpty()) {
        showPrepared();
        return;
    }
    // No log id is given, so readDay() accepts the photos of whichever log the day holds.
    loadOnOpen<HeatDay>([siteId = this->site().id, date] { return readDay(siteId, date, std::nullopt); },
                        [this](HeatDay day) { applyDay(day); });
}

HeatIndexEditor::HeatIndexEditor(const Site& site, QDate date, HeatDay opened, std::function<void()> onClose,
                                 std::function<void(QDate)> onDatePicked, QWidget* parent)
    : HeatIndexEditor(site, date, std::move(onClose), std::move(onDatePicked), parent)
{
    // The day was read by the screen beforehand, so the editor opens without a read of its own.
    showPrepared();
    applyDay(opened);
}

// The two reads run side by side and write to different variables, so they need no lock. Failed
// self-checks leave that list empty and the day still opens; an error in reading the log itself is
// not caught here.
HeatDay HeatIndexEditor::readDay(const QString& siteId, const QDate& date, const std::optional<QString>& logId)
{
    HeatDay day;
    std::optional<QList<PhotoSheetItem>> photos;
    // The day is read whole, its photos too, in one request, beside its self-checks.
    runTogether({[&] {
                     try {
                         UnreadableRows aside;
                         day.selfChecks = ChecklistService::listSelfChecksForDate(siteId, date);
                         day.unreadableSelfChecks = aside.rows();
                     } catch (...) {
                         qDebug().noquote()
                             << QStringLiteral("체감온도 자가점검표 조회 실패: ") + errorText(std::current_exception());
                     }
                 },
                 [&] {
                     if (auto stored = HeatIndexService::getDayWithPhotos(siteId, date)) {
                         day.log = std::move(stored->log);
                         day.rounds = std::move(stored->rounds);
                         photos = std::move(stored->photos);
                     }
                 }});
    // The photos are passed on only if the day's log is the one asked for, or none was named.
    // Otherwise day.photos stays unset and applyDay() creates the panel without a ready list; the
    // log and its rounds are returned in both cases.
    if (day.log && (!logId || day.log->id == *logId))
        day.photos = std::move(photos);
    return day;
}

// Creates the input fields that applyDay() and currentLog() use without a null check, so it has to
// run in the constructor.
QWidget* HeatIndexEditor::buildForm()
{
    const auto [form, column] = formSheet(heatFormWidth, {0, 8, 0, 24}, 10);
    column->addWidget(heatLabel(QStringLiteral("체감온도 측정일지"), "heatTitle"));
    QLabel* legal = heatLabel(HeatIndexPdf::legalBasis, "heatLegal");
    legal->setWordWrap(true);
    column->addWidget(legal);
    column->addWidget(infoTable());
    column->addWidget(roundCard());
    column->addWidget(styledLabel(QStringLiteral("■ 그 외 조치사항"), "heatSection"));
    etcActions_ = new QPlainTextEdit;
    limitTypedText(etcActions_, TextBounds::formText);
    etcActions_->setPlaceholderText(QStringLiteral("그 외 조치사항 입력"));
    // Room for four lines plus 20 for the edges: at a line spacing of 18 that is 92.
    etcActions_->setFixedHeight(etcActions_->fontMetrics().lineSpacing() * 4 + 20);
    column->addWidget(etcActions_);
    column->addWidget(photoSection());
    return form;
}

QWidget* HeatIndexEditor::infoTable()
{
    auto* frame = new QFrame;
    frame->setObjectName(QStringLiteral("heatInfoTable"));
    auto* grid = new QGridLayout(frame);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    // The weights add up to 100: two label columns of 16 and two value columns of 34.
    for (const auto& [col, stretch] : {std::pair{0, 16}, {1, 34}, {2, 16}, {3, 34}})
        grid->setColumnStretch(col, stretch);
    const auto cellLabel = [](const QString& text) {
        QLabel* l = heatLabel(text, "heatInfoLabel");
        l->setMinimumHeight(36);
        return l;
    };
    QLabel* siteCell =
        heatLabel(site().id.isEmpty() ? QStringLiteral("배정된 현장 없음") : site().name, "heatInfoSite");
    // Exposes the missing site as a property that a style rule can select on.
    siteCell->setProperty("empty", site().id.isEmpty());
    dateButton_ = new QPushButton(svgIcon(QStringLiteral("calendar"), AppColors::secondaryText, 16),
                                  date_.toString(heatDayFormat));
    dateButton_->setFlat(true);
    dateButton_->setCursor(Qt::PointingHandCursor);
    connect(dateButton_, &QPushButton::clicked, this, &HeatIndexEditor::pickDate);
    measurer_ = textField();
    weather_ = textField();
    for (QLineEdit* input : {measurer_, weather_}) {
        limitTypedText(input, TextBounds::formText);
        setRole(input, "heatInfoInput");
        input->setAlignment(Qt::AlignCenter);
    }
    grid->addWidget(cellLabel(QStringLiteral("현장명")), 0, 0);
    grid->addWidget(siteCell, 0, 1);
    grid->addWidget(cellLabel(QStringLiteral("작성일")), 0, 2);
    grid->addWidget(dateButton_, 0, 3);
    grid->addWidget(cellLabel(QStringLiteral("측정인")), 1, 0);
    grid->addWidget(measurer_, 1, 1);
    grid->addWidget(cellLabel(QStringLiteral("날씨")), 1, 2);
    grid->addWidget(weather_, 1, 3);
    return frame;
}

// Without a stored log the text fields keep what they hold, and only the rounds and self-checks
// are rebuilt.
void HeatIndexEditor::applyDay(const HeatDay& day)
{
    selfChecks_ = day.selfChecks;
    unreadableSelfChecks_ = day.unreadableSelfChecks;
    rows_.clear();
    if (day.log) {
        // Ties the editor to the stored log: from here docId() is set, currentLog() carries the id
        // and output() is allowed.
        adoptDocId(day.log->id);
        measurer_->setText(day.log->measurer.value_or(QString()));
        weather_->setText(day.log->weather.value_or(QString()));
        etcActions_->setPlainText(day.log->etcActions.value_or(QString()));
        for (const HeatIndexMeasurement& stored : day.rounds)
            rows_.append(std::make_shared<HeatRoundRow>(HeatRoundRow::load(stored)));
        // Clears what the photo area held before the panel goes in. The panel needs the log's id
        // as owner of the photos, so it is made only for a stored log.
        retireLayoutItems(freeBody_);
        const QString title = QStringLiteral("체감온도 측정일지 (%1)").arg(date_.toString(heatDayFormat));
        PhotoStore store = PhotoStore::photoSheets(PhotoOwnerType::heatIndex, day.log->id);
        // Only one branch runs, so `store` is moved once.
        panel_ = day.photos ? new PhotoSheetPanel(std::move(store), title, *day.photos)
                            : new PhotoSheetPanel(std::move(store), title);
        panel_->setFixedHeight(560);
        freeBody_->addWidget(panel_);
    }
    // Comes after rows_ and selfChecks_ are filled, as both lists are drawn from them.
    rebuildRounds();
    rebuildSelfChecks();
}

void HeatIndexEditor::pickDate()
{
    // The `veltaro::` is needed because this method hides the free function of the same name.
    const std::optional<QDate> picked = veltaro::pickDate(this, date_, QDate(2020, 1, 1), QDate(2100, 1, 1));
    // date_ is left alone: the callback leads to showEditor(), which puts a new editor for the
    // picked day in place of this one.
    if (picked && onDatePicked_)
        onDatePicked_(*picked);
}

// An unsaved log has an empty id and a missing site leaves siteId unset. Fields holding only
// spaces become none, so blanks are not stored as text.
HeatIndexLog HeatIndexEditor::currentLog() const
{
    HeatIndexLog log;
    log.id = docId().value_or(QString());
    if (!site().id.isEmpty())
        log.siteId = site().id;
    log.logDate = date_;
    log.measurer = heatTextOrNone(measurer_->text());
    log.weather = heatTextOrNone(weather_->text());
    log.etcActions = heatTextOrNone(etcActions_->toPlainText());
    return log;
}

void HeatIndexEditor::saveLog()
{
    if (site().id.isEmpty()) {
        Toast::show(this, noSiteMessage);
        return;
    }
    // Rounds and captions are collected before save() starts, because the background part must not
    // read the widgets.
    QList<HeatIndexMeasurement> rounds;
    for (const auto& row : rows_)
        rounds.append(row->toMeasurement());
    const QList<PhotoCaptionWrite> captions = panel_ ? panel_->captionWrites() : QList<PhotoCaptionWrite>();
    save(
        [log = currentLog(), rounds, captions, siteName = site().name](DocumentId& id) {
            // The service's create step runs through id.ensure(), so a new log gets its id by way
            // of the editor's DocumentId.
            HeatIndexService::save([&id](const auto& create) { return id.ensure(create); }, log, rounds, captions,
                                   siteName);
        },
        [this] {
            // Set before leaving, because the screen's close handler asks wasSaved() to choose
            // between the log list and the forms page.
            saved_ = true;
            leaveSaying(savedMessage);
        },
        [this](std::exception_ptr error) {
            try {
                std::rethrow_exception(error);
            } catch (const HeatDayTakenError& taken) {
                Toast::show(this, QString::fromStdString(taken.what()));
            } catch (...) {
                Toast::showFailure(this, QStringLiteral("저장"), error);
            }
        });
}

// Finds out whether there are photos before the sections are offered. Self-checks or a round with
// a capture settle it from memory; only otherwise is the photo sheet looked up.
void HeatIndexEditor::output()
{
    if (!docId()) {
        Toast::show(this, QStringLiteral("먼저 저장 후 출력할 수 있습니다"));
        return;
    }
    bool hasPhotos = !selfChecks_.isEmpty();
    for (const auto& row : rows_)
        hasPhotos = hasPhotos || !row->captureUrl.value_or(QString()).isEmpty();
    if (hasPhotos) {
        askOutput(true);
        return;
    }
    runAsync(
        this,
        [id = *docId()] {
            // A failed lookup counts as no photos, so the dialog still opens.
            try {
                return !PhotoSheetService::list(PhotoOwnerType::heatIndex, id).isEmpty();
            } catch (...) {
                return false;
            }
        },
        [this](bool found) { askOutput(found); }, [this](std::exception_ptr) { askOutput(false); });
}

void HeatIndexEditor::askOutput(bool hasPhotos)
{
    // The two names stand in section order, as the answer comes back as indexes into them.
    const std::optional<OutputSectionResult> answer =
        showOutputSectionDialog(this, hasPhotos ? QSet<int>{} : QSet<int>{HeatIndexPdf::photoSection},
                                {QStringLiteral("측정 기록표"), QStringLiteral("사진대지")});
    if (!answer)
        return;
    const QSet<int> sections(answer->indexes.begin(), answer->indexes.end());
    const bool print = answer->printChosen;
    runAsync(
        this,
        [log = currentLog(), sections, print] {
            // The rounds are read from the service by log.id, which is why output() insists on a
            // document id first.
            const QByteArray pdf = HeatIndexPdf::buildBytes(log, HeatIndexService::getMeasurements(log.id), sections);
            // The file is written here in the background and its path returned. For printing the
            // path stays empty, and the bytes go to the printer in the handler.
            return std::pair{pdf, print ? QString() : HeatIndexPdf::saveToFile(pdf, log.logDate)};
        },
        [this, print](const std::pair<QByteArray, QString>& done) {
            if (print)
                printShowingFailure(this, done.first, HeatIndexPdf::printJobName);
            else
                Toast::show(this, QStringLiteral("저장됨: ") + done.second);
        },
        [this](std::exception_ptr error) { Toast::showFailure(this, QStringLiteral("출력"), error); });
}

// ---- screen ----

namespace {
// The sites the user may choose from, with the site of the user's own profile if there is one.
struct ScopedSites {
    QList<Site> sites;
    std::optional<QString> profileSite;
};
} // namespace

HeatIndexWriteScreen::HeatIndexWriteScreen(std::optional<QString> routeSite, std::optional<QDate> routeDate,
                                           std::optional<QString> routeLog, QWidget* parent)
    : QWidget(parent)
{
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    auto* spinner = new BusySpinner(AppColors::primary, 32);
    layout_->addWidget(spinner, 1, Qt::AlignCenter);
    // With neither a site nor a date in the route the form opens blank; either of them makes the
    // editor show what is stored.
    const bool isNew = !routeSite && !routeDate;
    struct Opening {
        ScopedSites scoped;
        std::optional<HeatDay> day; // the route's day, read with the sites
    };
    runAsync(
        this,
        [routeSite, routeDate, routeLog] {
            Opening opening;
            ScopedSites& scoped = opening.scoped;
            if (const std::optional<Profile> profile = AuthService::currentProfile())
                scoped.profileSite = profile->siteId;
            // A failed read leaves the list empty, and the editor then opens without a site.
            const auto readSites = [&] {
                try {
                    scoped.sites = SiteService::getScoped();
                } catch (...) {
                    qDebug().noquote() << QStringLiteral("체감온도 현장 조회 실패: ")
                                              + errorText(std::current_exception());
                }
            };
            // Without a site in the route the day cannot be read yet, as the site is chosen only
            // in the handler below; the editor reads it later if needed.
            if (!routeSite || routeSite->isEmpty()) {
                readSites();
                return opening;
            }
            // A day named by the route is read with the sites: one round trip.
            std::vector<std::function<void()>> reads{readSites};
            reads.push_back([&] {
                try {
                    opening.day =
                        HeatIndexEditor::readDay(*routeSite, routeDate.value_or(Clock::instance().today()), routeLog);
                } catch (...) {
                    // The editor reads it again and says why it cannot.
                }
            });
            runTogether(reads);
            return opening;
        },
        [this, spinner, routeSite, routeDate, isNew](Opening opening) {
            spinner->deleteLater();
            const ScopedSites& scoped = opening.scoped;
            // Answers only sites from the scoped list. A route naming any other site finds none,
            // and the editor opens with an empty Site.
            const auto find = [&](const std::optional<QString>& id) -> std::optional<Site> {
                for (const Site& s : scoped.sites)
                    if (id && s.id == *id)
                        return s;
                return std::nullopt;
            };
            std::optional<Site> chosen;
            // A new log takes the profile's site, else the first one: with sites A and B and
            // profile B it opens on B, without a profile site on A. A route with a date but no
            // site uses the profile's site and has no such fallback.
            if (isNew)
                chosen = find(scoped.profileSite) ? find(scoped.profileSite)
                         : scoped.sites.isEmpty() ? std::nullopt
                                                  : std::optional<Site>(scoped.sites.first());
            else
                chosen = find(routeSite ? routeSite : scoped.profileSite);
            const QDate date = routeDate.value_or(Clock::instance().today());
            // The day read ahead is used only when it belongs to the chosen site. If that read
            // failed, `!isNew` is true here and the editor reads the day itself.
            if (chosen && opening.day && routeSite && chosen->id == *routeSite)
                showEditor(*chosen, date, std::move(*opening.day));
            else
                showEditor(chosen.value_or(Site{}), date, !isNew);
        },
        [](std::exception_ptr) {});
}

void HeatIndexWriteScreen::showEditor(const Site& site, QDate date, std::variant<bool, HeatDay> day)
{
    // Copied before the old one goes: `site` may be the old one.
    site_ = std::make_shared<const Site>(site);
    // From here on only *site_ is used, since `site` may refer to the object just released.
    if (editor_) {
        // Not deleted at once, because a date pick arrives here from inside the old editor's own
        // pickDate(), which has yet to return.
        editor_->hide();
        editor_->deleteLater();
    }
    // Looks at editor_ when it is called, so it asks the editor shown at that moment.
    auto onClose = [this] {
        DesktopRouter* router = DesktopRouter::of(this);
        const bool saved = editor_ && editor_->wasSaved();
        if (router)
            router->go(saved ? QStringLiteral("/desktop/heatindex/list") : FormPageShell::formsAddress);
    };
    // Keeps the site and passes true, so the new editor reads the picked day.
    auto onDatePicked = [this](QDate picked) { showEditor(*site_, picked, true); };
    // The variant holds either a day already read or the flag telling the editor whether to read
    // one, and each picks its own constructor.
    if (HeatDay* opened = std::get_if<HeatDay>(&day))
        editor_ = new HeatIndexEditor(*site_, date, std::move(*opened), onClose, onDatePicked);
    else
        editor_ = new HeatIndexEditor(*site_, date, std::get<bool>(day), onClose, onDatePicked);
    layout_->addWidget(editor_, 1);
}

} // namespace veltaro

#include "moc_heat_index_write_screen.cpp"
