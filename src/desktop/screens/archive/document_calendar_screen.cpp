/*
 * Shows one month of documents as a calendar grid beside a panel that lists a day's documents or
 * the search hits, with preview and download of their PDFs. load() fetches sites and documents
 * through runAsync, its result step fills sites_, docs_ and byDay_, and render() then rebuilds the
 * whole body from the fields. User actions change fields first, then call load() when the month or
 * site changes, or render() alone for a day, a query or a tick. The search field and the overlay
 * are made once and kept across rebuilds, so both must exist before the first render().
 */
#include "desktop/screens/archive/document_calendar_screen.h"

#include "desktop/screens/archive/stored_file_fetch.h"
#include "desktop/widgets/archive/progress_overlay.h"
#include "desktop/widgets/kit/doc_output.h"
#include "desktop/widgets/kit/kit_icons.h"
#include "models/accounts/profile.h"
#include "models/sites/site.h"
#include "platform/async/async.h"
#include "platform/clock/clock.h"
#include "platform/files/file_names.h"
#include "platform/system/system_services.h"
#include "services/accounts/auth_service.h"
#include "services/archive/calendar_service.h"
#include "services/sites/site_service.h"
#include "theme/app_colors.h"
#include "theme/theme_roles.h"
#include "widgets/busy_spinner.h"
#include "widgets/clickable_frame.h"
#include "widgets/controls.h"
#include "widgets/elided_label.h"
#include "widgets/pdf_preview_dialog.h"
#include "widgets/retire_widget.h"
#include "widgets/toast.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace veltaro {

namespace {

// Carries what load()'s fetching step found to its result step, so that the fetching step writes
// no member of the screen.
struct Month {
    QList<Site> sites;
    QList<CalendarDoc> docs;
};

// The style sheet's name for a document type's hue (CalendarDoc::color()).
QString docKind(const CalendarDoc& doc)
{
    if (doc.docType == QLatin1String("tbm"))
        return QStringLiteral("tbm");
    if (doc.docType == QLatin1String("ra_meeting"))
        return QStringLiteral("raMeeting");
    if (doc.docType == QLatin1String("safety_work"))
        return QStringLiteral("safetyWork");
    if (doc.docType == QLatin1String("heat_index"))
        return QStringLiteral("heatIndex");
    return QStringLiteral("other");
}

// Sunday and Saturday are told apart by colour.
QString dayKind(int weekday)
{
    // Counts from Sunday = 0, which is what dayOfWeek() % 7 gives, since Qt numbers Sunday 7.
    // Other weekdays get an empty kind.
    return weekday == 0 ? QStringLiteral("sunday") : weekday == 6 ? QStringLiteral("saturday") : QString();
}

QLabel* typedLabel(const QString& text, const char* role, const CalendarDoc& doc)
{
    QLabel* label = styledLabel(text, role);
    label->setProperty("docKind", docKind(doc));
    return label;
}

// Keeps ASCII letters, digits and "_", and the composed Hangul syllables U+AC00 to U+D7A3. The u <
// 128 test is needed because isLetterOrNumber() accepts letters of other scripts too. Spaces,
// dots, path separators and single jamo are dropped.
bool keptInName(QChar c)
{
    const char16_t u = c.unicode();
    return (u < 128 && (c.isLetterOrNumber() || c == QLatin1Char('_'))) || (u >= 0xAC00 && u <= 0xD7A3);
}

// Drops characters without putting anything in their place: "A-1 (3/5)" becomes "A135". Text with
// nothing to keep gives an empty string.
QString keptOnly(const QString& text)
{
    QString out;
    for (QChar c : text)
        if (keptInName(c))
            out += c;
    return out;
}

} // namespace

DocumentCalendarScreen::DocumentCalendarScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("page"));
    setAttribute(Qt::WA_StyledBackground);
    const QDate today = Clock::instance().today();
    // month_ is the first of a month wherever it is set. buildGrid() relies on this when it takes
    // the weekday of month_ as the offset of day 1.
    month_ = QDate(today.year(), today.month(), 1);
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(20, 16, 20, 16);
    column_->setSpacing(12);

    searchField_ = textField(QStringLiteral("문서 검색 (제목·양식명)"));
    searchField_->setObjectName(QStringLiteral("calendarSearch"));
    searchField_->addAction(kitIcon(KitIcon::search, AppColors::secondaryText, 18), QLineEdit::LeadingPosition);
    searchField_->setClearButtonEnabled(true);
    // textChanged also fires when code changes the text, so selectDay() and setQuery() block the
    // field's signals while they write to it.
    connect(searchField_, &QLineEdit::textChanged, this, &DocumentCalendarScreen::setQuery);

    overlay_ = new ProgressOverlay(this);
    if (isSiteManager()) {
        const std::optional<Profile> profile = AuthService::currentProfile();
        siteId_ = profile ? profile->siteId : std::nullopt;
    }
    render();
    load();
}

DocumentCalendarScreen::~DocumentCalendarScreen() = default;

// Counts the weeks the month touches: the empty cells before day 1 plus the days, with + 6 to
// round the division up. March 2025 starts on a Saturday, so (6 + 31 + 6) / 7 = 6 rows; a 28-day
// February that starts on a Sunday needs (0 + 28 + 6) / 7 = 4.
int DocumentCalendarScreen::gridRows(const QDate& month)
{
    const QDate first(month.year(), month.month(), 1);
    const int offset = first.dayOfWeek() % 7; // Sunday = 0
    return (offset + first.daysInMonth() + 6) / 7;
}

// Joins day, label and title, cleaning the last two but not the day key, whose hyphens stay. A
// label "TBM" and a title "1공구 작업" on 2025-03-05 give "2025-03-05_TBM_1공구작업.pdf". A title with
// nothing to keep leaves the "_" before ".pdf".
QString DocumentCalendarScreen::fileNameFor(const CalendarDoc& doc)
{
    return doc.dayKey() + QLatin1Char('_') + keptOnly(doc.docLabel) + QLatin1Char('_') + keptOnly(doc.title)
           + QStringLiteral(".pdf");
}

// The locale is fixed so that the weekday is Korean whatever the system's language: 2025-03-05
// gives "3월 5일 (수)".
QString DocumentCalendarScreen::dayHeading(const QDate& day)
{
    return QLocale(QLocale::Korean, QLocale::SouthKorea).toString(day, QStringLiteral("M월 d일 (ddd)"));
}

bool DocumentCalendarScreen::isSiteManager() const { return AuthService::hasRole(UserRole::siteManager); }

// ---- data ----

void DocumentCalendarScreen::load()
{
    // Set before render() so that the grid draws its spinner and an error from an earlier load is
    // hidden.
    loading_ = true;
    render();
    // Everything the fetching step needs is copied into locals here. It captures these by value
    // and so does not read members that the user may change meanwhile.
    const bool manager = isSiteManager();
    const std::optional<Profile> profile = AuthService::currentProfile();
    const bool admin = profile && profile->role == UserRole::admin;
    const std::optional<QString> ownSite = profile ? profile->siteId : std::nullopt;
    const QList<Site> known = sites_;
    const std::optional<QString> chosen = siteId_;
    const QDate month = month_;
    runAsync(
        this,
        [=] {
            Month result;
            // A site list that is already loaded is used again for later months; an empty one is
            // asked for anew.
            result.sites = known.isEmpty() ? SiteService::getScoped() : known;
            const auto list = [&](const std::optional<QString>& site) {
                return CalendarService::listMonth(month.year(), month.month(), site);
            };
            // The order of the cases decides whose documents are read. A site manager gets the
            // profile's own site whatever siteId_ holds, and nothing without one. For others a
            // chosen site comes first; with none chosen, an admin makes one call without a site.
            if (manager) {
                if (ownSite)
                    result.docs = list(ownSite);
            } else if (chosen) {
                result.docs = list(chosen);
            } else if (admin) {
                result.docs = list(std::nullopt);
            } else {
                // Anyone else gets one call per site in their list, so the documents come out site
                // after site in that order.
                for (const Site& site : std::as_const(result.sites))
                    result.docs += list(site.id);
            }
            return result;
        },
        [this](Month result) {
            sites_ = result.sites;
            docs_ = result.docs;
            // Cleared before the refill, or the days of the month shown before would stay in the
            // index. Inside a day the documents keep their order in docs_.
            byDay_.clear();
            for (const CalendarDoc& doc : std::as_const(docs_))
                byDay_[doc.dayKey()] << doc;
            error_.clear();
            loading_ = false;
            render();
            emit loaded();
        },
        [this](std::exception_ptr error) {
            // The sites and documents of the last good load stay in place. render() shows the
            // error instead of the panes but keeps the header, so changing the month or site loads
            // again. loaded() is emitted on failure as well.
            error_ = errorText(error);
            loading_ = false;
            render();
            emit loaded();
        });
}

QList<CalendarDoc> DocumentCalendarScreen::panelDocs() const
{
    // A query wins over a selected day and searches the whole loaded month, not just that day.
    // Label and title are joined with a space, so a query can run from the end of one into the
    // start of the other.
    if (!query_.isEmpty()) {
        const QString needle = query_.toLower();
        QList<CalendarDoc> found;
        for (const CalendarDoc& doc : docs_)
            if ((doc.docLabel + QLatin1Char(' ') + doc.title).toLower().contains(needle))
                found << doc;
        // Day keys are year, month, day with leading zeros, so comparing them as text orders them
        // by date. The stable sort keeps documents of one day in their loaded order.
        std::stable_sort(found.begin(), found.end(),
                         [](const CalendarDoc& a, const CalendarDoc& b) { return a.dayKey() > b.dayKey(); });
        return found;
    }
    // The format must match CalendarDoc::dayKey(), which fills byDay_. A day without documents
    // gives an empty list.
    if (selectedDay_)
        return byDay_.value(selectedDay_->toString(QStringLiteral("yyyy-MM-dd")));
    return {};
}

// The selected day and the ticks belong to the month being left, so both are dropped. The query
// stays and is applied to the new month's documents once they arrive.
void DocumentCalendarScreen::showMonth(const QDate& firstDay)
{
    month_ = QDate(firstDay.year(), firstDay.month(), 1);
    selectedDay_.reset();
    selected_.clear();
    load();
}

// Stepping from the first of a month cannot hit a missing day: 2025-01-01 goes back to 2024-12-01.
void DocumentCalendarScreen::previousMonth() { showMonth(month_.addMonths(-1)); }
void DocumentCalendarScreen::nextMonth() { showMonth(month_.addMonths(1)); }

// Loads even when today's month is already on screen, so it also fetches that month afresh.
void DocumentCalendarScreen::goToday()
{
    const QDate today = Clock::instance().today();
    month_ = QDate(today.year(), today.month(), 1);
    selectedDay_ = today;
    load();
}

// The query is emptied because panelDocs() puts it before the day; otherwise the click would leave
// the search hits in the panel.
void DocumentCalendarScreen::selectDay(const QDate& day)
{
    selectedDay_ = day;
    selected_.clear();
    query_.clear();
    // Without the block, clearing a filled field would call setQuery() and render once more.
    const QSignalBlocker quiet(searchField_);
    searchField_->clear();
    render();
}

// Called for typing and open to other callers. Only query_ is trimmed: the field keeps a trailing
// space, so the user can go on to a second word.
void DocumentCalendarScreen::setQuery(const QString& query)
{
    query_ = query.trimmed();
    selected_.clear();
    // While typing, the texts are equal and the field is left alone, which keeps the cursor in
    // place. For another caller the text is written with signals blocked, so this method does not
    // call itself again.
    if (searchField_->text() != query) {
        const QSignalBlocker quiet(searchField_);
        searchField_->setText(query);
    }
    render();
}

// No value stands for all sites the user may see. The selected day and the query are kept and
// apply to the new site's documents.
void DocumentCalendarScreen::setSiteId(const std::optional<QString>& siteId)
{
    siteId_ = siteId;
    selected_.clear();
    load();
}

void DocumentCalendarScreen::toggle(const CalendarDoc& doc)
{
    if (!doc.hasPdf())
        return;
    // remove() answers whether the key was there, so a ticked key is removed and an unticked one
    // is inserted.
    if (!selected_.remove(doc.key()))
        selected_.insert(doc.key());
    render();
}

// Unticks the panel's documents when all of them are ticked, and otherwise ticks the rest: with 2
// of 3 ticked the first call gives 3, the next 0. Documents without a PDF are passed over, as in
// toggle().
void DocumentCalendarScreen::toggleAllInPanel()
{
    QStringList keys;
    for (const CalendarDoc& doc : panelDocs())
        if (doc.hasPdf())
            keys << doc.key();
    // Settled before the loop, since the loop changes selected_ and the answer with it.
    const bool all = std::all_of(keys.begin(), keys.end(), [this](const QString& k) { return selected_.contains(k); });
    // The casts to void give both branches one type; remove() returns a bool and insert() an
    // iterator.
    for (const QString& key : keys)
        all ? void(selected_.remove(key)) : void(selected_.insert(key));
    render();
}

void DocumentCalendarScreen::setBusy(bool busy)
{
    busy_ = busy;
    // Resets the overlay each time, so progress from an earlier action does not show again.
    overlay_->setProgress(0, 0, {});
    overlay_->setVisible(busy);
}

void DocumentCalendarScreen::preview(const CalendarDoc& doc)
{
    // Tiles without a PDF do not call this, so the message is for other callers. The check must
    // also come before *doc.pdfUrl is read below.
    if (!doc.hasPdf()) {
        Toast::show(this, QStringLiteral("이 서류는 저장된 PDF가 없습니다."));
        return;
    }
    setBusy(true);
    runAsync(
        this, [url = *doc.pdfUrl] { return fetchStoredPdfFile(url); },
        [this, doc](QByteArray bytes) {
            // The screen can be destroyed while the preview is open. The pointer is then null, and
            // the early return keeps setBusy() and the signal from touching a dead object.
            QPointer<DocumentCalendarScreen> alive(this);
            showPdfFilePreview(this, bytes, doc.docLabel + QStringLiteral(".pdf"),
                               doc.docLabel + QStringLiteral(" 미리보기"));
            if (!alive)
                return;
            setBusy(false);
            emit actionFinished();
        },
        [this](std::exception_ptr error) {
            setBusy(false);
            Toast::showFailure(this, QStringLiteral("미리보기"), error);
            emit actionFinished();
        });
}

// Takes the ticked documents among those the panel lists, in the panel's order. Their PDF is
// checked again here because the URL is dereferenced below.
void DocumentCalendarScreen::downloadSelected()
{
    QList<CalendarDoc> targets;
    for (const CalendarDoc& doc : panelDocs())
        if (doc.hasPdf() && selected_.contains(doc.key()))
            targets << doc;
    if (targets.isEmpty()) {
        Toast::show(this, QStringLiteral("다운로드할 문서를 선택하세요. (PDF 없는 문서는 제외됩니다)"));
        return;
    }
    QList<PdfDownload> files;
    for (const CalendarDoc& doc : targets)
        files.append({*doc.pdfUrl, fileNameFor(doc)});
    const bool started = DocOutput::downloadTicked(
        this, files, fetchStoredPdfFile,
        [this](const QString& folder, const DownloadCount& result) {
            setBusy(false);
            Toast::show(this, result.text() + QStringLiteral("\n저장 위치: ") + folder);
            emit actionFinished();
        },
        [this](std::exception_ptr error) {
            setBusy(false);
            Toast::showFailure(this, QStringLiteral("다운로드"), error);
            emit actionFinished();
        });
    // The overlay goes up only if the download began; both callbacks take it down again.
    if (started)
        setBusy(true);
}

// ---- drawing ----

void DocumentCalendarScreen::render()
{
    // The field outlives the panel it sits in, so typing keeps its text and focus.
    const bool typing = searchField_->hasFocus();
    // Focus is read above because hiding the field drops it. The field moves to the screen before
    // the old body is retired, since Qt destroys children with their parent. buildPanel() takes it
    // back; when the error is shown no panel is built, and it stays hidden.
    searchField_->hide();
    searchField_->setParent(this);
    if (body_) {
        column_->removeWidget(body_);
        // The click being handled may come from a widget inside this body, such as a day cell that
        // called selectDay(), so the body is handed to retireWidget() instead of being deleted on
        // the spot.
        retireWidget(body_);
    }
    body_ = new QWidget;
    auto* column = new QVBoxLayout(body_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(buildHeader());
    // error_ is cleared only by a load that succeeds, so loading_ is what hides the old message
    // during a retry.
    if (!error_.isEmpty() && !loading_) {
        auto* failed = styledLabel(QStringLiteral("불러오기 실패: ") + error_, "archiveError");
        failed->setObjectName(QStringLiteral("calendarError"));
        failed->setAlignment(Qt::AlignCenter);
        failed->setWordWrap(true);
        column->addWidget(failed, 1);
    } else {
        auto* panes = new QHBoxLayout;
        panes->setSpacing(16);
        panes->addWidget(buildGrid(), 1);
        panes->addWidget(buildPanel());
        column->addLayout(panes, 1);
    }
    column_->addWidget(body_);
    body_->show(); // at once, not on the layout's next pass: the old body is already gone
    // The new body was added after the overlay and would otherwise be stacked above it.
    overlay_->raise();
    if (typing)
        searchField_->setFocus();
}

QWidget* DocumentCalendarScreen::buildHeader()
{
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(styledLabel(QStringLiteral("서류 조회"), "calendarTitle"));
    row->addSpacing(16);
    QToolButton* back = iconButton(
        kitIcon(KitIcon::chevronLeft, AppColors::text, 22), QStringLiteral("이전 달"), [this] { previousMonth(); }, 22);
    back->setObjectName(QStringLiteral("previousMonth"));
    row->addWidget(back);
    auto* title = styledLabel(month_.toString(QStringLiteral("yyyy년 M월")), "calendarMonth");
    title->setObjectName(QStringLiteral("monthTitle"));
    row->addWidget(title);
    QToolButton* forward = iconButton(
        kitIcon(KitIcon::chevronRight, AppColors::text, 22), QStringLiteral("다음 달"), [this] { nextMonth(); }, 22);
    forward->setObjectName(QStringLiteral("nextMonth"));
    row->addWidget(forward);
    auto* today = new QPushButton(QStringLiteral("오늘"));
    today->setObjectName(QStringLiteral("todayButton"));
    today->setProperty("kind", QStringLiteral("outlined"));
    connect(today, &QPushButton::clicked, this, &DocumentCalendarScreen::goToday);
    row->addWidget(today);
    row->addStretch(1);
    if (isSiteManager()) {
        const std::optional<Profile> profile = AuthService::currentProfile();
        // Shown until the sites are loaded, or when the profile's site is not among them.
        QString name = QStringLiteral("내 현장");
        for (const Site& site : std::as_const(sites_))
            if (profile && profile->siteId == site.id)
                name = site.name;
        auto* badge = styledLabel(name, "calendarSiteBadge");
        badge->setObjectName(QStringLiteral("siteBadge"));
        row->addWidget(badge);
    } else {
        auto* selector = new QComboBox;
        selector->setObjectName(QStringLiteral("siteSelector"));
        selector->setMinimumWidth(180);
        // This entry has no item data, so its id reads as an empty string, which the handler below
        // turns into no site.
        selector->addItem(QStringLiteral("전체 현장"));
        for (const Site& site : std::as_const(sites_))
            selector->addItem(site.name, site.id);
        // findData() gives -1 for a site that is not listed, for example before the sites arrive;
        // the max() then falls back to the first entry.
        const int current = siteId_ ? selector->findData(*siteId_) : 0;
        selector->setCurrentIndex(std::max(current, 0));
        // activated fires for the user's choice but not for setCurrentIndex(), so rebuilding the
        // header does not start another load.
        connect(selector, &QComboBox::activated, this, [this, selector](int index) {
            const QString id = selector->itemData(index).toString();
            setSiteId(id.isEmpty() ? std::nullopt : std::optional(id));
        });
        row->addWidget(selector);
    }
    return header;
}

QWidget* DocumentCalendarScreen::buildGrid()
{
    auto* grid = new QFrame;
    grid->setObjectName(QStringLiteral("monthGrid"));
    if (loading_) {
        auto* centre = new QVBoxLayout(grid);
        centre->addWidget(new BusySpinner(AppColors::primary, 32, 3), 0, Qt::AlignCenter);
        return grid;
    }
    auto* cells = new QGridLayout(grid);
    cells->setContentsMargins(8, 8, 8, 8);
    cells->setSpacing(4);
    const QStringList letters{"일", "월", "화", "수", "목", "금", "토"};
    for (int c = 0; c < 7; ++c) {
        auto* letter = styledLabel(letters.at(c), "calendarWeekday");
        letter->setProperty("dayKind", dayKind(c));
        letter->setAlignment(Qt::AlignCenter);
        cells->addWidget(letter, 0, c);
    }
    // Must agree with the offset in gridRows(), or the last days could fall outside the rows.
    const int offset = month_.dayOfWeek() % 7;
    const int rows = gridRows(month_);
    for (int r = 0; r < rows; ++r) {
        // Row 0 holds the weekday letters, so weeks start at row 1. Equal stretch gives the weeks
        // the same share of the spare height.
        cells->setRowStretch(r + 1, 1);
        for (int c = 0; c < 7; ++c) {
            // In March 2025 the offset is 6: row 0, column 6 gives 0 + 6 - 6 + 1 = 1, and row 5,
            // column 1 gives 35 + 1 - 6 + 1 = 31. Results below 1 or past the month's end leave
            // the cell empty.
            const int day = r * 7 + c - offset + 1;
            if (day >= 1 && day <= month_.daysInMonth())
                cells->addWidget(buildDayCell(QDate(month_.year(), month_.month(), day)), r + 1, c);
        }
    }
    for (int c = 0; c < 7; ++c)
        cells->setColumnStretch(c, 1);
    return grid;
}

QWidget* DocumentCalendarScreen::buildDayCell(const QDate& day)
{
    const QList<CalendarDoc> docs = byDay_.value(day.toString(QStringLiteral("yyyy-MM-dd")));
    // With no day selected the optional is empty and compares unequal to any date.
    const bool selected = selectedDay_ == day;
    auto* cell = new ClickableFrame([this, day] { selectDay(day); });
    cell->setObjectName(QStringLiteral("dayCell"));
    cell->setProperty("day", day);
    cell->setMinimumSize(60, 72);
    cell->setProperty("selected", selected);
    auto* column = new QVBoxLayout(cell);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(2);
    auto* top = new QHBoxLayout;
    top->setSpacing(4);
    const bool today = day == Clock::instance().today();
    const int weekday = day.dayOfWeek() % 7;
    auto* number = styledLabel(QString::number(day.day()), today ? "calendarToday" : "calendarDayNumber");
    number->setProperty("dayKind", dayKind(weekday));
    number->setObjectName(today ? QStringLiteral("todayNumber") : QStringLiteral("dayNumber"));
    number->setFixedSize(22, 22);
    number->setAlignment(Qt::AlignCenter);
    top->addWidget(number);
    if (!docs.isEmpty())
        top->addWidget(styledLabel(QString::number(docs.size()), "calendarNote"));
    top->addStretch(1);
    column->addLayout(top);
    // The type is spelled out because size() is a qsizetype and 2 an int, which std::min cannot
    // deduce together. With 5 documents the cell shows 2 chips and "외 3건" below.
    for (int i = 0; i < std::min<qsizetype>(2, docs.size()); ++i) {
        auto* chip = new ElidedLabel(docs.at(i).docLabel);
        chip->setObjectName(QStringLiteral("docChip"));
        setRole(chip, "calendarDocChip");
        chip->setProperty("docKind", docKind(docs.at(i)));
        column->addWidget(chip);
    }
    if (docs.size() > 2) {
        auto* more = styledLabel(QStringLiteral("외 %1건").arg(docs.size() - 2), "calendarNote");
        more->setObjectName(QStringLiteral("moreDocs"));
        column->addWidget(more);
    }
    column->addStretch(1);
    return cell;
}

QWidget* DocumentCalendarScreen::buildPanel()
{
    auto* panel = new QFrame;
    panel->setObjectName(QStringLiteral("dayPanel"));
    panel->setFixedWidth(340);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);
    column->addWidget(searchField_);
    // render() hid the field explicitly, and such a child stays hidden when its parent is shown.
    searchField_->show();

    const QList<CalendarDoc> docs = panelDocs();
    const bool searching = !query_.isEmpty();
    // Follows the same precedence as panelDocs(), query before day, so the heading matches the
    // list under it.
    QString heading = searching      ? QStringLiteral("'%1' 검색").arg(query_)
                      : selectedDay_ ? dayHeading(*selectedDay_)
                                     : QStringLiteral("날짜 선택 또는 검색");
    auto* title = styledLabel(heading + QStringLiteral("  %1건").arg(docs.size()), "calendarPanelTitle");
    title->setObjectName(QStringLiteral("panelHeading"));
    column->addWidget(title);

    QStringList withPdf;
    for (const CalendarDoc& doc : docs)
        if (doc.hasPdf())
            withPdf << doc.key();
    if (!withPdf.isEmpty()) {
        auto* all = new ClickableFrame([this] { toggleAllInPanel(); });
        all->setObjectName(QStringLiteral("selectAllRow"));
        auto* row = new QHBoxLayout(all);
        row->setContentsMargins(0, 0, 0, 0);
        auto* box = new QCheckBox;
        box->setObjectName(QStringLiteral("selectAll"));
        // The list is not empty here, so all_of() cannot answer true for want of documents.
        box->setChecked(
            std::all_of(withPdf.begin(), withPdf.end(), [this](const QString& k) { return selected_.contains(k); }));
        // The box and its row share one action. The box's own flip does not matter, because
        // render() draws a new one from selected_.
        connect(box, &QCheckBox::clicked, this, [this] { toggleAllInPanel(); });
        row->addWidget(box);
        row->addWidget(new QLabel(QStringLiteral("전체 선택")), 1);
        row->addWidget(styledLabel(QStringLiteral("%1건 선택").arg(selected_.size()), "archiveMuted"));
        column->addWidget(all);
    }

    auto* list = new QWidget;
    auto* tiles = new QVBoxLayout(list);
    tiles->setContentsMargins(0, 0, 0, 0);
    tiles->setSpacing(6);
    if (docs.isEmpty()) {
        auto* empty =
            styledLabel(searching ? QStringLiteral("검색 결과가 없습니다.") : QStringLiteral("작성된 서류가 없습니다."),
                        "archiveMuted");
        empty->setObjectName(QStringLiteral("panelEmpty"));
        empty->setAlignment(Qt::AlignCenter);
        tiles->addWidget(empty);
    }
    for (const CalendarDoc& doc : docs)
        tiles->addWidget(buildTile(doc, searching));
    tiles->addStretch(1);
    auto* scroll = plainScrollArea(list);
    column->addWidget(scroll, 1);

    if (!withPdf.isEmpty()) {
        auto* download =
            new QPushButton(selected_.isEmpty() ? QStringLiteral("문서를 선택하세요")
                                                : QStringLiteral("선택 %1건 다운로드").arg(selected_.size()));
        download->setObjectName(QStringLiteral("downloadSelected"));
        download->setProperty("kind", QStringLiteral("filled"));
        download->setEnabled(!selected_.isEmpty());
        connect(download, &QPushButton::clicked, this, &DocumentCalendarScreen::downloadSelected);
        column->addWidget(download);
    }
    return panel;
}

QWidget* DocumentCalendarScreen::buildTile(const CalendarDoc& doc, bool searching)
{
    // The document is captured by value: the tile outlives the list in buildPanel() that the
    // reference points into.
    auto* tile = new ClickableFrame([this, doc] {
        if (doc.hasPdf())
            preview(doc);
    });
    tile->setObjectName(QStringLiteral("docTile"));
    auto* row = new QHBoxLayout(tile);
    row->setContentsMargins(6, 6, 8, 6);
    row->setSpacing(8);
    if (doc.hasPdf()) {
        auto* box = new QCheckBox;
        box->setObjectName(QStringLiteral("docTick"));
        box->setChecked(selected_.contains(doc.key()));
        connect(box, &QCheckBox::clicked, this, [this, doc] { toggle(doc); });
        row->addWidget(box);
    } else {
        // Takes the place of the missing tick box, so the text does not start at the tile's edge.
        row->addSpacing(20);
    }
    auto* bar = new QFrame;
    bar->setFixedSize(4, 34);
    setRole(bar, "calendarTypeBar");
    bar->setProperty("docKind", docKind(doc));
    row->addWidget(bar);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* top = new QHBoxLayout;
    top->addWidget(typedLabel(doc.docLabel, "calendarTypeName", doc));
    // Search hits can come from different days, so they show their date; in the day view the
    // heading already gives it.
    if (searching) {
        auto* date = styledLabel(doc.dayKey(), "calendarNote");
        date->setObjectName(QStringLiteral("tileDate"));
        top->addWidget(date);
    }
    top->addStretch(1);
    texts->addLayout(top);
    auto* title = new ElidedLabel(doc.title);
    title->setObjectName(QStringLiteral("tileTitle"));
    texts->addWidget(title);
    row->addLayout(texts, 1);
    if (doc.hasPdf()) {
        auto* open = new QLabel;
        open->setPixmap(kitIcon(KitIcon::expand, AppColors::secondaryText, 18).pixmap(18, 18));
        row->addWidget(open);
    } else {
        auto* none = styledLabel(QStringLiteral("PDF 없음"), "calendarNoPdf");
        none->setObjectName(QStringLiteral("noPdf"));
        row->addWidget(none);
    }
    return tile;
}

} // namespace veltaro

#include "moc_document_calendar_screen.cpp"
