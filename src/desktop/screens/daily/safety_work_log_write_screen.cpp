/*
 * Edits a new or stored safety work log as a form and turns the widgets back into one JSON content
 * object on save. The constructor builds every widget first and then loads sites, log and approval
 * settings; fill() enters them in a fixed order, the log before the approval defaults and the
 * accident-free figures last. Site id, date, weather, notable record and both seals are held in
 * members beside the widgets, and content() reads from both places. The attendance panel and the
 * TBM import replace the rows of the same two grids, so the later one wins.
 */
#include "desktop/screens/daily/safety_work_log_write_screen.h"

#include "desktop/desktop_router.h"
#include "desktop/screens/daily/safety_work_log_address.h"
#include "desktop/widgets/daily/daily_form_parts.h"
#include "desktop/widgets/daily/edit_grid.h"
#include "desktop/widgets/sites/site_attendance_panel.h"
#include "models/daily/safety_work_log.h"
#include "models/sites/site.h"
#include "platform/async/async.h"
#include "platform/async/together.h"
#include "platform/clock/clock.h"
#include "platform/pdf/pdf_layout.h"
#include "services/daily/safety_work_log_service.h"
#include "services/home/accident_free.h"
#include "services/kit/ensure_id.h"
#include "services/sites/site_approval_settings_service.h"
#include "services/sites/site_service.h"
#include "services/tbm/tbm_attendance_service.h"
#include "theme/theme_roles.h"
#include "widgets/controls.h"
#include "widgets/date_picker.h"
#include "widgets/growing_text_edit.h"
#include "widgets/toast.h"

#include <QComboBox>
#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <tuple>

namespace veltaro {

namespace {
namespace C = WorkLogContent;
using DailyForm::bandButton;
using DailyForm::cellInput;
using DailyForm::gridFrame;
using DailyForm::section;
const QString kNoSite = QStringLiteral("현장을 먼저 선택하세요");
constexpr int kLogLabelWidth = 104;
constexpr int kCountWidth = 56;

QString trimmed(const QLineEdit* field) { return field->text().trimmed(); }

QLabel* logLabelCell(const QString& text, int width = kLogLabelWidth) { return DailyForm::labelCell(text, width); }

// The grid rows of a stored list of {nameKey, "count"} objects.
QList<EditGrid::Row> pairRows(const QJsonObject& content, const QString& key, const QString& nameKey)
{
    // Name first, count second: pairJson() reads the values back by these positions, so the order
    // must not change on one side alone.
    QList<EditGrid::Row> rows;
    for (const QJsonObject& entry : C::objects(content, key))
        rows << EditGrid::Row{{C::text(entry, nameKey), C::text(entry, QStringLiteral("count"))}, {}};
    return rows;
}

// Takes pairs already reduced to text, which lets the attendance panel and the TBM import share
// one way of filling the worker and equipment grids.
QList<EditGrid::Row> pairRows(const QList<QPair<QString, QString>>& pairs)
{
    QList<EditGrid::Row> rows;
    for (const auto& [name, count] : pairs)
        rows << EditGrid::Row{{name, count}, {}};
    return rows;
}

// Rows whose name or count is not blank, as {nameKey, "count"} with both trimmed.
QJsonArray pairJson(const EditGrid* grid, const QString& nameKey)
{
    QJsonArray out;
    for (const EditGrid::Row& row : grid->rows()) {
        // value() answers an empty string for a missing index, so a row with fewer than two values
        // reads as blank instead of failing.
        const QString name = row.values.value(0).trimmed();
        const QString count = row.values.value(1).trimmed();
        // One filled cell is enough: a row with no name but a count of "3" is stored, while a row
        // of spaces is dropped.
        if (!name.isEmpty() || !count.isEmpty())
            out.append(QJsonObject{{nameKey, name}, {QStringLiteral("count"), count}});
    }
    return out;
}

// The accident columns: name, affiliation, age, time, detail; the gender rides as the tag.
const QStringList kAccidentKeys{QStringLiteral("name"), QStringLiteral("affiliation"), QStringLiteral("age"),
                                QStringLiteral("time"), QStringLiteral("detail")};

// Shows a seal held as base64 image text. A missing or empty seal and one that cannot be decoded
// get different words, so the user can tell "none set" from "set but unreadable".
void showSeal(QLabel* cell, const std::optional<QString>& seal)
{
    cell->clear();
    if (!seal || seal->isEmpty()) {
        cell->setText(QStringLiteral("직인 없음"));
        return;
    }
    const QImage image = pdf::decodeBase64Image(*seal);
    if (image.isNull()) {
        cell->setText(QStringLiteral("직인 오류"));
        return;
    }
    // The width follows the image's proportions: a seal of 200 by 100 pixels is shown as 88 by 44.
    cell->setPixmap(QPixmap::fromImage(image.scaledToHeight(44, Qt::SmoothTransformation)));
}
} // namespace

// Whether an id was passed decides editing_, which picks the titles and toasts and tells fill()
// whether to set defaults and calculate the accident-free figures. The base gets an empty Site
// because the site is known only after loading; this class keeps it in siteId_.
SafetyWorkLogWriteScreen::SafetyWorkLogWriteScreen(std::optional<QString> id, QWidget* parent)
    : DocEditor(
        Site{}, id, [this] { goBack(); }, parent),
      editing_(id.has_value()), date_(Clock::instance().today())
{
    writesTo(SafetyWorkLog::table);
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QWidget* header = buildHeader(editing_ ? QStringLiteral("안전업무일지 수정") : QStringLiteral("안전업무일지 작성"),
                                  {}, [this] { saveLog(); });
    // The page itself has no margins, so the header keeps its buttons off the window's edges.
    header->layout()->setContentsMargins(8, 6, 16, 6);
    column->addWidget(header);
    backButton()->setToolTip(QStringLiteral("뒤로"));
    saveButton()->setText(editing_ ? QStringLiteral("수정 저장") : QStringLiteral("저장"));
    column->addWidget(plainScrollArea(buildForm()), 1);
    setContent(page);

    // The first callback captures only the id and collects its results in a WorkLogOpening.
    // Widgets and members are touched in the second one, through fill(), so loading code must not
    // reach into the form.
    loadOnOpen<WorkLogOpening>(
        [id] {
            WorkLogOpening opening;
            const auto readSites = [&] {
                // Caught inside the helper so that a failed site list does not also cost the log
                // that is being read beside it.
                try {
                    opening.sites = SiteService::getScoped();
                } catch (const std::exception&) {
                    // No site list: the form says "배정된 현장 없음" and a new log cannot be saved.
                }
            };
            if (id) {
                // The sites, and the log with its site's approval settings, at once.
                runTogether({readSites, [&] {
                                 // The two tasks write different members of opening, sites in one
                                 // and log and approval in the other, so they need no lock. Keep
                                 // it that way when adding a result. With no stored log both stay
                                 // empty, and fill() then leaves siteId_ untouched.
                                 if (auto stored = SafetyWorkLogService::getWithApproval(*id)) {
                                     opening.log = std::move(stored->first);
                                     opening.approval = std::move(stored->second);
                                 }
                             }});
                return opening;
            }
            readSites();
            std::optional<QString> siteId;
            // A new log belongs to the first site of the list; fill() makes the same choice for
            // siteId_, and the two must agree or the approval names would come from another site.
            if (!opening.sites.isEmpty())
                siteId = opening.sites.first().id;
            if (siteId && !siteId->isEmpty()) {
                // This has to wait for the site list, since the id comes from it; that is why a
                // new log loads step by step while a stored one loads in parallel.
                try {
                    opening.approval = SiteApprovalSettingsService::get(*siteId);
                } catch (const std::exception&) {
                    // Names and seals stay as they are.
                }
            }
            return opening;
        },
        [this](WorkLogOpening opening) { fill(opening); });
}

QWidget* SafetyWorkLogWriteScreen::buildForm()
{
    auto* form = new QWidget;
    form->setMaximumWidth(safetyWorkLogBodyWidth);
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(16, 16, 16, 24);
    column->setSpacing(14);

    column->addWidget(section(QStringLiteral("1. 기본 정보"), buildBasics()));

    // Column 0 is the name and column 1 the count in both grids, the order pairRows() writes and
    // pairJson() reads.
    workers_ = new EditGrid({{QStringLiteral("업체")}, {QStringLiteral("인원"), kCountWidth}}, {});
    equipment_ = new EditGrid({{QStringLiteral("장비명")}, {QStringLiteral("대수"), kCountWidth}}, {});
    auto* pairs = new QWidget;
    auto* side = new QHBoxLayout(pairs);
    side->setContentsMargins(0, 6, 0, 0);
    side->setSpacing(12);
    // The button's callback copies the grid pointer, so each "＋ 추가" adds to the grid above it and
    // not to the last one of the loop.
    for (EditGrid* grid : {workers_, equipment_}) {
        auto* holder = new QWidget;
        auto* stack = new QVBoxLayout(holder);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->addWidget(grid);
        stack->addWidget(bandButton(QStringLiteral("＋ 추가"), grid, [grid] { grid->addRow(); }), 0, Qt::AlignLeft);
        stack->addStretch(1);
        side->addWidget(holder, 1);
    }
    column->addWidget(section(QStringLiteral("2. 출역 현황 (업체별 인원 · 투입 장비)"), pairs,
                              {bandButton(QStringLiteral("우리현장 출역현황"), this, [this] { openAttendancePanel(); }),
                               bandButton(QStringLiteral("오늘 TBM에서 불러오기"), this, [this] { loadFromTbm(); })}));

    mustChecks_ = new EditGrid({{QStringLiteral("점검 항목")}, {QStringLiteral("결과"), 120}}, {.numbered = true});
    column->addWidget(section(QStringLiteral("3. 금일 필수 점검사항"), mustChecks_,
                              {bandButton(QStringLiteral("＋ 추가"), this, [this] { mustChecks_->addRow(); })}));
    risks_ = new EditGrid({{QStringLiteral("위험작업 내용")}}, {.numbered = true});
    column->addWidget(section(QStringLiteral("4. 위험작업 현황"), risks_,
                              {bandButton(QStringLiteral("＋ 추가"), this, [this] { risks_->addRow(); })}));
    checkActions_ = new GrowingTextEdit({}, 48, 4);
    column->addWidget(section(QStringLiteral("5. 점검 및 조치사항"), checkActions_));
    // The columns must follow kAccidentKeys and the indexes used in content(): 0 name, 1
    // affiliation, 2 age, 3 time, 4 detail. The first heading covers name and affiliation, which
    // is why the second is empty. Gender has no column and travels in the row's tag.
    accidents_ = new EditGrid({{QStringLiteral("성명 / 소속"), 0, 3, QStringLiteral("성명")},
                               {{}, 0, 3, QStringLiteral("소속")},
                               {QStringLiteral("연령"), 56},
                               {QStringLiteral("시간"), 80},
                               {QStringLiteral("내용"), 0, 8}},
                              {.keepOne = false});
    column->addWidget(section(QStringLiteral("6. 사고 · 재해 기록"), accidents_,
                              {bandButton(QStringLiteral("행 추가"), this, [this] { accidents_->addRow(); })}));
    column->addWidget(section(QStringLiteral("7. 특이사항  ·  8. 건의 / 의견"), buildNotes()));
    column->addWidget(section(QStringLiteral("결재"), buildApproval()));
    column->addStretch(1);

    // The form has a maximum width, so this wrapper takes up the full width of the scroll area and
    // leaves the surplus beside the form.
    auto* centre = new QWidget;
    auto* row = new QHBoxLayout(centre);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(form);
    return centre;
}

QWidget* SafetyWorkLogWriteScreen::buildBasics()
{
    QGridLayout* grid = nullptr;
    QFrame* table = gridFrame(&grid);
    siteLabel_ = styledLabel(QStringLiteral("배정된 현장 없음"), "dailyGridValue");
    dateButton_ = new QPushButton(date_.toString(QStringLiteral("yyyy-MM-dd")));
    setRole(dateButton_, "dailyGridButton");
    connect(dateButton_, &QPushButton::clicked, this, [this] { pickDate(); });
    weatherBox_ = new QComboBox;
    weatherBox_->addItems(C::weathers());
    weatherBox_->setPlaceholderText(QStringLiteral("날씨 선택"));
    setRole(weatherBox_, "dailyGridCell");
    // activated fires on a user's choice only, not on setCurrentIndex(). A stored weather that is
    // missing from the list therefore survives in weather_ and is saved back unless the user picks
    // another.
    connect(weatherBox_, &QComboBox::activated, this, [this](int index) { weather_ = C::weathers().value(index); });
    staff_ = cellInput();
    hours_ = cellInput();
    rate_ = cellInput();
    const QList<std::pair<QString, QWidget*>> cells{
        {QStringLiteral("현장명"), siteLabel_},      {QStringLiteral("작성일자"), dateButton_},
        {QStringLiteral("날씨"), weatherBox_},       {QStringLiteral("직원 수"), staff_},
        {QStringLiteral("무재해 달성시간"), hours_}, {QStringLiteral("무재해 달성율"), rate_}};
    // Two label and field pairs share a row: i = 3 goes to row 1, with its label in column 2 and
    // its field in column 3. The order of the cells list is thus the reading order on screen.
    for (int i = 0; i < cells.size(); ++i) {
        grid->addWidget(logLabelCell(cells[i].first), i / 2, (i % 2) * 2);
        grid->addWidget(cells[i].second, i / 2, (i % 2) * 2 + 1);
    }
    // Only the field columns stretch; the labels in columns 0 and 2 keep their width.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    showWeather();
    auto* host = new QWidget;
    auto* column = new QVBoxLayout(host);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(table);
    column->addWidget(styledLabel(
        QStringLiteral("※ 무재해 달성시간·달성율 = 현장 공사 시작일 + 1일 작업시간으로 자동계산 (수정 가능)"),
        "bodySmall"));
    return host;
}

QWidget* SafetyWorkLogWriteScreen::buildNotes()
{
    QGridLayout* grid = nullptr;
    QFrame* table = gridFrame(&grid);
    specialNotes_ = new GrowingTextEdit({}, 48, 2);
    opinions_ = new GrowingTextEdit({}, 48, 2);
    for (GrowingTextEdit* field : {specialNotes_, opinions_})
        setRole(field, "dailyGridText");
    grid->addWidget(logLabelCell(QStringLiteral("특이사항")), 0, 0);
    grid->addWidget(specialNotes_, 0, 1);
    grid->addWidget(logLabelCell(QStringLiteral("건의 / 의견")), 1, 0);
    grid->addWidget(opinions_, 1, 1);
    return table;
}

// Names can be typed, but seals are plain labels: they change only through a loaded log or the
// site's approval settings, by way of the two seal values and showSeals().
QWidget* SafetyWorkLogWriteScreen::buildApproval()
{
    QGridLayout* grid = nullptr;
    QFrame* table = gridFrame(&grid);
    safetyName_ = cellInput(QStringLiteral("성명"));
    managerName_ = cellInput(QStringLiteral("성명"));
    safetySeal_ = styledLabel({}, "dailySealCell");
    managerSeal_ = styledLabel({}, "dailySealCell");
    const QList<std::tuple<QString, QLineEdit*, QLabel*>> lines{
        {QStringLiteral("안전관리자"), safetyName_, safetySeal_},
        {QStringLiteral("현장대리인"), managerName_, managerSeal_}};
    for (int i = 0; i < lines.size(); ++i) {
        const auto& [role, name, seal] = lines[i];
        grid->addWidget(logLabelCell(role, 150), i, 0);
        name->setMinimumHeight(52);
        grid->addWidget(name, i, 1);
        seal->setAlignment(Qt::AlignCenter);
        seal->setFixedWidth(200);
        grid->addWidget(seal, i, 2);
    }
    showSeals();
    return table;
}

// Enters the loaded data. The log goes first because applyApproval() fills only what is still
// blank; run the other way round, the log would overwrite the defaults with its own empty fields.
void SafetyWorkLogWriteScreen::fill(const WorkLogOpening& opening)
{
    sites_ = opening.sites;
    siteLabel_->setText(sites_.isEmpty() ? QStringLiteral("배정된 현장 없음") : sites_.first().name);
    if (opening.log) {
        fillFromLog(*opening.log);
    } else {
        // In edit mode a log that was not found gets neither a site nor default checks, so the
        // form does not pass for a new log.
        if (!editing_) {
            siteId_ = sites_.isEmpty() ? std::nullopt : std::optional(sites_.first().id);
            // A new log starts with the two fixed check items, each already set to the "no issue"
            // result.
            mustChecks_->setRows(
                {{{C::fixedMustChecks()[0], C::noIssue}, {}}, {{C::fixedMustChecks()[1], C::noIssue}, {}}});
        }
        setDate(date_);
    }
    if (opening.approval)
        applyApproval(*opening.approval);
    // A stored log keeps the figures it was saved with, which may have been typed by hand. They
    // are recalculated only once the user picks a date. This comes last as it needs the site and
    // date set above.
    if (!editing_)
        recalcAccidentFree();
}

// Copies a stored log into widgets and members; content() is its counterpart, so a new content key
// needs a line in both or it is lost on the next save.
void SafetyWorkLogWriteScreen::fillFromLog(const SafetyWorkLog& log)
{
    const QJsonObject& c = log.content;
    siteId_ = log.siteId;
    setDate(log.logDate);
    const QJsonValue weather = c.value(C::weather);
    // Only an absent or null weather takes the default. A stored empty string stays empty, so a
    // log saved without weather does not gain one by being opened.
    weather_ = weather.isUndefined() || weather.isNull() ? C::defaultWeather : C::text(weather);
    showWeather();
    staff_->setText(C::text(c, C::staffCount));
    hours_->setText(C::text(c, C::accidentFreeHours));
    rate_->setText(C::text(c, C::accidentFreeRate));
    // The form has no field for this text. It is kept in a member so that saving writes it back
    // instead of erasing it.
    notableRecord_ = C::text(c, C::notableRecord);
    checkActions_->setText(C::text(c, C::checkActions));
    specialNotes_->setText(C::text(c, C::specialNotes));
    opinions_->setText(C::text(c, C::opinions));

    QList<EditGrid::Row> checks;
    for (const QJsonValue& element : C::list(c, C::mustChecks)) {
        if (element.isObject()) {
            const QJsonObject check = element.toObject();
            // As with the weather, a missing result becomes "no issue" while a stored empty result
            // is shown empty.
            const QJsonValue result = check.value(QStringLiteral("result"));
            checks << EditGrid::Row{{C::text(check, QStringLiteral("item")),
                                     result.isUndefined() || result.isNull() ? C::noIssue : C::text(result)},
                                    {}};
        } else {
            // Older entries are a single string instead of an object; they are split into item and
            // result here, and content() writes them back as objects.
            const MustCheck split = C::splitLegacyMustCheck(C::text(element));
            checks << EditGrid::Row{{split.item, split.result}, {}};
        }
    }
    mustChecks_->setRows(checks);
    QList<EditGrid::Row> risks;
    for (const QJsonValue& work : C::list(c, C::riskWorks))
        risks << EditGrid::Row{{C::text(work)}, {}};
    risks_->setRows(risks);
    workers_->setRows(pairRows(c, C::workers, QStringLiteral("job")));
    equipment_->setRows(pairRows(c, C::equipment, QStringLiteral("name")));
    QList<EditGrid::Row> accidents;
    for (const QJsonObject& accident : C::objects(c, C::accidents)) {
        QStringList values;
        // Walking the keys in column order puts each value in its cell, with an empty string for a
        // key the entry lacks.
        for (const QString& key : kAccidentKeys)
            values << C::text(accident, key);
        accidents << EditGrid::Row{values, C::text(accident, QStringLiteral("gender"))};
    }
    accidents_->setRows(accidents);
    safetyName_->setText(C::text(c, C::approvalSafetyName));
    managerName_->setText(C::text(c, C::approvalManagerName));
    // content() stores "no seal" as an empty string. Turning it back into nullopt here is what
    // lets applyApproval() offer the site's seal.
    const auto heldSeal = [&c](const QString& key) {
        const QString seal = C::text(c, key);
        return seal.isEmpty() ? std::nullopt : std::optional(seal);
    };
    safetySealValue_ = heldSeal(C::approvalSafetySeal);
    managerSealValue_ = heldSeal(C::approvalManagerSeal);
    showSeals();
}

// Fills gaps only: a name or seal that came with the log wins over the site's settings. Each of
// the four is judged alone, so a log with a name but no seal keeps the name and takes the site's
// seal.
void SafetyWorkLogWriteScreen::applyApproval(const SiteApprovalSettings& settings)
{
    if (safetyName_->text().trimmed().isEmpty())
        safetyName_->setText(settings.safetyName);
    if (managerName_->text().trimmed().isEmpty())
        managerName_->setText(settings.managerName);
    if (!safetySealValue_ && settings.safetySeal && !settings.safetySeal->isEmpty())
        safetySealValue_ = settings.safetySeal;
    if (!managerSealValue_ && settings.managerSeal && !settings.managerSeal->isEmpty())
        managerSealValue_ = settings.managerSeal;
    showSeals();
}

void SafetyWorkLogWriteScreen::showSeals()
{
    showSeal(safetySeal_, safetySealValue_);
    showSeal(managerSeal_, managerSealValue_);
}

// An unknown weather gives index -1, which clears the selection and brings up the placeholder;
// weather_ itself stays unchanged.
void SafetyWorkLogWriteScreen::showWeather() { weatherBox_->setCurrentIndex(int(C::weathers().indexOf(weather_))); }

// Looks up the chosen site among the loaded ones. The result is empty when no site is set, and
// also when the log's site is not in the list, so callers must cope with a known id but no Site.
std::optional<Site> SafetyWorkLogWriteScreen::formSite() const
{
    for (const Site& site : sites_)
        if (siteId_ && site.id == *siteId_)
            return site;
    return std::nullopt;
}

// Keeps date_ and the button's text in step, so change the date only through here. It does not
// touch the accident-free figures; callers that need them renewed call recalcAccidentFree()
// afterwards.
void SafetyWorkLogWriteScreen::setDate(const QDate& day)
{
    date_ = day;
    dateButton_->setText(day.toString(QStringLiteral("yyyy-MM-dd")));
}

// Overwrites both fields, typed values included, from the site's construction dates, its daily
// hours and date_. Without a site or a result it returns early and the present text stays.
void SafetyWorkLogWriteScreen::recalcAccidentFree()
{
    const std::optional<Site> site = formSite();
    if (!site)
        return;
    const std::optional<AccidentFreeResult> result =
        calcAccidentFree(site->constructionEnd, site->constructionStart, date_, site->workHoursPerDay());
    if (!result)
        return;
    hours_->setText(result->hoursText());
    rate_->setText(result->rateText());
}

void SafetyWorkLogWriteScreen::pickDate()
{
    // The qualifier is needed: inside the class the bare name finds this method, which hides the
    // free function. The picker is given 2020-01-01 and 2035-01-01 as its limits.
    const std::optional<QDate> picked = veltaro::pickDate(this, date_, QDate(2020, 1, 1), QDate(2035, 1, 1));
    if (!picked)
        return;
    setDate(*picked);
    recalcAccidentFree();
}

void SafetyWorkLogWriteScreen::openAttendancePanel()
{
    if (!siteId_ || siteId_->isEmpty()) {
        Toast::show(this, kNoSite);
        return;
    }
    // The id alone opens the panel; a site missing from the list merely leaves the name empty.
    const std::optional<Site> site = formSite();
    showSiteAttendancePanel(
        this, [this](const SiteAttendanceDefaults& d) { applyAttendance(d); }, *siteId_, site ? site->name : QString());
}

// Replaces the staff count and all rows of both grids, so entries typed before are not merged in.
void SafetyWorkLogWriteScreen::applyAttendance(const SiteAttendanceDefaults& defaults)
{
    staff_->setText(defaults.staffCount);
    const auto rows = [](const QList<AttItem>& items) {
        QList<QPair<QString, QString>> pairs;
        for (const AttItem& item : items)
            pairs << qMakePair(item.name, item.count);
        return pairRows(pairs);
    };
    workers_->setRows(rows(defaults.companies));
    equipment_->setRows(rows(defaults.equipment));
}

void SafetyWorkLogWriteScreen::loadFromTbm()
{
    if (!siteId_ || siteId_->isEmpty()) {
        Toast::show(this, kNoSite);
        return;
    }
    // Site and date are copied into the job, which therefore reads no members of the form while it
    // runs.
    runAsync(
        this, [site = *siteId_, day = date_] { return TbmAttendanceService::aggregate(site, day); },
        [this](const TbmAttendanceResult& result) {
            // Leaves before the grids are touched, so an import that finds nothing keeps the rows
            // already entered.
            if (result.logCount == 0) {
                Toast::show(this, QStringLiteral("해당 날짜 저장된 TBM이 없습니다"));
                return;
            }
            const auto rows = [](const QList<QPair<QString, int>>& counts) {
                QList<QPair<QString, QString>> pairs;
                for (const auto& [name, count] : counts)
                    pairs << qMakePair(name, QString::number(count));
                return pairRows(pairs);
            };
            workers_->setRows(rows(result.byCompany));
            equipment_->setRows(rows(result.byEquipment));
            Toast::show(this, QStringLiteral("TBM %1건에서 업체 %2곳·장비 %3대 불러옴")
                                  .arg(result.logCount)
                                  .arg(result.byCompany.size())
                                  .arg(result.byEquipment.size()));
        },
        [this](std::exception_ptr error) { Toast::showFailure(this, QStringLiteral("TBM 불러오기"), error); });
}

// Builds the content from the form's present state. Text is trimmed, while weather, gender and
// seals go in as held. Rows left blank are dropped, so the empty lines a grid shows do not reach
// the stored log.
QJsonObject SafetyWorkLogWriteScreen::content() const
{
    const std::optional<Site> site = formSite();
    QJsonArray checks;
    for (const EditGrid::Row& row : mustChecks_->rows()) {
        const QString item = row.values.value(0).trimmed();
        const QString result = row.values.value(1).trimmed();
        if (!item.isEmpty() || !result.isEmpty())
            checks.append(QJsonObject{{QStringLiteral("item"), item}, {QStringLiteral("result"), result}});
    }
    QJsonArray risks;
    for (const EditGrid::Row& row : risks_->rows())
        if (const QString work = row.values.value(0).trimmed(); !work.isEmpty())
            risks.append(work);
    QJsonArray accidents;
    for (const EditGrid::Row& row : accidents_->rows()) {
        const auto value = [&row](int i) { return row.values.value(i).trimmed(); };
        // Name, affiliation or detail must be filled for the row to count. A row holding just an
        // age of "40", a time or a gender is left out.
        if (value(0).isEmpty() && value(1).isEmpty() && value(4).isEmpty())
            continue;
        accidents.append(QJsonObject{{QStringLiteral("name"), value(0)},
                                     {QStringLiteral("gender"), row.tag},
                                     {QStringLiteral("age"), value(2)},
                                     {QStringLiteral("affiliation"), value(1)},
                                     {QStringLiteral("time"), value(3)},
                                     {QStringLiteral("detail"), value(4)}});
    }
    return {
        {C::siteName, site ? site->name : QString()},
        {C::weather, weather_},
        {C::staffCount, trimmed(staff_)},
        {C::accidentFreeHours, trimmed(hours_)},
        {C::accidentFreeRate, trimmed(rate_)},
        {C::notableRecord, notableRecord_.trimmed()},
        {C::mustChecks, checks},
        {C::riskWorks, risks},
        {C::checkActions, checkActions_->text().trimmed()},
        {C::specialNotes, specialNotes_->text().trimmed()},
        {C::opinions, opinions_->text().trimmed()},
        {C::workers, pairJson(workers_, QStringLiteral("job"))},
        {C::equipment, pairJson(equipment_, QStringLiteral("name"))},
        {C::accidents, accidents},
        {C::approvalSafetyName, trimmed(safetyName_)},
        {C::approvalSafetySeal, safetySealValue_.value_or(QString())},
        {C::approvalManagerName, trimmed(managerName_)},
        {C::approvalManagerSeal, managerSealValue_.value_or(QString())},
    };
}

void SafetyWorkLogWriteScreen::saveLog()
{
    // A log that could not be read is never overwritten, whatever else is missing.
    if (hasLoadFailed()) {
        Toast::show(this, refusedAfterFailedLoad);
        return;
    }
    // Without a site id the log would have no owner. This happens when no site could be listed for
    // a new log, or when the stored one carries none.
    if (!siteId_ || siteId_->isEmpty()) {
        Toast::show(this, QStringLiteral("현장이 지정되지 않았습니다. 관리자에게 문의하세요."));
        return;
    }
    const std::optional<Site> site = formSite();
    // The captures are evaluated right here, so the write uses the form as it was when save was
    // pressed, and later typing cannot change it halfway. The success callback reads editing_ only
    // to choose the toast.
    save(
        [content = content(), day = date_, siteId = *siteId_,
         siteName = site ? site->name : QString()](DocumentId& id) {
            SafetyWorkLogService::save([&id](const auto& create) { return id.ensure(create); }, content, day, siteId,
                                       siteName);
        },
        [this] { leaveSaying(editing_ ? QStringLiteral("수정되었습니다") : QStringLiteral("저장되었습니다")); });
}

// Returns to the previous route; when there is none to pop, for instance if the form was opened
// directly, it goes to the list instead.
void SafetyWorkLogWriteScreen::goBack()
{
    DesktopRouter* router = DesktopRouter::of(this);
    if (router && !router->pop())
        router->go(safetyWorkLogAddress);
}

} // namespace veltaro

#include "moc_safety_work_log_write_screen.cpp"
