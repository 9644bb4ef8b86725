/*
 * Runs a monthly list page and the form that registers one of its rows in a library. Changing the
 * site or month goes through load(), which fetches off the page and keeps only the newest answer.
 * It stores the result in members, and showState() then rebuilds the site control, buttons and
 * body from them. Searching and select-all skip the fetch and call showState() directly. Row
 * actions run through runAsync, and a successful delete or registration ends in load(), so the
 * list is read again, not patched. The form only collects values: reflect() opens it, reads
 * entry() from it and does the storing.
 */
#include "desktop/screens/cost/action_report_screen.h"

#include "desktop/widgets/kit/doc_list_kit.h"
#include "desktop/widgets/kit/form_dialog.h"
#include "desktop/widgets/kit/unreadable_rows_box.h"
#include "models/accounts/profile.h"
#include "models/risk/ra_library_item.h"
#include "models/sites/site.h"
#include "platform/async/async.h"
#include "platform/clock/clock.h"
#include "platform/system/system_services.h"
#include "services/accounts/auth_service.h"
#include "services/cost/action_report_service.h"
#include "services/kit/unreadable_rows.h"
#include "services/sites/site_service.h"
#include "theme/app_colors.h"
#include "theme/theme_roles.h"
#include "widgets/busy_spinner.h"
#include "widgets/confirm_dialog.h"
#include "widgets/controls.h"
#include "widgets/elided_label.h"
#include "widgets/toast.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace veltaro {

namespace {

const QString kEmptyText = QStringLiteral("이 달에 등록된 조치확인서가 없습니다.");
const QString kAllSites = QStringLiteral("전체 현장");

// Without a profile nobody manages: the optional is tested first, so the role is never read from
// an empty one.
bool managesReports(const std::optional<Profile>& profile)
{
    return profile && (profile->role == UserRole::admin || profile->role == UserRole::siteManager);
}

// The match is exact and case-sensitive, so an empty or unknown level, or "High" with a capital,
// gets the "None" style. The literals live for the whole program, so the returned pointer stays
// valid.
const char* levelRole(const HazardReport& report)
{
    if (report.riskLevel == QLatin1String("high"))
        return "reportLevelHigh";
    if (report.riskLevel == QLatin1String("medium"))
        return "reportLevelMedium";
    if (report.riskLevel == QLatin1String("low"))
        return "reportLevelLow";
    return "reportLevelNone";
}

// Text that does not parse as a timestamp comes back as an empty string, not as a broken date.
// Seconds are dropped: 09:07:45 shows as 09:07.
QString shownTime(const QString& stored)
{
    const QDateTime at = localTimestamp(stored);
    return at.isValid() ? at.toString(QStringLiteral("yyyy-MM-dd HH:mm")) : QString();
}

// The button has no parent until a layout takes it. It is also the context object of its own
// connection, so the callback and all it captured go away with the button.
QPushButton* cardButton(const QString& text, const char* role, std::function<void()> onPressed)
{
    auto* button = new QPushButton(text);
    button->setCursor(Qt::PointingHandCursor);
    setRole(button, role);
    QObject::connect(button, &QPushButton::clicked, button, std::move(onPressed));
    return button;
}

// Only addresses of the web open in the system's browser or viewer: the URL comes from
// another app, and the opener would also run local files and other schemes.
std::optional<QUrl> webAddress(const QString& text)
{
    // fromUserInput completes what is missing, so a bare "example.com/a.pdf" would come out with
    // an http scheme. The last test below compares against the raw text for that reason: the
    // scheme and "://" must really be written there, in either case, or the address is refused.
    const QUrl url = QUrl::fromUserInput(text.trimmed());
    const QString scheme = url.scheme().toLower();
    if (text.trimmed().isEmpty() || !url.isValid()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty()
        || !text.trimmed().startsWith(scheme + QLatin1String("://"), Qt::CaseInsensitive))
        return std::nullopt;
    return url;
}

} // namespace

// Hands the signed-in profile to the private constructor, so the rights are taken once, at
// creation, and stay fixed for the life of the page.
ActionReportScreen::ActionReportScreen(QWidget* parent) : ActionReportScreen(AuthService::currentProfile(), parent) {}

// month_ is held as the first day of its month. Adding months to a 31st could land on the 28th or
// 30th and the day would drift; from day 1 it stays day 1. It is set before the body runs because
// buildHeader() passes it to the month bar.
ActionReportScreen::ActionReportScreen(const std::optional<Profile>& profile, QWidget* parent)
    : QWidget(parent), admin_(profile && profile->role == UserRole::admin), mayManage_(managesReports(profile)),
      month_([] {
          const QDate today = Clock::instance().today();
          return QDate(today.year(), today.month(), 1);
      }())
{
    // For everyone but the administrator this is the only place where the site is set, since the
    // dropdown that changes it is built for the administrator alone. For the administrator an
    // empty optional means all sites.
    if (!admin_)
        chosenSite_ = profile ? profile->siteId : std::nullopt;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader());
    column->addWidget(DocListKit::divider());
    progress_ = new QProgressBar;
    // A range of 0 to 0 puts the bar in its busy mode, which shows activity without a percentage.
    progress_->setRange(0, 0);
    progress_->setTextVisible(false);
    progress_->setFixedHeight(3);
    setRole(progress_, "archiveProgressLine");
    progress_->hide();
    column->addWidget(progress_);
    bodyHolder_ = new QVBoxLayout;
    bodyHolder_->setContentsMargins(0, 0, 0, 0);
    column->addLayout(bodyHolder_, 1);
    // Has to come last: load() calls showState() at once, and that uses the header's buttons, the
    // progress line and bodyHolder_.
    load();
}

// Defined here because the header only forward-declares Site, and destroying the list of sites
// needs the complete type.
ActionReportScreen::~ActionReportScreen() = default;

QWidget* ActionReportScreen::buildHeader()
{
    auto* header = new QWidget;
    auto* column = new QVBoxLayout(header);
    column->setContentsMargins(8, 16, 8, 4);
    column->setSpacing(0);
    auto* title = styledLabel(ActionReportService::docType, "pageTitle");
    title->setContentsMargins(16, 0, 16, 0);
    column->addWidget(title);

    // Starts as an empty row; showSiteControl() fills it and refills it on each showState().
    siteHolder_ = new QWidget;
    auto* siteRow = new QHBoxLayout(siteHolder_);
    siteRow->setContentsMargins(0, 0, 0, 0);
    column->addWidget(DocListKit::topBar({}, siteHolder_));

    // The arrows change the month and load again, while typing in the search only filters the rows
    // already held.
    monthBar_ = DocListKit::monthSearchBar(
        month_, [this] { stepMonth(-1); }, [this] { stepMonth(1); }, QStringLiteral("위험내용·등록자 검색"),
        [this](const QString&) { showState(); });
    column->addWidget(monthBar_);

    auto* actions = new QHBoxLayout;
    actions->setContentsMargins(16, 0, 16, 8);
    // Neither button gets a text here. The first showState(), reached from the constructor, sets
    // their texts and enabled states.
    tickAll_ = new QPushButton;
    tickAll_->setCursor(Qt::PointingHandCursor);
    setRole(tickAll_, "kitTickAll");
    connect(tickAll_, &QPushButton::clicked, this, &ActionReportScreen::toggleAll);
    download_ = new QPushButton;
    download_->setCursor(Qt::PointingHandCursor);
    setRole(download_, "reportDownload");
    connect(download_, &QPushButton::clicked, this, &ActionReportScreen::downloadTicked);
    actions->addWidget(tickAll_);
    actions->addStretch(1);
    actions->addWidget(download_);
    column->addLayout(actions);
    return header;
}

void ActionReportScreen::load()
{
    // Ticks belong to the rows on show, so they are dropped before each load, including the one
    // after a delete. The spinner is drawn before the work starts. An error from the previous load
    // is left in place here, which is why loading_ has to be tested before error_.
    loading_ = true;
    ticked_.clear();
    showState();
    const int ticket = ++loadTicket_;
    // Every account but the administrator sees the own site; without one, nothing.
    const bool noSite = !admin_ && (!chosenSite_ || chosenSite_->isEmpty());
    struct Loaded {
        QList<Site> sites;
        QList<HazardReport> rows;
        QList<UnreadableRow> unreadable;
    };
    // The work gets copies of the month, site and flag, so stepping on while it runs cannot change
    // what it asks for. The sites are fetched even without a site of one's own; only the reports
    // are skipped then.
    runAsync(
        this,
        [month = month_, site = chosenSite_, noSite] {
            Loaded loaded{SiteService::getScoped(), {}, {}};
            UnreadableRows aside;
            if (!noSite)
                loaded.rows = ActionReportService::listMonth(month, site);
            loaded.unreadable = aside.rows();
            return loaded;
        },
        [this, ticket](Loaded loaded) {
            // Two quick steps may start tickets 5 and 6. If the answer to 5 arrives last, it no
            // longer equals loadTicket_ and is dropped, so the list never shows another month than
            // the bar. The failure branch needs the same test, or an outdated error would cover a
            // good list.
            if (ticket != loadTicket_)
                return;
            sites_ = std::move(loaded.sites);
            rows_ = std::move(loaded.rows);
            unreadable_ = std::move(loaded.unreadable);
            error_.reset();
            loading_ = false;
            showState();
        },
        [this, ticket](std::exception_ptr error) {
            if (ticket != loadTicket_)
                return;
            // rows_ keeps the previous load's rows here. It is error_ that stops showState() and
            // buildBody() from showing them, so it must be set before the redraw.
            error_ = errorText(error);
            loading_ = false;
            showState();
        });
}

void ActionReportScreen::stepMonth(int months)
{
    // The bar holds its own month for display and has to be told, otherwise its label and the
    // loaded rows would differ.
    month_ = month_.addMonths(months);
    monthBar_->setMonth(month_);
    load();
}

// Computed afresh from rows_ and the search text on each call, with nothing cached, so select-all,
// download and the list all work on the same filtered set.
QList<HazardReport> ActionReportScreen::shownRows() const
{
    const QString search = monthBar_ ? monthBar_->searchField()->text().trimmed() : QString();
    if (search.isEmpty())
        return rows_;
    QList<HazardReport> shown;
    for (const HazardReport& row : rows_) {
        if (row.content.contains(search) || row.reporterName.contains(search))
            shown.append(row);
    }
    return shown;
}

bool ActionReportScreen::allTicked() const
{
    const QList<HazardReport> shown = shownRows();
    // all_of is true for an empty range, so the emptiness test is needed to keep an empty list
    // from counting as fully ticked. With three rows shown and two ticked the result is false.
    return !shown.isEmpty()
           && std::all_of(shown.begin(), shown.end(), [this](const HazardReport& r) { return ticked_.contains(r.id); });
}

void ActionReportScreen::toggleAll()
{
    if (allTicked()) {
        ticked_.clear();
    } else {
        // Clearing first also drops ticks on rows the search hides. With four hidden rows ticked
        // and three rows shown, the set holds exactly those three afterwards.
        ticked_.clear();
        for (const HazardReport& row : shownRows())
            ticked_.insert(row.id);
    }
    showState();
}

void ActionReportScreen::showSiteControl()
{
    // The cast relies on buildHeader() having given siteHolder_ a QHBoxLayout; a change of layout
    // there must be followed here.
    auto* row = static_cast<QHBoxLayout*>(siteHolder_->layout());
    while (QLayoutItem* item = row->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (!admin_) {
        // Stands in as the name while the sites are still loading, or when the account's site is
        // not among them.
        QString name = QStringLiteral("내 현장");
        for (const Site& site : sites_) {
            if (chosenSite_ && site.id == *chosenSite_) {
                name = site.name;
                break;
            }
        }
        auto* label = styledLabel(name, "reportSiteName");
        label->setObjectName(QStringLiteral("reportSiteFixed"));
        row->addWidget(label);
        return;
    }
    auto* dropdown = new QComboBox;
    dropdown->setObjectName(QStringLiteral("reportSiteDropdown"));
    dropdown->setMinimumWidth(220);
    // Entry 0 carries an empty id, which the handler below turns back into an empty optional,
    // meaning no restriction to one site.
    dropdown->addItem(kAllSites, QString());
    for (const Site& site : sites_)
        dropdown->addItem(site.name, site.id);
    // findData returns -1 when the chosen site is not in the list, and the line below then selects
    // entry 0.
    const int current = chosenSite_ ? dropdown->findData(*chosenSite_) : 0;
    dropdown->setCurrentIndex(current < 0 ? 0 : current);
    connect(dropdown, &QComboBox::activated, this, [this, dropdown](int index) {
        const QString id = dropdown->itemData(index).toString();
        chosenSite_ = id.isEmpty() ? std::nullopt : std::optional(id);
        load();
    });
    row->addWidget(dropdown);
}

// Redraws everything that depends on the page's state, so code that changes that state calls this
// afterwards instead of touching single widgets. The exceptions are a card's tick box and the
// start of a download, which update only what they affect.
void ActionReportScreen::showState()
{
    showSiteControl();
    // While loading or after an error, rows_ may still hold an earlier result, so the controls are
    // set as if the list were empty.
    const QList<HazardReport> shown = loading_ || error_ ? QList<HazardReport>() : shownRows();
    const bool all = allTicked() && !loading_ && !error_;
    tickAll_->setText(all ? QStringLiteral("☑ 전체해제") : QStringLiteral("☐ 전체선택"));
    tickAll_->setEnabled(!shown.isEmpty());
    download_->setText(ticked_.isEmpty() ? QStringLiteral("선택 다운로드")
                                         : QStringLiteral("선택 다운로드 (%1)").arg(ticked_.size()));
    // The button stays off during a download, so a second one cannot start even if the month
    // changes and redraws the page meanwhile.
    download_->setEnabled(!ticked_.isEmpty() && !downloading_);
    progress_->setVisible(downloading_);

    // The new body is in place before the old one is hidden, both in the same pass, so the area is
    // not left blank. The old one is destroyed later by the event loop.
    QWidget* old = body_;
    body_ = buildBody();
    bodyHolder_->addWidget(body_);
    body_->show(); // at once, not when the layout gets to it
    if (old) {
        old->hide();
        old->deleteLater();
    }
}

QWidget* ActionReportScreen::buildBody()
{
    if (loading_) {
        auto* holder = new QWidget;
        auto* layout = new QVBoxLayout(holder);
        layout->addWidget(new BusySpinner(AppColors::primary, 28), 0, Qt::AlignCenter);
        return holder;
    }
    if (error_) {
        auto* label = styledLabel(QStringLiteral("불러오기 실패: ") + *error_, "archiveLoadError");
        label->setObjectName(QStringLiteral("reportLoadError"));
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignCenter);
        return label;
    }
    const QList<HazardReport> shown = shownRows();
    QWidget* list = nullptr;
    if (shown.isEmpty()) {
        QLabel* empty = DocListKit::empty(kEmptyText);
        empty->setObjectName(QStringLiteral("reportEmpty"));
        list = empty;
    } else {
        // The lambda owns a copy of the filtered rows, so an index keeps naming the same row even
        // after a later load replaces rows_.
        list = DocListKit::listView([this, shown](int index) { return card(shown.at(index)); }, int(shown.size()));
    }
    // Accounts that may not manage reports pass an empty function, so no delete action is handed
    // over. With a null result the list becomes the body by itself; otherwise the box goes above
    // it and the list takes the remaining height.
    QWidget* marked = unreadableRowsBox(
        unreadable_, QStringLiteral("위험요인 삭제"),
        mayManage_ ? std::function<void(const QString&)>([this](const QString& id) {
            runAsync(
                this, [id] { ActionReportService::deleteReport(id); }, [this] { load(); },
                [this](std::exception_ptr error) { Toast::showFailure(this, QStringLiteral("삭제"), error); });
        })
                   : std::function<void(const QString&)>());
    if (!marked)
        return list;
    auto* holder = new QWidget;
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(marked);
    column->addWidget(list, 1);
    return holder;
}

QWidget* ActionReportScreen::card(const HazardReport& report)
{
    auto* frame = new QFrame;
    frame->setObjectName(QStringLiteral("reportCard"));
    setRole(frame, "reportCard");
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(12);

    auto* tick = new QCheckBox;
    tick->setObjectName(QStringLiteral("reportTick"));
    tick->setChecked(ticked_.contains(report.id));
    // Connected after setChecked, so restoring a tick does not fire the handler. It updates the
    // two header buttons directly, because showState() would rebuild the whole list, including the
    // box just clicked. The id is copied since the reference to the report need not outlive this
    // call.
    connect(tick, &QCheckBox::toggled, this, [this, id = report.id](bool on) {
        if (on)
            ticked_.insert(id);
        else
            ticked_.remove(id);
        tickAll_->setText(allTicked() ? QStringLiteral("☑ 전체해제") : QStringLiteral("☐ 전체선택"));
        download_->setText(ticked_.isEmpty() ? QStringLiteral("선택 다운로드")
                                             : QStringLiteral("선택 다운로드 (%1)").arg(ticked_.size()));
        download_->setEnabled(!ticked_.isEmpty() && !downloading_);
    });
    row->addWidget(tick);
    auto* level = styledLabel(QStringLiteral("위험도 ") + report.levelWord(), levelRole(report));
    level->setObjectName(QStringLiteral("reportLevel"));
    row->addWidget(level);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    auto* title = new ElidedLabel(report.content.isEmpty() ? QStringLiteral("(내용 없음)") : report.content);
    title->setObjectName(QStringLiteral("reportTitle"));
    setRole(title, "reportTitle");
    titleRow->addWidget(title);
    if (report.reflected()) {
        auto* chip = styledLabel(QStringLiteral("반영"), "reportReflected");
        chip->setObjectName(QStringLiteral("reportReflected"));
        titleRow->addWidget(chip);
    }
    titleRow->addStretch(1);
    texts->addLayout(titleRow);
    const QString uploaded = report.reportUploadedAt.isEmpty() ? QString() : shownTime(report.reportUploadedAt);
    auto* meta = styledLabel(DocListKit::metaLine({report.siteName.value_or(QString()), report.reporterName, uploaded}),
                             "reportMeta");
    meta->setObjectName(QStringLiteral("reportMeta"));
    texts->addWidget(meta);
    row->addLayout(texts, 1);

    // A report already reflected loses only this button; opening and deleting stay available. The
    // callbacks hold their own copy of the report, so they do not depend on rows_.
    if (mayManage_ && !report.reflected())
        row->addWidget(cardButton(QStringLiteral("반영등록"), "reportReflect", [this, report] { reflect(report); }));
    QPushButton* open = cardButton(QStringLiteral("열기"), "reportOpen", [this, report] { openPdf(report); });
    open->setEnabled(!report.reportPdfUrl.isEmpty());
    row->addWidget(open);
    if (mayManage_)
        row->addWidget(cardButton(QStringLiteral("삭제"), "reportDelete", [this, report] { deleteReport(report); }));
    return frame;
}

void ActionReportScreen::openPdf(const HazardReport& report)
{
    // A card without an address has its button disabled, so this refusal is for text that is
    // present but is not a full web address. A failure of the system to open a good address gets
    // its own message below.
    const std::optional<QUrl> url = webAddress(report.reportPdfUrl);
    if (!url) {
        Toast::show(this, QStringLiteral("잘못된 주소입니다"));
        return;
    }
    if (!SystemServices::instance().openExternally(*url))
        Toast::show(this, QStringLiteral("PDF를 열 수 없습니다"));
}

void ActionReportScreen::downloadTicked()
{
    QList<HazardReport> chosen;
    // Only ticked rows that also pass the search are taken. With five ticked and two of them
    // shown, two are downloaded; with none shown, the message below appears although the set is
    // not empty.
    for (const HazardReport& row : shownRows()) {
        if (ticked_.contains(row.id))
            chosen.append(row);
    }
    if (chosen.isEmpty()) {
        Toast::show(this, QStringLiteral("다운로드할 항목을 선택하세요"));
        return;
    }
    const QString folder = SystemServices::instance().chooseFolder(this, QStringLiteral("PDF를 저장할 폴더 선택"));
    // An empty folder means that none was chosen, so it ends quietly and the ticks remain.
    if (folder.isEmpty())
        return;
    // Set before the work starts, because every redraw in the meantime takes the progress line and
    // the button's state from this flag. Both outcomes must reset it before calling showState(),
    // or the button would stay disabled.
    downloading_ = true;
    progress_->show();
    download_->setEnabled(false);
    runAsync(
        this, [chosen, folder] { return ActionReportService::download(chosen, folder); },
        [this, folder](int count) {
            downloading_ = false;
            showState();
            // The folder is filled in last, so a "%1" or "%2" within its path is not taken for a
            // placeholder.
            Toast::show(this, QStringLiteral("다운로드 완료: %1개  ·  %2").arg(count).arg(folder));
        },
        [this](std::exception_ptr error) {
            downloading_ = false;
            showState();
            Toast::showFailure(this, QStringLiteral("다운로드"), error);
        });
}

void ActionReportScreen::deleteReport(const HazardReport& report)
{
    ConfirmDialog dialog(
        this, QStringLiteral("위험요인 삭제"),
        QStringLiteral("\"%1\"").arg(report.content.isEmpty() ? QStringLiteral("(내용 없음)") : report.content),
        QStringLiteral("삭제"), ConfirmDialog::Action::destructiveFilled);
    dialog.setMinimumWidth(480); // the warning's two lines keep their own break
    dialog.setMessageRole("reportDeleteQuote");
    dialog.addNote(
        QStringLiteral("이 위험요인을 삭제하면 개선대책·조치확인서가 함께 삭제되며,\n현장 근로자 앱에서도 사라집니다. "
                       "되돌릴 수 없습니다."),
        "reportDeleteWarning");
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Nothing is removed from rows_ by hand: the row leaves the list through the reload, and a
    // failure leaves the page as it was.
    runAsync(
        this, [id = report.id] { ActionReportService::deleteReport(id); },
        [this] {
            Toast::show(this, QStringLiteral("삭제되었습니다"));
            load();
        },
        [this](std::exception_ptr error) { Toast::showFailure(this, QStringLiteral("삭제"), error); });
}

// Works in two asynchronous steps with the dialog between them: fetch the measure text, let the
// user grade the hazard, then store. The report is copied into the second step because the card it
// came from may be rebuilt while the first one runs.
void ActionReportScreen::reflect(const HazardReport& report)
{
    runAsync(
        this, [id = report.id] { return ActionReportService::soleImprovement(id); },
        [this, report](QString measure) {
            ActionReportReflectDialog dialog(report.content, measure, this);
            if (dialog.exec() != QDialog::Accepted)
                return;
            // entry() is evaluated in the capture, before the work is handed over, so the dialog's
            // widgets are read here while it still exists. The work itself gets a plain value.
            runAsync(
                this, [id = report.id, entry = dialog.entry()] { ActionReportService::reflect(id, entry); },
                [this] {
                    Toast::show(this, QStringLiteral("위험요인 라이브러리에 반영되었습니다"));
                    load();
                },
                [this](std::exception_ptr error) { Toast::showFailure(this, QStringLiteral("반영"), error); });
        },
        [](std::exception_ptr) {});
}

ActionReportReflectDialog::ActionReportReflectDialog(const QString& hazard, const QString& measure, QWidget* parent)
    : FormDialog(parent), hazard_(hazard), measure_(measure)
{
    setWindowTitle(QStringLiteral("위험성평가 반영 등록"));
    setModal(true);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 24, 24, 16);
    outer->setSpacing(12);
    outer->addWidget(styledLabel(windowTitle(), "dialogTitle"));

    // Made inside the dialog, so that the form is measured under the page's style rules.
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    // The fixed width settles where the wrapped labels break, and with it the height that the
    // scroll area is measured by below.
    content->setFixedWidth(420);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // The placeholder for an empty value exists only in the label. entry() uses the stored
    // strings, so it cannot end up in the library.
    auto field = [&](const QString& label, const QString& value, const char* name) {
        column->addWidget(styledLabel(label, "reportFieldLabel"));
        auto* text = styledLabel(value.isEmpty() ? QStringLiteral("(없음)") : value, "reportFieldValue");
        text->setObjectName(QString::fromLatin1(name));
        text->setWordWrap(true);
        column->addWidget(text);
    };
    field(QStringLiteral("위험요인"), hazard, "reflectHazard");
    field(QStringLiteral("개선대책"), measure, "reflectMeasure");
    column->addWidget(DocListKit::divider());
    column->addWidget(styledLabel(QStringLiteral("재해형태"), "reportFieldLabel"));
    accidentType_ = textField(QStringLiteral("예: 떨어짐, 끼임, 부딪힘"));
    accidentType_->setObjectName(QStringLiteral("reflectAccidentType"));
    column->addWidget(accidentType_);
    auto* grades = new QHBoxLayout;
    // Each grade is also stored as the item's data, so entry() reads an integer and does not parse
    // the label. A combo box selects its first item when it is added, so an untouched grade is 1.
    auto score = [&](const QString& label, const char* name) {
        auto* box = new QVBoxLayout;
        box->addWidget(styledLabel(label, "reportFieldLabel"));
        auto* combo = new QComboBox;
        combo->setObjectName(QString::fromLatin1(name));
        for (int n = 1; n <= 3; ++n)
            combo->addItem(QString::number(n), n);
        box->addWidget(combo);
        grades->addLayout(box, 1);
        return combo;
    };
    frequency_ = score(QStringLiteral("빈도(1~3)"), "reflectFrequency");
    severity_ = score(QStringLiteral("강도(1~3)"), "reflectSeverity");
    column->addLayout(grades);
    auto* consent = new QCheckBox(QStringLiteral("위험성평가에 반영"));
    consent->setObjectName(QStringLiteral("reflectConsent"));
    column->addWidget(consent);
    scroll->setWidget(content);
    // The whole form shows at once where the screen allows; it scrolls only beyond that.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Room for the scroll bar is added to the form's width, so its appearance does not cut off the
    // fields; a 14-pixel bar gives 420 + 14 = 434. The height is capped: a form 360 high asks for
    // 360, one 700 high asks for 480 and scrolls.
    scroll->setMinimumWidth(content->width() + scroll->verticalScrollBar()->sizeHint().width());
    scroll->setMinimumHeight(std::min(content->sizeHint().height(), 480));
    outer->addWidget(scroll, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("취소"));
    cancel->setObjectName(QStringLiteral("cancelButton"));
    auto* confirm = new QPushButton(QStringLiteral("반영 등록"));
    confirm->setObjectName(QStringLiteral("actionButton"));
    setRole(confirm, "reportReflectConfirm");
    // Matches the unticked consent box. Its toggled signal reports only changes, so without this
    // line the button would be enabled from the start.
    confirm->setEnabled(false);
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    outer->addLayout(buttons);
    makeConfirming(confirm, cancel);
    connect(consent, &QCheckBox::toggled, confirm, &QPushButton::setEnabled);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(confirm, &QPushButton::clicked, this, &QDialog::accept);
}

// Reads the widgets as they stand, so it must be called while the dialog is alive; reflect() does
// so after it was accepted.
RaLibraryItem ActionReportReflectDialog::entry() const
{
    RaLibraryItem item;
    item.source = RaLibraryItem::sourceActionReport;
    item.hazard = hazard_;
    const QString accident = accidentType_->text().trimmed();
    // A type left blank or holding only spaces leaves the field unset instead of storing an empty
    // text; an empty measure is treated the same way below.
    if (!accident.isEmpty())
        item.accidentType = accident;
    item.frequency = frequency_->currentData().toInt();
    item.severity = severity_->currentData().toInt();
    if (!measure_.isEmpty())
        item.measure = measure_;
    item.workerOpinion = false;
    return item;
}

} // namespace veltaro

#include "moc_action_report_screen.cpp"
