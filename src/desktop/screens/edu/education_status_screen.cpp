/*
 * Shows who received which statutory education in one month as a table, and turns the same rows
 * into a PDF. The constructor, the month arrows and showMonth lead to load(), whose background job
 * gathers its answer in a Loaded; loaded() then copies that into the members and picks the page to
 * show. The PDF actions work on copies of month_, rows_ and siteName_ as last loaded. The flags
 * loading_ and busy_, together with rows_, decide in refreshActions() which buttons respond, so a
 * change to one of them is followed by that call.
 */
#include "desktop/screens/edu/education_status_screen.h"

#include "desktop/desktop_router.h"
#include "desktop/widgets/kit/kit_icons.h"
#include "desktop/widgets/kit/sub_tab_bar.h"
#include "platform/async/async.h"
#include "platform/clock/clock.h"
#include "services/edu/edu_status_pdf.h"
#include "services/edu/education_log_service.h"
#include "services/sites/site_names.h"
#include "services/sites/site_service.h"
#include "services/sites/worker_profile_service.h"
#include "theme/app_colors.h"
#include "theme/theme_roles.h"
#include "widgets/busy_spinner.h"
#include "widgets/controls.h"
#include "widgets/elided_label.h"
#include "widgets/pdf_preview_dialog.h"
#include "widgets/svg_icon.h"
#include "widgets/toast.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace veltaro {

// Carries one job's answer back to loaded(). The parts are optional so that one failed read does
// not throw away what the other one found.
struct EducationStatusScreen::Loaded {
    std::optional<QHash<QString, QString>> siteNames; // none: the read failed, the old map stays
    std::optional<QList<EduStatusRow>> rows;          // none: the month could not be read
    // Filled together with rows; when it is none, the name already on screen stays.
    std::optional<QString> siteName;
};

namespace {
// These values are indexes into states_, so they must keep the order in which the constructor adds
// the pages.
enum Page { loadingPage, emptyPage, tablePage };

// Pinning to day 1 keeps month steps exact: addMonths(1) on 31 March would clip to 30 April, while
// 1 March gives 1 April.
QDate firstOfMonth(const QDate& day) { return QDate(day.year(), day.month(), 1); }

void goTo(QWidget* page, const QString& address)
{
    // Without a router around the page, the click does nothing.
    if (DesktopRouter* router = DesktopRouter::of(page))
        router->go(address);
}

QLabel* gridCell(const QString& text, const char* role, Qt::Alignment align)
{
    QLabel* label = styledLabel(text, role);
    // Callers pass the horizontal part only; the vertical centring is added here for each cell.
    label->setAlignment(align | Qt::AlignVCenter);
    label->setWordWrap(true);
    return label;
}

const char* standingKey(EduStatusRow::Standing standing)
{
    // The result becomes the "standing" property of the remaining-time cell. The met case leaves
    // the switch and shares the final return, so the function has a value on every path.
    switch (standing) {
    case EduStatusRow::Standing::noLegalTime: return "none";
    case EduStatusRow::Standing::owed: return "owed";
    case EduStatusRow::Standing::met: break;
    }
    return "met";
}

// The month's rows: the visible site's logs of that month and their attendees.
std::pair<QList<EduStatusRow>, QString> readMonth(const QDate& month, const QHash<QString, QString>& siteNames)
{
    // An exception from any read here leaves through load()'s second try block, so a month is
    // delivered whole or not at all.
    const QStringList siteIds = scopedSiteIds();
    const QList<EducationLog> logs = EduStatus::ofMonth(EducationLogService::list(siteIds, month), month);
    QHash<QString, QList<WorkerProfile>> attendees;
    // One attendee read per log of the month, keyed by log id, so a log without attendees still
    // has an entry.
    for (const EducationLog& log : logs)
        attendees.insert(log.id, WorkerProfileService::attendeesForLog(log.id));
    return {EduStatus::aggregate(attendees, logs, siteNames), EduStatus::siteNameOf(siteIds, logs, siteNames)};
}
} // namespace

EducationStatusScreen::EducationStatusScreen(QWidget* parent) : QWidget(parent)
{
    // Must be set before load(), which reads month_ for both the label and the query.
    month_ = firstOfMonth(Clock::instance().today());
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildAppBar());
    column->addWidget(new SubTabBar({QStringLiteral("목록"), QStringLiteral("근로자정보"), QStringLiteral("교육현황")},
                                    2, [this](int index) {
                                        // Index 2 is this page's own tab, so it needs no branch.
                                        if (index == 0)
                                            goTo(this, QStringLiteral("/desktop/edu"));
                                        else if (index == 1)
                                            goTo(this, QStringLiteral("/desktop/edu/workers"));
                                    }));

    auto* body = new QWidget;
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(20, 14, 20, 16);
    bodyColumn->setSpacing(12);
    bodyColumn->addWidget(buildMonthBar());
    states_ = new QStackedWidget;
    states_->addWidget(busyPage());
    empty_ = styledLabel({}, "eduStatusEmpty");
    empty_->setObjectName(QStringLiteral("eduStatusEmpty"));
    empty_->setAlignment(Qt::AlignCenter);
    states_->addWidget(empty_);
    auto* tablePane = new QWidget;
    auto* paneColumn = new QVBoxLayout(tablePane);
    paneColumn->setContentsMargins(0, 0, 0, 0);
    paneColumn->setSpacing(8);
    tableHost_ = new QFrame;
    tableHost_->setObjectName(QStringLiteral("eduStatusTable"));
    paneColumn->addWidget(tableHost_);
    QLabel* regular = styledLabel(EduStatus::regularNote, "eduStatusNote");
    regular->setObjectName(QStringLiteral("regularNote"));
    paneColumn->addWidget(regular);
    unknownNote_ = styledLabel(EduStatus::unknownTimeNote, "eduStatusNote");
    unknownNote_->setObjectName(QStringLiteral("unknownTimeNote"));
    unknownNote_->setWordWrap(true);
    paneColumn->addWidget(unknownNote_);
    paneColumn->addStretch();
    // Only the table and its notes scroll; the month bar sits outside this area and stays in view.
    states_->addWidget(plainScrollArea(tablePane));
    bodyColumn->addWidget(states_, 1);
    column->addWidget(body, 1);
    // Comes last because load() writes to the month label, the page stack and the buttons, which
    // must all exist by then.
    load();
}

QWidget* EducationStatusScreen::buildAppBar()
{
    auto* bar = new QWidget;
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 8, 16, 8);
    row->setSpacing(8);
    QToolButton* back = iconButton(kitIcon(KitIcon::chevronLeft, AppColors::text), QStringLiteral("뒤로"),
                                   [this] { goTo(this, QStringLiteral("/desktop/forms")); });
    back->setObjectName(QStringLiteral("backButton"));
    row->addWidget(back);
    row->addWidget(styledLabel(QStringLiteral("교육일지"), "eduStatusTitle"), 1);
    preview_ =
        new QPushButton(svgIcon(QStringLiteral("visibility"), AppColors::primary, 18), QStringLiteral("미리보기"));
    preview_->setObjectName(QStringLiteral("previewPdf"));
    preview_->setProperty("kind", QStringLiteral("outlined"));
    connect(preview_, &QPushButton::clicked, this, [this] { previewPdf(); });
    download_ = new QPushButton(kitIcon(KitIcon::download, Qt::white, 18), QStringLiteral("PDF 다운로드"));
    download_->setObjectName(QStringLiteral("downloadPdf"));
    download_->setProperty("kind", QStringLiteral("filled"));
    connect(download_, &QPushButton::clicked, this, [this] { downloadPdf(); });
    row->addWidget(preview_);
    row->addWidget(download_);
    return bar;
}

QWidget* EducationStatusScreen::buildMonthBar()
{
    auto* bar = new QWidget;
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto* box = new QFrame;
    box->setObjectName(QStringLiteral("eduStatusMonthBox"));
    auto* inner = new QHBoxLayout(box);
    inner->setContentsMargins(4, 2, 4, 2);
    previous_ = iconButton(kitIcon(KitIcon::chevronLeft, AppColors::text, 20), QStringLiteral("이전 달"),
                           [this] { previousMonth(); });
    previous_->setObjectName(QStringLiteral("previousMonth"));
    next_ = iconButton(kitIcon(KitIcon::chevronRight, AppColors::text, 20), QStringLiteral("다음 달"),
                       [this] { nextMonth(); });
    next_->setObjectName(QStringLiteral("nextMonth"));
    monthLabel_ = styledLabel({}, "eduStatusMonth");
    monthLabel_->setObjectName(QStringLiteral("monthLabel"));
    inner->addWidget(previous_);
    inner->addWidget(monthLabel_);
    inner->addWidget(next_);
    row->addWidget(box);
    siteLabel_ = styledLabel({}, "eduStatusSite");
    siteLabel_->setObjectName(QStringLiteral("siteName"));
    row->addWidget(siteLabel_);
    row->addStretch();
    return bar;
}

void EducationStatusScreen::showMonth(const QDate& month)
{
    // Any day of the wanted month will do: 17 May is stored as 1 May.
    month_ = firstOfMonth(month);
    load();
}

void EducationStatusScreen::previousMonth()
{
    // The step is ignored while a PDF job runs, but not while a month loads. Quick clicks can
    // therefore start several loads, and the serial in load() sorts out their answers.
    if (!busy_)
        showMonth(month_.addMonths(-1));
}

void EducationStatusScreen::nextMonth()
{
    if (!busy_)
        showMonth(month_.addMonths(1));
}

void EducationStatusScreen::load()
{
    // rows_ still holds the previous month until the answer arrives, so this flag is what keeps
    // the PDF buttons off meanwhile. It has to be set before refreshActions() below.
    loading_ = true;
    monthLabel_->setText(QStringLiteral("%1년 %2월").arg(month_.year()).arg(month_.month()));
    states_->setCurrentIndex(loadingPage);
    refreshActions();
    // Each load takes a new number. If the first load is 1 and a click starts 2, the answer to 1
    // no longer equals loadSerial_ and is ignored, whichever finishes first.
    const int serial = ++loadSerial_;
    runAsync(
        this,
        [month = month_, known = siteNames_] {
            Loaded result;
            // The two reads have separate try blocks, so failing to get fresh site names does not
            // stop the month from being read.
            try {
                result.siteNames = liveSiteNames();
            } catch (const std::exception&) {
            }
            try {
                // Falls back to the names captured at the start when the fresh ones could not be
                // read. The job uses these copies and does not touch the widget's members.
                auto [rows, siteName] = readMonth(month, result.siteNames.value_or(known));
                result.rows = std::move(rows);
                result.siteName = std::move(siteName);
            } catch (const std::exception&) {
            }
            return result;
        },
        [this, serial](Loaded result) {
            if (serial == loadSerial_) // an earlier month's answer is dropped
                loaded(result);
        },
        [](std::exception_ptr) {});
}

void EducationStatusScreen::loaded(const Loaded& result)
{
    if (result.siteNames)
        siteNames_ = *result.siteNames;
    rows_ = result.rows.value_or(QList<EduStatusRow>());
    if (result.siteName)
        siteName_ = *result.siteName;
    siteLabel_->setText(siteName_);
    // An empty name hides the label, so it takes no space in the month bar.
    siteLabel_->setVisible(!siteName_.isEmpty());
    // Cleared before refreshActions() below, which would otherwise leave the PDF buttons disabled.
    loading_ = false;
    if (rows_.isEmpty()) {
        empty_->setText(QStringLiteral("%1년 %2월 교육 실시 내역이 없습니다.").arg(month_.year()).arg(month_.month()));
        states_->setCurrentIndex(emptyPage);
    } else {
        // The table is filled before its page is raised, so the old month's rows are not shown in
        // between.
        rebuildTable();
        states_->setCurrentIndex(tablePage);
    }
    refreshActions();
    // Emitted last, when the rows, the visible page and the buttons already agree.
    emit loadFinished();
}

void EducationStatusScreen::setBusy(bool busy)
{
    busy_ = busy;
    refreshActions();
}

void EducationStatusScreen::refreshActions()
{
    // Output needs rows and no running job. The arrows depend on busy_ alone, since a newer load
    // may replace one that is under way.
    const bool output = !busy_ && !loading_ && !rows_.isEmpty();
    preview_->setEnabled(output);
    download_->setEnabled(output);
    previous_->setEnabled(!busy_);
    next_->setEnabled(!busy_);
}

void EducationStatusScreen::rebuildTable()
{
    // A widget keeps its first layout, so the old one must go before the new grid is created.
    // Deleting a layout does not delete the cells it arranged; they are children of tableHost_ and
    // are removed by the loop.
    delete tableHost_->layout();
    for (QWidget* child : tableHost_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        delete child;
    auto* grid = new QGridLayout(tableHost_);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    // Heads and widths come from the PDF code, so screen and PDF share their columns. Both lists
    // are read with the same index, so weights needs an entry for every head.
    const QStringList& heads = EduStatusPdf::headers();
    const QList<double>& weights = EduStatusPdf::columnWeights();
    for (int c = 0; c < heads.size(); ++c) {
        grid->addWidget(gridCell(heads.at(c), "eduStatusHead", Qt::AlignHCenter), 0, c);
        // Stretch factors are whole numbers, so a fraction is cut: 2.5 counts as 2.
        grid->setColumnStretch(c, int(weights.at(c)));
    }
    // Grid row 0 holds the heads, so rows_[0] goes to grid row 1.
    for (int r = 0; r < rows_.size(); ++r)
        addRow(grid, r + 1, rows_.at(r));
    // The note explains the unknown-time mark, so it shows only if at least one row carries it.
    unknownNote_->setVisible(
        std::any_of(rows_.begin(), rows_.end(), [](const EduStatusRow& s) { return s.timeUnknown; }));
}

void EducationStatusScreen::addRow(QGridLayout* grid, int row, const EduStatusRow& s)
{
    // The column numbers 0 to 7 used below are fixed here, while the heads come from
    // EduStatusPdf::headers(). A change of order there must be repeated here.
    const auto put = [&](int column, QLabel* label, const char* name) {
        label->setObjectName(QLatin1String(name));
        grid->addWidget(label, row, column);
    };
    put(0, gridCell(s.kindLabel, "eduStatusCell", Qt::AlignLeft), "kindCell");
    // The company goes on a second line under the name, and no blank line is left when there is
    // none.
    put(1,
        gridCell(s.company.isEmpty() ? s.name : s.name + QLatin1Char('\n') + s.company, "eduStatusCell", Qt::AlignLeft),
        "personCell");
    put(2, gridCell(s.dates, "eduStatusCell", Qt::AlignHCenter), "datesCell");
    put(3, gridCell(s.site, "eduStatusCell", Qt::AlignHCenter), "siteCell");
    // Long contents are held to two lines, with the full text in the tooltip. Empty contents show
    // "-" and get no tooltip.
    auto* contents = new ElidedLabel(s.contents.isEmpty() ? QStringLiteral("-") : s.contents);
    contents->setMaxLines(2);
    setRole(contents, "eduStatusCell");
    if (!s.contents.isEmpty())
        contents->setToolTip(s.contents);
    put(4, contents, "contentsCell");
    put(5, gridCell(s.legalLabel, "eduStatusCell", Qt::AlignHCenter), "legalCell");
    const QString completed = s.completedText() + (s.timeUnknown ? QStringLiteral("\n(시간 미상)") : QString());
    put(6, gridCell(completed, "eduStatusCell", Qt::AlignHCenter), "completedCell");
    QLabel* remaining = gridCell(s.remainingText(), "eduStatusRemaining", Qt::AlignHCenter);
    // Set before the label joins the table, because Qt does not restyle a widget by itself when a
    // property used in a style rule changes later.
    remaining->setProperty("standing", QLatin1String(standingKey(s.standing())));
    put(7, remaining, "remainingCell");
}

void EducationStatusScreen::previewPdf()
{
    // Repeats the button's condition because the method is public and can be called without a
    // click.
    if (busy_ || rows_.isEmpty())
        return;
    setBusy(true);
    // Month, rows and site name are captured by value, so the job keeps its own data whatever
    // happens to the members.
    runAsync(
        this, [month = month_, rows = rows_, site = siteName_] { return EduStatusPdf::buildBytes(month, rows, site); },
        [this](QByteArray bytes) {
            showPdfFilePreview(this, bytes, EduStatusPdf::fileName(month_), EduStatusPdf::title(month_));
            setBusy(false);
            emit outputFinished();
        },
        [this](std::exception_ptr error) {
            // Success and failure both have to clear busy_ and emit outputFinished(); otherwise
            // the arrows and PDF buttons would stay disabled.
            Toast::showFailure(this, QStringLiteral("미리보기"), error);
            setBusy(false);
            emit outputFinished();
        });
}

void EducationStatusScreen::downloadPdf()
{
    if (busy_ || rows_.isEmpty())
        return;
    setBusy(true);
    // Follows the same course as previewPdf(), but the job yields the path of the written file,
    // which the toast shows.
    runAsync(
        this, [month = month_, rows = rows_, site = siteName_] { return EduStatusPdf::saveToFile(month, rows, site); },
        [this](QString path) {
            Toast::show(this, QStringLiteral("저장됨: ") + path);
            setBusy(false);
            emit outputFinished();
        },
        [this](std::exception_ptr error) {
            Toast::showFailure(this, QStringLiteral("PDF 저장"), error);
            setBusy(false);
            emit outputFinished();
        });
}

} // namespace veltaro

#include "moc_education_status_screen.cpp"
