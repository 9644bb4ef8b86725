/*
 * Shows one site's heat-index logs for a chosen month. load() reads the site's logs into logs_ and
 * summaries_, loadSelfCounts() reads the shown month's self-check counts, and both lead to
 * redraw(), which rebuilds the rows and the selection bar from those fields. A change of month,
 * search or tick works on the logs already in memory. Service calls run in runAsync()'s background
 * part, and its handlers touch the widgets. Preview, copy, download and delete hold the screen
 * behind a busy overlay; a successful copy and a finished delete load the list again.
 */
#include "desktop/screens/heat/heat_index_list_screen.h"

#include "desktop/desktop_router.h"
#include "desktop/form_page_shell.h"
#include "desktop/screens/heat/heat_level_style.h"
#include "desktop/screens/heat/heat_screen_kit.h"
#include "desktop/widgets/kit/doc_list_kit.h"
#include "desktop/widgets/kit/doc_output.h"
#include "desktop/widgets/kit/kit_icons.h"
#include "models/accounts/profile.h"
#include "models/sites/site.h"
#include "platform/async/async.h"
#include "platform/clock/clock.h"
#include "platform/system/system_services.h"
#include "services/accounts/auth_service.h"
#include "services/archive/doc_source_delete.h"
#include "services/archive/document_archive_service.h"
#include "services/heat/checklist_service.h"
#include "services/heat/heat_index_service.h"
#include "services/sites/site_service.h"
#include "theme/app_colors.h"
#include "theme/text_style.h"
#include "theme/theme_roles.h"
#include "widgets/busy_spinner.h"
#include "widgets/clickable_frame.h"
#include "widgets/confirm_dialog.h"
#include "widgets/controls.h"
#include "widgets/date_picker.h"
#include "widgets/pdf_preview_dialog.h"
#include "widgets/svg_icon.h"
#include "widgets/toast.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

#include <algorithm>

namespace veltaro {

namespace {

// Monday comes first to match QDate::dayOfWeek(), which counts from 1 for Monday. row() subtracts
// 1, so a Wednesday (3) takes index 2, "수".
const QStringList kWeekdays{QStringLiteral("월"), QStringLiteral("화"), QStringLiteral("수"), QStringLiteral("목"),
                            QStringLiteral("금"), QStringLiteral("토"), QStringLiteral("일")};

// Carries the logs and their summaries out of the background read as one value, so load() replaces
// both together.
struct Loaded {
    QList<HeatIndexLog> logs;
    QHash<QString, HeatIndexListScreen::Summary> summaries;
};

// An empty map stands for "no site" and for a failed count alike. The error goes only to the debug
// output, since the counts fill one column and the list is still usable with "-" in it.
QMap<QString, int> countsOrNone(const std::optional<QString>& siteId, int year, int month)
{
    if (!siteId)
        return {};
    try {
        return ChecklistService::countSelfByDateInMonth(*siteId, year, month);
    } catch (...) {
        qDebug().noquote() << QStringLiteral("체감온도 자가점검표 집계 실패: ") + errorText(std::current_exception());
        return {};
    }
}

// A width of 0 leaves the label free to stretch, as the measurer column needs; a positive width
// fixes it so that rows line up with the header.
QLabel* cellLabel(const QString& text, const char* role, int width,
                  Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
{
    QLabel* label = styledLabel(text, role);
    label->setAlignment(align);
    if (width > 0)
        label->setFixedWidth(width);
    return label;
}

// An absent address and an empty one both count as no PDF. Callers make this test before they
// dereference pdfUrl.
bool hasPdf(const HeatIndexLog& log) { return !log.pdfUrl.value_or(QString()).isEmpty(); }

// Also the key by which row() looks up selfCounts_, so the format has to agree with the keys
// countSelfByDateInMonth() returns.
QString dayText(const QDate& date) { return date.toString(heatDayFormat); }

// Gives an empty string when no site has the id.
QString heatSiteName(const QList<Site>& sites, const QString& id)
{
    for (const Site& site : sites)
        if (site.id == id)
            return site.name;
    return {};
}

} // namespace

// admin_ and the profile's site are settled first because filterBar() builds either the site box
// or the site chip from them. The body stays hidden behind the spinner until load() first
// finishes.
HeatIndexListScreen::HeatIndexListScreen(QWidget* parent) : QWidget(parent)
{
    const std::optional<Profile> profile = AuthService::currentProfile();
    admin_ = profile && profile->role == UserRole::admin;
    if (!admin_ && profile)
        siteId_ = profileSite_ = profile->siteId;

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addWidget(titleBar());
    spinner_ = new BusySpinner(AppColors::primary, 32);
    page->addWidget(spinner_, 1, Qt::AlignCenter);

    body_ = new QWidget;
    auto* column = new QVBoxLayout(body_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(filterBar());
    column->addWidget(DocListKit::divider());
    selectionHost_ = new QVBoxLayout;
    selectionHost_->setContentsMargins(0, 0, 0, 0);
    column->addLayout(selectionHost_);
    column->addWidget(columnHeader());
    rowsHost_ = new QWidget;
    rows_ = new QVBoxLayout(rowsHost_);
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(0);
    column->addWidget(plainScrollArea(rowsHost_), 1);
    body_->hide();
    page->addWidget(body_, 1);

    // Lies outside the layout so that it can cover the whole page; setBusy() and resizeEvent()
    // give it its size.
    overlay_ = new QWidget(this);
    overlay_->setObjectName(QStringLiteral("heatBusyOverlay"));
    auto* overlayLayout = new QVBoxLayout(overlay_);
    overlayLayout->addWidget(new BusySpinner(AppColors::primary, 32), 0, Qt::AlignCenter);
    overlay_->hide();

    runAsync(
        this,
        [] {
            // A failed site read becomes an empty list, so load() still runs and the spinner still
            // goes away.
            try {
                return SiteService::getScoped();
            } catch (...) {
                return QList<Site>();
            }
        },
        [this](const QList<Site>& sites) {
            sites_ = sites;
            if (admin_) {
                for (const Site& site : sites_)
                    siteBox_->addItem(site.name, site.id);
                // The first item added to an empty combo box becomes the current one. Going back
                // to -1 shows the placeholder until a site is picked.
                siteBox_->setCurrentIndex(-1);
            } else {
                // This general wording stays unless the profile's site is found and has a name.
                QString name = QStringLiteral("내 현장");
                for (const Site& site : sites_)
                    if (profileSite_ && site.id == *profileSite_ && !site.name.isEmpty())
                        name = site.name;
                siteChip_->setText(name);
            }
            // Waits for the sites to arrive. An administrator has picked none at this point, so
            // the first pass ends at once with the prompt to choose one.
            load();
        },
        [](std::exception_ptr) {});
}

// Defined here because the header only forward-declares Site, and destroying sites_ needs the
// complete type.
HeatIndexListScreen::~HeatIndexListScreen() = default;

QWidget* HeatIndexListScreen::titleBar()
{
    auto* bar = new QWidget;
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 10, 16, 10);
    // The router is looked up at the click, and without one the click does nothing.
    row->addWidget(iconButton(kitIcon(KitIcon::arrowLeft, AppColors::text, 20), QStringLiteral("양식 목록"), [this] {
        if (DesktopRouter* router = DesktopRouter::of(this))
            router->go(FormPageShell::formsAddress);
    }));
    QLabel* title = styledLabel(QStringLiteral("체감온도 측정일지"), "");
    setTextStyle(title, TextStyle::titleLarge);
    row->addWidget(title, 1);
    row->addWidget(DocListKit::newButton(QStringLiteral("새 작성"), [this] {
        if (DesktopRouter* router = DesktopRouter::of(this))
            router->go(QStringLiteral("/desktop/heatindex"));
    }));
    return bar;
}

QWidget* HeatIndexListScreen::filterBar()
{
    auto* bar = new QWidget;
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(8);
    const QDate today = Clock::instance().today();
    year_ = new QComboBox;
    // Five years are offered, and index 3 below is the current one: in 2024 the box holds 2021 to
    // 2025, with 2024 fourth. A different lower bound needs a different index.
    for (int y = today.year() - 3; y <= today.year() + 1; ++y)
        year_->addItem(QStringLiteral("%1년").arg(y), y);
    year_->setCurrentIndex(3);
    month_ = new QComboBox;
    for (int m = 1; m <= 12; ++m)
        month_->addItem(QStringLiteral("%1월").arg(m), m);
    month_->setCurrentIndex(today.month() - 1);
    // Connected after the starting indexes are set, because redraw() needs search_ and rows_,
    // which do not exist yet. The logs are not read again, as load() asks for them without a
    // month; only the counts depend on it.
    for (QComboBox* box : {year_, month_})
        connect(box, &QComboBox::currentIndexChanged, this, [this] {
            redraw();
            loadSelfCounts();
        });
    search_ = textField(QStringLiteral("측정인 검색"));
    search_->setFixedWidth(200);
    search_->addAction(kitIcon(KitIcon::search, AppColors::secondaryText, 16), QLineEdit::LeadingPosition);
    connect(search_, &QLineEdit::textChanged, this, [this] { redraw(); });
    row->addWidget(year_);
    row->addWidget(month_);
    row->addWidget(search_);
    row->addStretch(1);
    if (admin_) {
        siteBox_ = new QComboBox;
        siteBox_->setPlaceholderText(QStringLiteral("현장 선택"));
        siteBox_->setMinimumWidth(180);
        // activated fires on the user's choice only, so filling the box from code does not start a
        // load.
        connect(siteBox_, &QComboBox::activated, this, [this](int index) {
            siteId_ = siteBox_->itemData(index).toString();
            load();
        });
        row->addWidget(siteBox_);
    } else {
        siteChip_ = styledLabel(QStringLiteral("내 현장"), "heatSiteChip");
        row->addWidget(siteChip_);
    }
    return bar;
}

// The column widths and the spacing of 8 repeat those in row(); a change in one place has to be
// made in the other, or the headings drift off their columns.
QWidget* HeatIndexListScreen::columnHeader()
{
    auto* header = new QFrame;
    header->setObjectName(QStringLiteral("heatListHeader"));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(16, 6, 16, 6);
    row->setSpacing(8);
    const Qt::Alignment centre = Qt::AlignCenter;
    row->addSpacing(40); // the tick box and the gap after it
    row->addWidget(cellLabel(QStringLiteral("작성일"), "heatHeader", 130));
    row->addWidget(cellLabel(QStringLiteral("자가점검표"), "heatHeader", 90, centre));
    row->addWidget(cellLabel(QStringLiteral("측정인"), "heatHeader", 0), 1);
    row->addWidget(cellLabel(QStringLiteral("회차"), "heatHeader", 60, centre));
    row->addWidget(cellLabel(QStringLiteral("최고단계"), "heatHeader", 80, centre));
    // Stands for the action cell of row(), 120 wide, plus the gap of 8 before it.
    row->addSpacing(128);
    return header;
}

// An administrator gets the site picked in the box, anyone else the profile's site. An empty id
// counts as none, so callers have one case to test.
std::optional<QString> HeatIndexListScreen::effectiveSite() const
{
    const std::optional<QString> site = admin_ ? siteId_ : profileSite_;
    return site && !site->isEmpty() ? site : std::nullopt;
}

// Runs on opening, on a change of site and after a copy or delete. The ticks are dropped first
// because they are ids of logs about to be replaced.
void HeatIndexListScreen::load()
{
    selected_.clear();
    summaries_.clear();
    const std::optional<QString> site = effectiveSite();
    // Shared by the three ways this method can end. After the first load the spinner is already
    // hidden and the body shown, so it then amounts to a redraw.
    const auto finish = [this] {
        loading_ = false;
        spinner_->hide();
        body_->show();
        redraw();
    };
    // With no site there is nothing to read; redraw() shows the prompt to choose one.
    if (!site) {
        logs_.clear();
        finish();
        return;
    }
    runAsync(
        this,
        [site = *site] {
            Loaded loaded;
            // The summaries are keyed by log id, so row() finds a log's rounds and highest level
            // without a search.
            for (const HeatIndexLogSummary& row : HeatIndexService::listLogSummaries(site)) {
                loaded.logs << row.log;
                loaded.summaries.insert(row.log.id, {row.rounds, row.highestLevel});
            }
            return loaded;
        },
        [this, finish](const Loaded& loaded) {
            logs_ = loaded.logs;
            summaries_ = loaded.summaries;
            finish();
            loadSelfCounts();
        },
        [this, finish](std::exception_ptr error) {
            // Together with the summaries cleared at the start, this keeps another site's logs
            // from staying on screen after a failed read.
            logs_.clear();
            Toast::showFailure(this, QStringLiteral("불러오기"), error);
            finish();
            loadSelfCounts();
        });
}

void HeatIndexListScreen::loadSelfCounts()
{
    // Numbers the requests so that only the newest answer counts. If July is asked as 1 and August
    // as 2, a late July answer finds 1 against 2 and is dropped.
    const int asked = ++countsAsked_;
    // Site, year and month are read while the captures are made, so the background part touches no
    // widget.
    runAsync(
        this,
        [site = effectiveSite(), year = year_->currentData().toInt(), month = month_->currentData().toInt()] {
            return countsOrNone(site, year, month);
        },
        [this, asked](const QMap<QString, int>& counts) {
            if (asked != countsAsked_)
                return;
            selfCounts_ = counts;
            redraw();
        },
        [](std::exception_ptr) {});
}

QList<HeatIndexLog> HeatIndexListScreen::shownLogs() const
{
    const int year = year_->currentData().toInt();
    const int month = month_->currentData().toInt();
    const QString query = search_->text().trimmed();
    QList<HeatIndexLog> shown;
    for (const HeatIndexLog& log : logs_) {
        // Undated logs belong to no month and drop out here. The sort below, row() and
        // downloadSelected() depend on that when they dereference logDate.
        if (!log.logDate || log.logDate->year() != year || log.logDate->month() != month)
            continue;
        if (!query.isEmpty() && !log.measurer.value_or(QString()).contains(query, Qt::CaseSensitive))
            continue;
        shown.append(log);
    }
    // Stable, so logs of the same day keep the order the service gave them.
    std::stable_sort(shown.begin(), shown.end(),
                     [](const HeatIndexLog& a, const HeatIndexLog& b) { return *a.logDate > *b.logDate; });
    return shown;
}

void HeatIndexListScreen::redraw()
{
    // takeAt() hands over the layout item but not the widget's deletion, so each is disposed of
    // separately. The widget goes through deleteLater() because redraw() can run inside a click on
    // a tick box of that very row; hide() takes it off the screen meanwhile.
    while (QLayoutItem* item = rows_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    const QList<HeatIndexLog> shown = shownLogs();
    // Tested before the empty list, since without a site the list is empty too and would get the
    // wrong message.
    if (!effectiveSite())
        rows_->addWidget(DocListKit::empty(QStringLiteral("현장을 선택하세요")), 1);
    else if (shown.isEmpty())
        rows_->addWidget(DocListKit::empty(QStringLiteral("%1년 %2월 측정일지가 없습니다")
                                               .arg(year_->currentData().toInt())
                                               .arg(month_->currentData().toInt())),
                         1);
    else {
        for (const HeatIndexLog& log : shown)
            rows_->addWidget(row(log));
        // Keeps a short list at the top instead of spreading its rows over the height.
        rows_->addStretch(1);
    }

    // The bar is built anew on each redraw because its count, its tick and its download button
    // depend on the ticks and the shown rows. With nothing ticked there is no bar.
    if (selectionBar_) {
        selectionBar_->hide();
        selectionBar_->deleteLater();
        selectionBar_ = nullptr;
    }
    if (selected_.isEmpty())
        return;
    selectionBar_ = new QFrame;
    selectionBar_->setObjectName(QStringLiteral("heatSelectionBar"));
    auto* bar = new QHBoxLayout(selectionBar_);
    bar->setContentsMargins(16, 6, 16, 6);
    auto* all = new QCheckBox(QStringLiteral("전체 선택"));
    // all_of() is true for an empty list, so without the first test the box would be ticked while
    // no rows are shown.
    const bool allTicked = !shown.isEmpty() && std::all_of(shown.begin(), shown.end(), [this](const HeatIndexLog& l) {
        return selected_.contains(l.id);
    });
    all->setChecked(allTicked);
    connect(all, &QCheckBox::clicked, this, [this] { toggleAllShown(); });
    bar->addWidget(all);
    // Counts ticks outside the current filter as well: tick two logs in July, switch to August,
    // and it still says "2건 선택".
    bar->addWidget(styledLabel(QStringLiteral("%1건 선택").arg(selected_.size()), "heatListStrong"));
    bar->addStretch(1);
    auto* download =
        new QPushButton(kitIcon(KitIcon::download, AppColors::documentAccent, 16), QStringLiteral("PDF 다운로드"));
    download->setProperty("kind", QStringLiteral("outlined"));
    // Looks at the shown logs whether ticked or not; downloadSelected() checks the ticks and
    // answers with a message when nothing fits.
    download->setEnabled(std::any_of(shown.begin(), shown.end(), hasPdf));
    connect(download, &QPushButton::clicked, this, [this] { downloadSelected(); });
    auto* remove = new QPushButton(kitIcon(KitIcon::bin, AppColors::error, 16), QStringLiteral("삭제"));
    remove->setProperty("kind", QStringLiteral("danger"));
    connect(remove, &QPushButton::clicked, this, [this] { deleteSelected(); });
    bar->addWidget(download);
    bar->addWidget(remove);
    selectionHost_->addWidget(selectionBar_);
}

QWidget* HeatIndexListScreen::row(const HeatIndexLog& log)
{
    // The handlers keep their own copy of the log, because logs_ is replaced by each load while a
    // row may still be there.
    auto* frame = new ClickableFrame([this, log] { openLog(log); });
    frame->setObjectName(QStringLiteral("heatListRow"));
    auto* line = new QHBoxLayout(frame);
    line->setContentsMargins(16, 8, 16, 8);
    line->setSpacing(8);
    auto* tick = new QCheckBox;
    tick->setFixedWidth(32);
    tick->setChecked(selected_.contains(log.id));
    connect(tick, &QCheckBox::clicked, this, [this, id = log.id] { toggleSelected(id); });
    line->addWidget(tick);
    const QDate date = *log.logDate;
    line->addWidget(cellLabel(QStringLiteral("%1 (%2)").arg(dayText(date), kWeekdays.at(date.dayOfWeek() - 1)),
                              "heatListStrong", 130));
    // A day without an entry gives 0 and is shown as "-", the same as when the counts could not be
    // read.
    const int count = selfCounts_.value(dayText(date));
    line->addWidget(count > 0 ? cellLabel(QStringLiteral("%1건").arg(count), "heatListStrong", 90, Qt::AlignCenter)
                              : cellLabel(QStringLiteral("-"), "heatListMuted", 90, Qt::AlignCenter));
    const QString measurer = log.measurer.value_or(QString());
    line->addWidget(cellLabel(measurer.isEmpty() ? QStringLiteral("-") : measurer, "", 0), 1);
    // A log without a summary gets the defaults, 0 rounds and no level.
    const Summary summary = summaries_.value(log.id);
    line->addWidget(cellLabel(QStringLiteral("%1회").arg(summary.roundCount), "", 60, Qt::AlignCenter));
    // The fixed cell keeps the column 80 wide while the chip inside it stays at its own size,
    // centred.
    auto* levelCell = new QWidget;
    levelCell->setFixedWidth(80);
    auto* levelLine = new QHBoxLayout(levelCell);
    levelLine->setContentsMargins(0, 0, 0, 0);
    if (summary.maxLevel) {
        QLabel* chip = styledLabel(QString(), "heatLevelChip");
        setHeatLevel(chip, summary.maxLevel);
        levelLine->addWidget(chip, 0, Qt::AlignCenter);
    } else {
        levelLine->addWidget(cellLabel(QStringLiteral("-"), "heatListMuted", 0, Qt::AlignCenter));
    }
    line->addWidget(levelCell);
    auto* actions = new QWidget;
    actions->setFixedWidth(120);
    auto* actionLine = new QHBoxLayout(actions);
    actionLine->setContentsMargins(0, 0, 0, 0);
    actionLine->addStretch(1);
    actionLine->addWidget(iconButton(svgIcon(QStringLiteral("file_pdf"), AppColors::documentAccent, 18),
                                     QStringLiteral("미리보기(PDF)"), [this, log] { preview(log); }));
    actionLine->addWidget(iconButton(kitIcon(KitIcon::edit, AppColors::documentAccent, 18), QStringLiteral("수정"),
                                     [this, log] { openLog(log); }));
    actionLine->addWidget(iconButton(kitIcon(KitIcon::copy, AppColors::documentAccent, 18), QStringLiteral("복제"),
                                     [this, log] { duplicate(log); }));
    line->addWidget(actions);
    return frame;
}

void HeatIndexListScreen::toggleSelected(const QString& id)
{
    // remove() tells whether the id was there; if not, the log was unticked and is added.
    if (!selected_.remove(id))
        selected_.insert(id);
    redraw();
}

void HeatIndexListScreen::toggleAllShown()
{
    const QList<HeatIndexLog> shown = shownLogs();
    const bool all = !shown.isEmpty() && std::all_of(shown.begin(), shown.end(), [this](const HeatIndexLog& l) {
        return selected_.contains(l.id);
    });
    // Unticks the shown logs only when all of them are ticked. With 2 of 5 ticked, one click makes
    // it 5 and the next 0. Ticks on logs the filter hides are left as they are.
    for (const HeatIndexLog& log : shown) {
        if (all)
            selected_.remove(log.id);
        else
            selected_.insert(log.id);
    }
    redraw();
}

// The log's id travels with its site and day, so the write screen can check that the day it reads
// holds this log. A missing site or date is sent as an empty value.
void HeatIndexListScreen::openLog(const HeatIndexLog& log)
{
    if (DesktopRouter* router = DesktopRouter::of(this))
        router->go(QStringLiteral("/desktop/heatindex?site=%1&date=%2&log=%3")
                       .arg(log.siteId.value_or(QString()), log.logDate ? dayText(*log.logDate) : QString(), log.id));
}

// Disabling body_ also stops keyboard input to the filters and rows, which a covering widget alone
// would let through. Whoever sets it has to clear it on both success and failure, or the list
// stays locked.
void HeatIndexListScreen::setBusy(bool busy)
{
    busy_ = busy;
    overlay_->setGeometry(rect());
    overlay_->setVisible(busy);
    overlay_->raise();
    body_->setEnabled(!busy);
}

void HeatIndexListScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    overlay_->setGeometry(rect());
}

// Shows the file already stored and builds none; a log without one gets only the message.
void HeatIndexListScreen::preview(const HeatIndexLog& log)
{
    if (!hasPdf(log)) {
        Toast::show(this, QStringLiteral("저장된 PDF가 없습니다. 작성화면에서 저장하면 생성됩니다."));
        return;
    }
    setBusy(true);
    runAsync(
        this, [url = *log.pdfUrl] { return DocumentArchiveService::fetchStoredPdf(url); },
        [this](const QByteArray& bytes) {
            setBusy(false);
            showPdfFilePreview(this, bytes, QStringLiteral("체감온도측정일지.pdf"),
                               QStringLiteral("체감온도측정일지 미리보기"));
        },
        [this](std::exception_ptr error) {
            setBusy(false);
            Toast::showFailure(this, QStringLiteral("미리보기"), error);
        });
}

void HeatIndexListScreen::duplicate(const HeatIndexLog& log)
{
    // Past this test log.siteId is known to be set, which the capture below relies on.
    if (log.siteId.value_or(QString()).isEmpty()) {
        Toast::show(this, QStringLiteral("현장 정보가 없어 복제할 수 없습니다."));
        return;
    }
    // Cancelling the calendar returns before the screen is made busy.
    const std::optional<QDate> picked = pickDate(this, Clock::instance().today(), QDate(2020, 1, 1), QDate(2100, 1, 1));
    if (!picked)
        return;
    setBusy(true);
    const QString day = dayText(*picked);
    // The site's name is looked up before the background part starts, because sites_ belongs to
    // the widget.
    runAsync(
        this,
        [log, date = *picked, siteName = heatSiteName(sites_, *log.siteId)] {
            HeatIndexService::copyTo(log, date, siteName);
            return true;
        },
        [this, day](bool) {
            setBusy(false);
            Toast::show(this, QStringLiteral("복제 완료 (%1)").arg(day));
            // The copy appears only if its day falls in the shown month: a July log copied to 3
            // August is not seen while July is shown.
            load();
        },
        [this](std::exception_ptr error) {
            setBusy(false);
            // The type behind an exception_ptr can only be told by rethrowing it. A day that is
            // already taken brings its own message; other errors get the general failure toast.
            try {
                std::rethrow_exception(error);
            } catch (const HeatDayTakenError& taken) {
                Toast::show(this, QString::fromStdString(taken.what()));
            } catch (...) {
                Toast::showFailure(this, QStringLiteral("복제"), error);
            }
        });
}

void HeatIndexListScreen::downloadSelected()
{
    QList<HeatIndexLog> chosen;
    // Walks the shown logs and not selected_, so a ticked log that the month or search hides is
    // left out.
    for (const HeatIndexLog& log : shownLogs())
        if (selected_.contains(log.id) && hasPdf(log))
            chosen.append(log);
    if (chosen.isEmpty()) {
        Toast::show(this, QStringLiteral("다운로드할 항목을 선택하세요. (PDF 없는 항목은 제외됩니다)"));
        return;
    }
    QList<PdfDownload> files;
    for (const HeatIndexLog& log : chosen)
        files.append({*log.pdfUrl, dayText(*log.logDate) + QStringLiteral("_체감온도측정일지.pdf")});
    const bool started = DocOutput::downloadTicked(
        this, files, &DocumentArchiveService::fetchStoredPdf,
        [this](const QString&, const DownloadCount& count) {
            setBusy(false);
            Toast::show(this, count.text());
        },
        [this](std::exception_ptr) { setBusy(false); });
    // Set only when the download has started, since it is the two callbacks above that clear it.
    if (started)
        setBusy(true);
}

void HeatIndexListScreen::deleteSelected()
{
    if (selected_.isEmpty())
        return;
    // A copy taken before the question, so the logs deleted are the ones that were counted in it.
    const QStringList ids(selected_.begin(), selected_.end());
    if (!ConfirmDialog::ask(
            this, QStringLiteral("삭제"),
            QStringLiteral("선택한 %1건을 삭제할까요?\n측정 기록도 함께 삭제됩니다. 되돌릴 수 없습니다.")
                .arg(ids.size())))
        return;
    setBusy(true);
    runAsync(
        this,
        [ids] {
            std::pair<int, int> deletedFailed{0, 0};
            // The try sits inside the loop so that one failure does not stop the rest. Three ids
            // with one failure end as {2, 1}, shown as "2건 삭제됨 / 실패 1건".
            for (const QString& id : ids) {
                try {
                    DocSourceDelete::deleteDocument(HeatIndexService::docType, id);
                    ++deletedFailed.first;
                } catch (...) {
                    qDebug().noquote() << QStringLiteral("체감온도 측정일지 삭제 실패: ")
                                              + errorText(std::current_exception());
                    ++deletedFailed.second;
                }
            }
            return deletedFailed;
        },
        [this](const std::pair<int, int>& result) {
            setBusy(false);
            QString text = QStringLiteral("%1건 삭제됨").arg(result.first);
            if (result.second > 0)
                text += QStringLiteral(" / 실패 %1건").arg(result.second);
            Toast::show(this, text);
            // Also runs after failures; load() clears the ticks, so a log that could not be
            // deleted has to be ticked again.
            load();
        },
        [this](std::exception_ptr) { setBusy(false); });
}

} // namespace veltaro

#include "moc_heat_index_list_screen.cpp"
