/*
 * Shows one stored safety work log as a column of cards, with buttons to edit, delete, print and
 * save it as a PDF. A reload reads the log through runAsync and stores the outcome in log_ and
 * loading_, and render then replaces the whole face with a busy bar, a missing notice or the
 * header and cards. Reading, deleting and PDF work get their own copy of the id or the log, so
 * they do not touch the widget's fields; results come back through callbacks. The header and body
 * builders dereference log_ and may run only once it is set.
 */
#include "desktop/screens/daily/safety_work_log_detail_screen.h"

#include "desktop/desktop_router.h"
#include "desktop/screens/daily/safety_work_log_address.h"
#include "desktop/screens/daily/safety_work_log_output.h"
#include "desktop/widgets/kit/doc_output.h"
#include "desktop/widgets/kit/kit_icons.h"
#include "platform/async/async.h"
#include "services/archive/doc_source_delete.h"
#include "services/daily/safety_work_log_pdf.h"
#include "services/daily/safety_work_log_service.h"
#include "theme/app_colors.h"
#include "theme/theme_roles.h"
#include "widgets/confirm_dialog.h"
#include "widgets/controls.h"
#include "widgets/toast.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace veltaro {

namespace {
namespace C = WorkLogContent;

// Only the test trims: a value with text in it comes back with its own spacing, and a blank one
// becomes "-".
QString orDash(const QString& value) { return value.trimmed().isEmpty() ? QStringLiteral("-") : value; }

// The frame has no parent until buildBody puts it in its column. Rows are appended through its
// layout, so the title stays first.
QFrame* card(const QString& title)
{
    auto* frame = new QFrame;
    setRole(frame, "dailyCard");
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(6);
    column->addWidget(styledLabel(title, "dailyCardTitle"));
    return frame;
}

// An empty label leaves out the name column and gives the value the full width, as the notes,
// opinions and accidents cards need. Otherwise the fixed label width keeps the values of a card
// aligned.
void addLine(QFrame* card, const QString& label, const QString& value)
{
    auto* line = new QWidget;
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    if (!label.isEmpty()) {
        QLabel* name = styledLabel(label, "dailyKvLabel");
        name->setFixedWidth(110);
        row->addWidget(name, 0, Qt::AlignTop);
    }
    QLabel* text = styledLabel(orDash(value), "dailyKvValue");
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(text, 1);
    card->layout()->addWidget(line);
}

// Entries pass through listEntries first, so an empty list still gets one line, a "-" without a
// bullet.
void addList(QFrame* card, const QString& heading, const QStringList& entries)
{
    card->layout()->addWidget(styledLabel(heading, "dailyListHeading"));
    for (const QString& entry : SafetyWorkLogDetailScreen::listEntries(entries)) {
        QLabel* line = styledLabel(entry == QStringLiteral("-") ? entry : QStringLiteral("· ") + entry, "dailyKvValue");
        line->setWordWrap(true);
        card->layout()->addWidget(line);
    }
}

// Joins name, two spaces, count and unit: job "목수" with count "3" and unit "명" gives "목수  3명". A
// row with both fields blank still yields "  명", which listEntries later drops.
QStringList pairEntries(const QJsonObject& content, const QString& key, const QString& nameKey, const QString& unit)
{
    QStringList entries;
    for (const QJsonObject& entry : C::objects(content, key))
        entries << C::text(entry, nameKey) + QStringLiteral("  ") + C::text(entry, QStringLiteral("count")) + unit;
    return entries;
}

QStringList mustCheckEntries(const QJsonObject& content)
{
    QStringList entries;
    for (const MustCheck& check : C::mustCheckList(content))
        entries << check.item + QLatin1Char(':') + check.result;
    return entries;
}

// The button is also the context of its connection, so the callback goes away with the button when
// render replaces the header.
QPushButton* headerButton(const QString& text, KitIcon icon, bool filled, std::function<void()> onClick)
{
    auto* button = new QPushButton(kitIcon(icon, filled ? QColor(Qt::white) : AppColors::text, 16), text);
    button->setProperty("kind", filled ? QStringLiteral("filled") : QStringLiteral("outlined"));
    button->setCursor(Qt::PointingHandCursor);
    QObject::connect(button, &QPushButton::clicked, button, std::move(onClick));
    return button;
}
} // namespace

// host_ has to exist before reload, which renders the busy face into it straight away.
SafetyWorkLogDetailScreen::SafetyWorkLogDetailScreen(QString id, QWidget* parent) : QWidget(parent), id_(std::move(id))
{
    setObjectName(QStringLiteral("page"));
    host_ = new QVBoxLayout(this);
    host_->setContentsMargins(0, 0, 0, 0);
    reload();
}

// Drops entries that hold nothing but blanks and the unit "명". The unit is removed from a copy
// used only for the test, so "목수  3명" is kept whole while "  명" disappears. The result is never
// empty: with nothing kept it is a single "-".
QStringList SafetyWorkLogDetailScreen::listEntries(const QStringList& entries)
{
    QStringList kept;
    for (const QString& entry : entries) {
        QString bare = entry.trimmed();
        if (!bare.remove(QStringLiteral("명")).trimmed().isEmpty())
            kept << entry.trimmed();
    }
    return kept.isEmpty() ? QStringList{QStringLiteral("-")} : kept;
}

// Gives one line per accident, or "해당 없음" when there are none, so the accident card is never bare.
// The six values go into one arg call, which fills all places in a single pass; chained calls
// would also replace a "%2" typed inside a value.
QStringList SafetyWorkLogDetailScreen::accidentLines(const QJsonObject& content)
{
    QStringList lines;
    for (const QJsonObject& a : C::objects(content, C::accidents)) {
        const auto f = [&a](const char* key) { return C::text(a, QLatin1String(key)); };
        lines << QStringLiteral("· %1 (%2, %3) / %4 / %5 — %6")
                     .arg(f("name"), f("gender"), f("age"), f("affiliation"), f("time"), f("detail"));
    }
    return lines.isEmpty() ? QStringList{QStringLiteral("해당 없음")} : lines;
}

// Out of line: the pointer's conversion needs QPushButton complete, which the header only declares.
QPushButton* SafetyWorkLogDetailScreen::deleteButton() const { return deleteButton_; }

// Draws the busy face first, then reads the log again by id. An earlier log stays in log_ during
// the read, but render does not show it while loading_ is set.
void SafetyWorkLogDetailScreen::reload()
{
    loading_ = true;
    render();
    runAsync(
        this,
        [id = id_] {
            std::optional<SafetyWorkLog> log = SafetyWorkLogService::getById(id);
            if (log) { // content the cards cannot read fails here, as a failed read
                // The results are thrown away; the calls are made for the exceptions they may
                // raise. buildBody uses the same readers on log_ outside this error path, so a
                // card that gains another list needs its reader called here too.
                accidentLines(log->content);
                pairEntries(log->content, C::workers, {}, {});
                pairEntries(log->content, C::equipment, {}, {});
                mustCheckEntries(log->content);
                C::list(log->content, C::riskWorks);
            }
            return log;
        },
        [this](std::optional<SafetyWorkLog> log) {
            log_ = std::move(log);
            loading_ = false;
            render();
            // Emitted after render, so a listener finds the finished face in place. The failure
            // path keeps the same order.
            emit loadFinished();
        },
        [this](std::exception_ptr) {
            // A failed read reads as a missing log.
            log_.reset();
            loading_ = false;
            render();
            emit loadFinished();
        });
}

// Chooses the face from loading_ and log_, testing loading_ first because log_ may still hold the
// previous read.
void SafetyWorkLogDetailScreen::render()
{
    if (face_) {
        // deleteLater keeps the old face alive until control is back in the event loop, so it is
        // taken out of the layout and hidden first; otherwise both faces could show together.
        host_->removeWidget(face_);
        face_->hide();
        face_->deleteLater();
    }
    if (loading_) {
        face_ = new QWidget;
        (new QVBoxLayout(face_))->addWidget(busyBar(120), 0, Qt::AlignCenter);
    } else if (!log_) {
        face_ = buildMissing();
    } else {
        face_ = new QWidget;
        auto* column = new QVBoxLayout(face_);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addWidget(buildHeader());
        column->addWidget(buildBody(), 1);
    }
    host_->addWidget(face_);
    face_->show(); // at once, not on the layout's next pass: the old face is already hidden
}

QWidget* SafetyWorkLogDetailScreen::buildMissing()
{
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->addStretch(1);
    column->addWidget(styledLabel(QStringLiteral("삭제되었거나 없는 일지예요"), "bodyLarge"), 0, Qt::AlignCenter);
    auto* back = new QPushButton(QStringLiteral("목록으로"));
    back->setProperty("kind", QStringLiteral("filled"));
    connect(back, &QPushButton::clicked, this, [this] { goBack(); });
    column->addWidget(back, 0, Qt::AlignCenter);
    column->addStretch(1);
    return page;
}

// Needs log_ set. Each call makes new buttons and points deleteButton_ at the latest one.
QWidget* SafetyWorkLogDetailScreen::buildHeader()
{
    auto* bar = new QFrame;
    setRole(bar, "dailyHeader");
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 10, 16, 10);
    row->setSpacing(8);
    row->addWidget(
        iconButton(kitIcon(KitIcon::chevronLeft, AppColors::text), QStringLiteral("뒤로"), [this] { goBack(); }));
    row->addWidget(styledLabel(QStringLiteral("안전업무일지  ") + log_->logDate.toString(QStringLiteral("yyyy.MM.dd")),
                               "dailyPageTitle"));
    row->addStretch(1);
    row->addWidget(headerButton(QStringLiteral("수정"), KitIcon::edit, false, [this] { edit(); }));
    deleteButton_ = headerButton(QStringLiteral("삭제"), KitIcon::bin, false, [this] { deleteLog(); });
    // A header rebuilt while a deletion is still running must not offer the button again.
    deleteButton_->setEnabled(!deleting_);
    row->addWidget(deleteButton_);
    row->addWidget(headerButton(QStringLiteral("인쇄"), KitIcon::document, false, [this] { printLog(); }));
    row->addWidget(headerButton(QStringLiteral("PDF 저장"), KitIcon::download, true, [this] { savePdf(); }));
    return bar;
}

// Needs log_ set. The content is held by reference, which is enough because the labels take their
// text before this returns.
QWidget* SafetyWorkLogDetailScreen::buildBody()
{
    const QJsonObject& c = log_->content;
    auto* content = new QWidget;
    content->setMaximumWidth(safetyWorkLogBodyWidth);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 24);
    column->setSpacing(12);
    const auto text = [&c](const QString& key) { return C::text(c, key); };
    // A blank value stays empty so that addLine shows "-" instead of a lone unit; "12" with " 명"
    // becomes "12 명".
    const auto withUnit = [&](const QString& key, const QString& unit) {
        return text(key).trimmed().isEmpty() ? QString() : text(key) + unit;
    };

    QFrame* basic = card(QStringLiteral("기본"));
    addLine(basic, QStringLiteral("날자"), log_->logDate.toString(QStringLiteral("yyyy-MM-dd")));
    addLine(basic, QStringLiteral("날씨"), text(C::weather));
    QFrame* people = card(QStringLiteral("인원 · 현황"));
    addLine(people, QStringLiteral("직원 수"), withUnit(C::staffCount, QStringLiteral(" 명")));
    addList(people, QStringLiteral("근로자"), pairEntries(c, C::workers, QStringLiteral("job"), QStringLiteral("명")));
    addList(people, QStringLiteral("장비"), pairEntries(c, C::equipment, QStringLiteral("name"), QString()));
    addLine(people, QStringLiteral("무재해 달성시간"), withUnit(C::accidentFreeHours, QStringLiteral(" H")));
    addLine(people, QStringLiteral("무재해 달성율"), withUnit(C::accidentFreeRate, QStringLiteral(" %")));
    addLine(people, QStringLiteral("주요 기록"), text(C::notableRecord));
    QFrame* checks = card(QStringLiteral("안전 점검"));
    addList(checks, QStringLiteral("필수 확인사항"), mustCheckEntries(c));
    QStringList risks;
    // Risk works are plain values, not objects with named fields, so they are read with C::list
    // rather than C::objects.
    for (const QJsonValue& work : C::list(c, C::riskWorks))
        risks << C::text(work);
    addList(checks, QStringLiteral("위험 작업확인"), risks);
    addLine(checks, QStringLiteral("점검 조치사항"), text(C::checkActions));
    QFrame* notes = card(QStringLiteral("안전 관계 기록 (특이사항)"));
    addLine(notes, {}, text(C::specialNotes));
    QFrame* opinions = card(QStringLiteral("의견 및 건의"));
    addLine(opinions, {}, text(C::opinions));
    QFrame* accidents = card(QStringLiteral("산업 재해"));
    for (const QString& line : accidentLines(c))
        addLine(accidents, {}, line);
    for (QFrame* frame : {basic, people, checks, notes, opinions, accidents})
        column->addWidget(frame);
    column->addStretch(1);

    // The wrapper takes the full width while the content stops at safetyWorkLogBodyWidth, so a
    // wide window leaves room beside the cards instead of stretching them.
    auto* centre = new QWidget;
    auto* row = new QHBoxLayout(centre);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(content);
    return plainScrollArea(centre);
}

// Falls back to the list's address when pop reports false. Without a router it does nothing.
void SafetyWorkLogDetailScreen::goBack()
{
    DesktopRouter* router = DesktopRouter::of(this);
    if (!router)
        return;
    if (!router->pop())
        router->go(safetyWorkLogAddress);
}

// Opens the list's address plus id and "/edit", so id "12" gives "/desktop/worklog/12/edit". The
// callback ignores the returned value and reloads whatever it is.
void SafetyWorkLogDetailScreen::edit()
{
    if (DesktopRouter* router = DesktopRouter::of(this))
        router->push(safetyWorkLogAddress + QLatin1Char('/') + id_ + QStringLiteral("/edit"), {}, this,
                     [this](const QVariant&) { reload(); });
}

// deleting_ is tested before the question, so a running deletion does not ask again. It is set
// only after a yes, and cleared only on failure, since success leaves the page.
void SafetyWorkLogDetailScreen::deleteLog()
{
    if (deleting_
        || !ConfirmDialog::ask(this, QStringLiteral("삭제할까요?"), QStringLiteral("이 안전업무일지를 삭제합니다.")))
        return;
    deleting_ = true;
    if (deleteButton_)
        deleteButton_->setEnabled(false);
    runAsync(
        this, [id = id_] { DocSourceDelete::deleteDocument(SafetyWorkLog::docType, id); },
        [this] {
            // The toast comes before goBack, while this page is still the one on show.
            Toast::show(this, QStringLiteral("삭제되었습니다"));
            goBack();
        },
        [this](std::exception_ptr error) {
            deleting_ = false;
            if (deleteButton_)
                deleteButton_->setEnabled(true);
            Toast::showFailure(this, QStringLiteral("삭제"), error);
        });
}

void SafetyWorkLogDetailScreen::printLog()
{
    if (!log_)
        return;
    // The log is copied into the job, so a reload that replaces log_ meanwhile does not alter what
    // is printed.
    DocOutput::print(
        this, [log = *log_] { return SafetyWorkLogPdf::buildBytes(log); }, [] {},
        [this](std::exception_ptr error) { Toast::showFailure(this, QStringLiteral("인쇄"), error); });
}

// Works on its own copy of the log, like printLog, and reports the path that saveToFile returns.
void SafetyWorkLogDetailScreen::savePdf()
{
    if (!log_)
        return;
    runAsync(
        this, [log = *log_] { return SafetyWorkLogOutput::saveToFile(log); },
        [this](const QString& path) { Toast::show(this, QStringLiteral("저장됨: ") + path); },
        [this](std::exception_ptr error) { Toast::showFailure(this, QStringLiteral("PDF 저장"), error); });
}

} // namespace veltaro

#include "moc_safety_work_log_detail_screen.cpp"
