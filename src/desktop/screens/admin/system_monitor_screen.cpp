/*
 * Shows account, site and storage figures, a note on backups and the recent error log. The
 * constructor builds all widgets once and then calls load, which gathers the figures in the
 * background and writes them into the labels the build methods left in members. A stack switches
 * between waiting, failure and content. Refreshing and clearing the log both end in load, so the
 * page is filled on one path only. loadFinished and clearFinished tell listeners when the
 * background work is over.
 */
#include "desktop/screens/admin/system_monitor_screen.h"

#include "desktop/widgets/kit/kit_icons.h"
#include "desktop/widgets/kit/settings_kit.h"
#include "platform/async/async.h"
#include "platform/async/together.h"
#include "platform/backend/backend.h"
#include "services/monitor/monitor_service.h"
#include "theme/app_colors.h"
#include "theme/theme_roles.h"
#include "widgets/busy_spinner.h"
#include "widgets/confirm_dialog.h"
#include "widgets/controls.h"
#include "widgets/elided_label.h"
#include "widgets/svg_icon.h"
#include "widgets/toast.h"

#include <QDir>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace veltaro {

namespace {
constexpr int sideColumnWidth = 300;

// What one load brings back. It is passed to the page as a whole, so the figures and the list
// change together and a failed load leaves the earlier ones untouched. The count of 7 days is
// asked for separately and need not equal the length of the list.
struct Reading {
    MonitorSummary summary;
    QList<ErrorLog> errors;
    int errorsOf7Days = 0;
};

// Returns the label it was given, so one can be created, named and stored in a single expression.
QLabel* named(QLabel* label, const char* name)
{
    label->setObjectName(QLatin1String(name));
    return label;
}

// Makes an empty framed box and hands its layout back through column. The layout belongs to the
// frame, so the pointer is good only as long as the frame lives.
QFrame* box(const char* name, QVBoxLayout*& column)
{
    auto* frame = new QFrame;
    frame->setObjectName(QLatin1String(name));
    setRole(frame, "monitorBox");
    column = new QVBoxLayout(frame);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(8);
    return frame;
}

// A heading over a box whose lines the caller fills.
QWidget* headedBox(const QString& heading, const char* name, QVBoxLayout*& lines)
{
    auto* holder = new QWidget;
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(styledLabel(heading, "monitorHeading"));
    column->addWidget(box(name, lines));
    return holder;
}

// One line with a label at the left and a number at the right. The number's label goes back
// through figure and reads 0 until showSummary fills it.
QWidget* countLine(const QString& label, QLabel*& figure, const char* name)
{
    auto* line = new QWidget;
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(styledLabel(label, "monitorText"));
    row->addStretch();
    figure = named(styledLabel(QStringLiteral("0"), "monitorStrong"), name);
    row->addWidget(figure);
    return line;
}

// The user name and the message, the name left out when there is none.
QString errorDetail(const ErrorLog& entry)
{
    // A name of spaces only counts as none. With "user1" and "timeout" the line reads "user1 ·
    // timeout", without a name just "timeout".
    const QString user = entry.userName.value_or(QString()).trimmed();
    return user.isEmpty() ? entry.message : user + QStringLiteral(" · ") + entry.message;
}
} // namespace

// Divides by 1024 until the number fits its unit: 1023 gives "1023 B", 1536 gives "1.5 KB" and
// 1572864 gives "1.5 MB". GB is the last unit and has two decimals, so 2048 GB stays "2048.00 GB".
QString SystemMonitorScreen::sizeText(qint64 bytes)
{
    if (bytes < 1024)
        return QString::number(bytes) + QStringLiteral(" B");
    const double k = double(bytes) / 1024;
    if (k < 1024)
        return QString::number(k, 'f', 1) + QStringLiteral(" KB");
    const double m = k / 1024;
    if (m < 1024)
        return QString::number(m, 'f', 1) + QStringLiteral(" MB");
    return QString::number(m / 1024, 'f', 2) + QStringLiteral(" GB");
}

SystemMonitorScreen::SystemMonitorScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("page"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    states_ = new QStackedWidget;
    errorText_ = named(styledLabel({}, "monitorLoadError"), "monitorLoadError");
    errorText_->setAlignment(Qt::AlignCenter);
    errorText_->setWordWrap(true);
    auto* content = new QWidget;
    auto* contentColumn = new QVBoxLayout(content);
    contentColumn->setContentsMargins(0, 0, 0, 0);
    contentColumn->setSpacing(16);
    contentColumn->addWidget(buildHeader());
    contentColumn->addWidget(buildBody(), 1);
    // The order of these three calls fixes the indexes load uses: 0 for waiting, 1 for the failure
    // text, 2 for the content. A page put in between would shift them.
    states_->addWidget(busyPage());
    states_->addWidget(errorText_);
    states_->addWidget(plainScrollArea(content));
    column->addWidget(states_);
    // Comes last because load switches states_ at once and its callbacks write to labels that
    // buildBody has made.
    load();
}

QWidget* SystemMonitorScreen::buildHeader()
{
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(styledLabel(QStringLiteral("시스템 모니터링"), "adminPageTitle"));
    row->addWidget(named(styledLabel(QStringLiteral("정상 가동중"), "monitorRunning"), "monitorRunning"), 0,
                   Qt::AlignVCenter);
    row->addStretch();
    QPushButton* refresh = SettingsKit::outlinedButton(QStringLiteral("새로고침"), [this] { load(); });
    refresh->setObjectName(QStringLiteral("refreshMonitor"));
    refresh->setIcon(kitIcon(KitIcon::refresh, AppColors::primary, 16));
    row->addWidget(refresh);
    return header;
}

// Builds one card and returns its two changeable labels through figure and caption. The name goes
// to the figure, while all cards share one object name.
QWidget* SystemMonitorScreen::counterCard(const QString& title, const char* name, QLabel*& figure, QLabel*& caption)
{
    QVBoxLayout* column = nullptr;
    QFrame* card = box("monitorCard", column);
    column->addWidget(styledLabel(title, "monitorCardTitle"));
    figure = named(styledLabel(QStringLiteral("0"), "monitorFigure"), name);
    column->addWidget(figure);
    caption = styledLabel({}, "monitorCaption");
    column->addWidget(caption);
    return card;
}

QWidget* SystemMonitorScreen::buildBody()
{
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    auto* cards = new QHBoxLayout;
    cards->setSpacing(12);
    // Takes the caption of the cards whose caption is set once here and never changes. The users'
    // caption goes to a member instead, since showSummary rewrites it on each load.
    QLabel* caption = nullptr;
    cards->addWidget(counterCard(QStringLiteral("전체 사용자"), "usersFigure", users_, usersCaption_));
    usersCaption_->setObjectName(QStringLiteral("usersCaption"));
    cards->addWidget(counterCard(QStringLiteral("현장"), "sitesFigure", sites_, caption));
    caption->setText(QStringLiteral("전체 현장 수"));
    cards->addWidget(counterCard(QStringLiteral("앱 총 용량"), "storageFigure", storage_, caption));
    caption->setText(QStringLiteral("자료실 첨부 합계"));
    // Replaces the role counterCard gave the figure, so the storage size stands out from the other
    // two.
    setRole(storage_, "monitorFigurePrimary");
    column->addLayout(cards);

    auto* lower = new QHBoxLayout;
    lower->setSpacing(16);
    auto* side = new QWidget;
    side->setFixedWidth(sideColumnWidth);
    auto* sideColumn = new QVBoxLayout(side);
    sideColumn->setContentsMargins(0, 0, 0, 0);
    sideColumn->setSpacing(16);
    sideColumn->addWidget(roleBox());
    sideColumn->addWidget(backupBox());
    sideColumn->addStretch();
    // The side column keeps its fixed width and its place at the top, while the error panel beside
    // it takes all remaining width.
    lower->addWidget(side, 0, Qt::AlignTop);
    lower->addWidget(errorPanel(), 1);
    column->addLayout(lower, 1);
    return body;
}

QWidget* SystemMonitorScreen::roleBox()
{
    QVBoxLayout* lines = nullptr;
    QWidget* holder = headedBox(QStringLiteral("역할별 계정"), "roleCounts", lines);
    lines->addWidget(countLine(QStringLiteral("개발자"), admins_, "adminCount"));
    lines->addWidget(countLine(QStringLiteral("현장관리자"), managers_, "managerCount"));
    return holder;
}

// The note is chosen once, when the page is built. A refresh reads the figures again but does not
// rebuild this box.
QWidget* SystemMonitorScreen::backupBox()
{
    QVBoxLayout* lines = nullptr;
    QWidget* holder = headedBox(QStringLiteral("시스템 백업"), "backupNote", lines);
    // What holds for the project in use: the local data folder is backed up by nobody but the office.
    const QString folder = Backend::embeddedDataDir();
    // An embedded data folder means the data lies on this computer; an empty path means a hosted
    // backend, and the text speaks of its backups instead.
    const bool local = !folder.isEmpty();
    QLabel* strong = styledLabel(
        local ? QStringLiteral("이 컴퓨터의 데이터 폴더") : QStringLiteral("Supabase 자동 백업"), "monitorStrong");
    strong->setObjectName(QStringLiteral("backupTitle"));
    lines->addWidget(strong);
    const QStringList texts =
        local ? QStringList{QStringLiteral("모든 자료는 아래 폴더에 저장되며 자동으로 백업되지 않습니다."),
                            QDir::toNativeSeparators(folder),
                            QStringLiteral("백업은 사무실에서 직접 해야 합니다: 프로그램을 닫은 뒤 이 폴더 전체를 "
                                           "다른 저장장치에 정기적으로 복사하세요.")}
              : QStringList{QStringLiteral("데이터베이스는 Supabase가 매일 자동 백업합니다."),
                            QStringLiteral("(Pro 플랜 이상 · 대시보드 Database › Backups에서 확인)")};
    for (const QString& text : texts) {
        QLabel* line = styledLabel(text, "monitorCaption");
        line->setWordWrap(true);
        // All lines share this object name, so a lookup by name finds a list of them: three for
        // the local folder, two otherwise.
        line->setObjectName(QStringLiteral("backupLine"));
        line->setTextInteractionFlags(Qt::TextSelectableByMouse); // the folder can be copied
        lines->addWidget(line);
    }
    return holder;
}

QWidget* SystemMonitorScreen::errorPanel()
{
    auto* holder = new QWidget;
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    auto* head = new QHBoxLayout;
    head->setSpacing(8);
    head->addWidget(styledLabel(QStringLiteral("발생한 오류"), "monitorHeading"));
    weekBadge_ = named(styledLabel({}, "monitorWeekBadge"), "weekBadge");
    head->addWidget(weekBadge_);
    head->addStretch();
    QPushButton* clear = SettingsKit::outlinedButton(QStringLiteral("비우기"), [this] { clearLog(); });
    clear->setObjectName(QStringLiteral("clearErrors"));
    // Kept so that showErrors can hide the button when there is nothing to clear.
    clearButton_ = clear;
    head->addWidget(clear);
    column->addLayout(head);
    QVBoxLayout* rows = nullptr;
    QFrame* frame = box("errorList", rows);
    // Only this layout is kept; showErrors empties and refills it, while the frame around it
    // stays.
    errorRows_ = rows;
    column->addWidget(frame, 1);
    return holder;
}

// Gathers everything anew and shows the result or the failure. The waiting page covers the content
// meanwhile, and with it the refresh and clear buttons, so neither can be clicked during a load.
void SystemMonitorScreen::load()
{
    loading_ = true;
    states_->setCurrentIndex(0);
    runAsync(
        this,
        [] {
            Reading reading;
            // The tasks share reading by reference, but each writes a different member, so they
            // need no lock between them.
            runTogether({[&] { reading.summary = MonitorService::loadSummary(); },
                         [&] { reading.errors = MonitorService::recentErrors(); },
                         [&] { reading.errorsOf7Days = MonitorService::errorCount7d(); }});
            return reading;
        },
        [this](Reading reading) {
            // Forgets the failure of an earlier load, so loadError_ is set only when the latest
            // finished load has failed.
            loadError_.reset();
            errors_ = std::move(reading.errors);
            errorsOf7Days_ = reading.errorsOf7Days;
            showSummary(reading.summary);
            showErrors();
            // The flag and the visible page are settled before the signal, so a listener of
            // loadFinished already sees the final state. The failure path keeps the same order.
            loading_ = false;
            states_->setCurrentIndex(2);
            emit loadFinished();
        },
        [this](std::exception_ptr error) {
            // The member keeps the bare error text; only the label adds the prefix in front of it.
            loadError_ = errorText(error);
            errorText_->setText(QStringLiteral("불러오기 실패: ") + *loadError_);
            loading_ = false;
            states_->setCurrentIndex(1);
            emit loadFinished();
        });
}

// Writes the summary into labels buildBody created, so the body must exist before this is called.
// The storage size goes through sizeText, the rest are plain numbers.
void SystemMonitorScreen::showSummary(const MonitorSummary& s)
{
    users_->setText(QString::number(s.totalUsers));
    usersCaption_->setText(QStringLiteral("활성 %1 · 비활성 %2").arg(s.activeUsers).arg(s.inactiveUsers));
    sites_->setText(QString::number(s.siteCount));
    storage_->setText(sizeText(s.attachmentBytes));
    admins_->setText(QString::number(s.adminCount));
    managers_->setText(QString::number(s.siteManagerCount));
}

// Rebuilds the error list from errors_ and updates the badge from errorsOf7Days_. Both members
// must be set before the call, as load does.
void SystemMonitorScreen::showErrors()
{
    weekBadge_->setText(QStringLiteral("최근 7일 %1건").arg(errorsOf7Days_));
    // Lets the style tell a quiet week from one with errors. It has to be set before setRole
    // below, which applies the style again; changing a property alone does not restyle a widget.
    weekBadge_->setProperty("count", errorsOf7Days_ == 0 ? QStringLiteral("none") : QStringLiteral("some"));
    setRole(weekBadge_, "monitorWeekBadge"); // restyles for the new count
    clearButton_->setVisible(!errors_.isEmpty());
    // takeAt hands over the layout item but not its widget, so both are deleted here. The stretch
    // at the end has no widget, and deleting the null pointer does nothing.
    while (QLayoutItem* item = errorRows_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (errors_.isEmpty()) {
        QLabel* none = named(styledLabel(QStringLiteral("기록된 오류가 없습니다."), "monitorCaption"), "noErrors");
        none->setAlignment(Qt::AlignCenter);
        errorRows_->addWidget(none);
    }
    for (const ErrorLog& entry : errors_)
        errorRows_->addWidget(errorRow(entry));
    // Keeps the rows together at the top when there are few. The loop above removes it again on
    // the next call, so stretches do not pile up.
    errorRows_->addStretch();
}

// Builds one entry: a sign, the context and the time in the first line, the user and message
// below. The text is cut to fit, the detail after two lines, so one long message cannot fill the
// panel.
QWidget* SystemMonitorScreen::errorRow(const ErrorLog& entry)
{
    auto* row = new QFrame;
    row->setObjectName(QStringLiteral("errorRow"));
    auto* column = new QVBoxLayout(row);
    column->setContentsMargins(0, 6, 0, 6);
    column->setSpacing(4);
    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    // Only the exact text "warning" makes a warning; any other severity is shown as an error. Both
    // use the same icon and differ in colour and object name.
    const bool warning = entry.severity == QStringLiteral("warning");
    auto* sign = new QLabel;
    sign->setObjectName(warning ? QStringLiteral("warningSign") : QStringLiteral("errorSign"));
    sign->setPixmap(svgPixmap(QStringLiteral("warning"), warning ? AppColors::gradeMedium : AppColors::error, 18));
    top->addWidget(sign);
    // A missing context and an empty one both become "오류". The value is dereferenced only after
    // the check has shown there is one.
    auto* context =
        new ElidedLabel(entry.context.value_or(QString()).isEmpty() ? QStringLiteral("오류") : *entry.context);
    context->setObjectName(QStringLiteral("errorContext"));
    setRole(context, "monitorStrong");
    top->addWidget(context, 1);
    // Shown in the computer's own time zone: 23:30 UTC reads 08:30 of the next day at UTC+9. An
    // entry without a time gets an empty label.
    const QString at =
        entry.createdAt ? entry.createdAt->toLocalTime().toString(QStringLiteral("MM.dd HH:mm")) : QString();
    top->addWidget(named(styledLabel(at, "monitorCaption"), "errorTime"));
    column->addLayout(top);
    auto* detail = new ElidedLabel(errorDetail(entry));
    detail->setObjectName(QStringLiteral("errorDetail"));
    detail->setMaxLines(2);
    setRole(detail, "monitorCaption");
    column->addWidget(detail);
    return row;
}

// Deletes the whole log after the user confirms. Declining returns at once, and neither signal is
// emitted.
void SystemMonitorScreen::clearLog()
{
    if (!ConfirmDialog::ask(this, QStringLiteral("오류 기록 비우기"), QStringLiteral("기록된 오류를 모두 삭제할까요?"),
                            QStringLiteral("비우기")))
        return;
    runAsync(
        this, [] { MonitorService::clearAll(); },
        [this] {
            // Emitted before load starts, so a listener hears clearFinished first and loadFinished
            // once the emptied list has been read again.
            emit clearFinished();
            load();
        },
        [this](std::exception_ptr error) {
            // The page stays as it was, with its list still shown, since nothing is loaded again.
            // clearFinished is emitted here too, so it means the attempt is over, not that it
            // succeeded.
            Toast::show(this, QStringLiteral("삭제 실패: ") + errorText(error));
            emit clearFinished();
        });
}

} // namespace veltaro

#include "moc_system_monitor_screen.cpp"
