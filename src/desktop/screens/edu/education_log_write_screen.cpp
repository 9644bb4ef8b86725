#include "desktop/screens/edu/education_log_write_screen.h"

#include "constants/edu/edu_kind.h"
#include "constants/edu/edu_legal_content.h"
#include "desktop/desktop_router.h"
#include "desktop/screens/edu/edu_attendee_card.h"
#include "desktop/screens/edu/education_log_address.h"
#include "desktop/screens/edu/special_work_picker.h"
#include "desktop/widgets/core/attendee_rows.h"
#include "desktop/widgets/core/doc_output.h"
#include "desktop/widgets/core/output_section_dialog.h"
#include "desktop/widgets/core/shc_page_nav.h"
#include "desktop/widgets/cost/seal_cell.h"
#include "models/core/site.h"
#include "platform/async/async.h"
#include "platform/async/together.h"
#include "platform/async/user_errors.h"
#include "platform/clock/clock.h"
#include "platform/pdf/pdf_layout.h"
#include "services/core/site_service.h"
#include "services/edu/edu_log_pdf.h"
#include "services/edu/education_log_service.h"
#include "theme/app_colors.h"
#include "utils/ime.h"
#include "widgets/controls.h"
#include "widgets/date_picker.h"
#include "widgets/time_picker.h"
#include "widgets/toast.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDebug>
#include <QGridLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>

namespace veltaro {

struct EducationLogWriteScreen::Opened {
    QList<Site> sites;
    EducationLog log;
    std::optional<QList<WorkerProfile>> candidates;
};

namespace {

QString hhmm(const QTime& t) { return t.toString(QStringLiteral("HH:mm")); }

QList<Site> sitesOrNone()
{
    try {
        return SiteService::getScoped();
    } catch (...) {
        return {};  // no site to choose; the save says so
    }
}

} // namespace

EducationLogWriteScreen::EducationLogWriteScreen(std::optional<QString> id, QWidget* parent)
    : DocEditor(Site{}, id,
                [this] {
                    if (DesktopRouter* router = DesktopRouter::of(this))
                        router->go(educationLogAddress);
                },
                parent),
      date_(Clock::instance().today())
{
    setObjectName(QStringLiteral("educationLogWrite"));
    setContent(buildPage());
    if (id)
        openStored(*id);
    else
        openNew();
}

// ---- opening ----

void EducationLogWriteScreen::openNew()
{
    runAsync(
        this, [] { return sitesOrNone(); },
        [this](QList<Site> sites) {
            showSites(std::move(sites));
            if (!sites_.isEmpty())
                chooseSite(sites_.first().id);
            // The draft carries the form's site: a site manager's row without one is refused.
            createOnOpen([draft = currentLog()] { return EducationLogService::create(draft); },
                         [this] { attendees_->load(); });
        },
        [](std::exception_ptr) {});
}

void EducationLogWriteScreen::openStored(const QString& id)
{
    // The sites, and the log with its attendee candidates, at once: one round trip.
    loadOnOpen<Opened>(
        [id] {
            Opened opened;
            runTogether({[&] { opened.sites = sitesOrNone(); },
                         [&] { std::tie(opened.log, opened.candidates) = EducationLogService::getWithCandidates(id); }});
            return opened;
        },
        [this](Opened opened) {
            showSites(std::move(opened.sites));
            fill(opened.log);
            if (opened.candidates)
                attendees_->showCandidates(std::move(*opened.candidates));
            else
                attendees_->load();
        });
}

void EducationLogWriteScreen::showSites(QList<Site> sites)
{
    sites_ = std::move(sites);
    siteBox_->clear();
    for (const Site& site : std::as_const(sites_))
        siteBox_->addItem(site.name, site.id);
    if (sites_.size() == 1)
        siteName_->setText(sites_.first().name);
    else if (sites_.isEmpty())
        siteName_->setText(QStringLiteral("배정된 현장 없음"));
    siteHost_->setCurrentIndex(sites_.size() > 1 ? 1 : 0);
    siteBox_->setCurrentIndex(siteBox_->findData(siteId_.value_or(QString())));
    emit sitesShown();
}

void EducationLogWriteScreen::fill(const EducationLog& log)
{
    siteId_ = log.siteId;
    siteBox_->setCurrentIndex(siteBox_->findData(siteId_.value_or(QString())));
    if (log.logDate)
        setDate(*log.logDate);
    const EduKind* kind = EduKind::byCode(log.eduCategory);
    kind_ = kind ? std::optional(kind->code) : std::nullopt;
    specialNo_ = log.specialWorkNo;
    docNo_ = log.docNo.value_or(1);
    docNoBox_->setCurrentIndex(docNoBox_->findData(docNo_));
    hours_ = log.eduHours.value_or(QString());
    if (const auto span = parseHours(hours_)) {
        start_ = span->first;
        end_ = span->second;
    }
    methods_.clear();
    for (const QString& part : log.eduMethod.value_or(QString()).split(QLatin1Char(','))) {
        const QString method = part.trimmed();
        if (!method.isEmpty())
            methods_ << method;
    }
    for (int i = 0; i < chips_.size(); ++i)
        chips_[i]->setChecked(methods_.contains(methods[i]));
    count_->setText(log.eduCount.value_or(QString()));
    instructor_->setText(log.instructor.value_or(QString()));
    workType_->setText(log.workType.value_or(QString()));
    company_->setText(log.companyName.value_or(QString()));
    session_->setPlainText(log.sessionContent.value_or(QString()));
    reviewerSafety_ = log.reviewerSafety.value_or(QString());
    reviewerManager_ = log.reviewerManager.value_or(QString());
    const QString place = log.eduPlace.value_or(QString());
    place_->setText(place.isEmpty() ? defaultPlace : place);
    sealSafety_->setValue(log.sealSafety);
    sealManager_->setValue(log.sealManager);
    signature_ = log.instructorSignature;
    refreshKind();
    refreshHours();
    refreshSignature();
}

// ---- the record ----

QString EducationLogWriteScreen::hoursText(const std::optional<QTime>& start, const std::optional<QTime>& end)
{
    if (!start || !end || !start->isValid() || !end->isValid())
        return {};
    QString text = hhmm(*start) + QStringLiteral(" ~ ") + hhmm(*end);
    const int minutes = (end->hour() * 60 + end->minute()) - (start->hour() * 60 + start->minute());
    if (minutes >= 1) {
        text += QStringLiteral(" (총 %1시간").arg(minutes / 60);
        if (minutes % 60)
            text += QStringLiteral(" %1분").arg(minutes % 60);
        text += QLatin1Char(')');
    }
    return text;
}

std::optional<std::pair<QTime, QTime>> EducationLogWriteScreen::parseHours(const QString& text)
{
    static const QRegularExpression span(QStringLiteral("(\\d{1,2}):(\\d{2})\\s*~\\s*(\\d{1,2}):(\\d{2})"));
    const QRegularExpressionMatch m = span.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    // Unchecked, as stored; an impossible time shows nothing until one is picked.
    return std::pair{QTime(m.captured(1).toInt(), m.captured(2).toInt()),
                     QTime(m.captured(3).toInt(), m.captured(4).toInt())};
}

EducationLog EducationLogWriteScreen::currentLog() const
{
    EducationLog log;
    log.id = docId().value_or(QString());
    log.siteId = siteId_;
    log.logDate = date_;
    log.eduCategory = kind_;
    log.specialWorkNo = kind_ == EduKind::specialCode ? specialNo_ : std::nullopt;
    log.docNo = docNo_;
    log.sessionContent = session_->toPlainText().trimmed();
    log.eduHours = hours_.trimmed();
    log.eduMethod = methods_.join(QStringLiteral(", "));
    log.eduCount = count_->text().trimmed();
    const QString place = place_->text().trimmed();
    log.eduPlace = place.isEmpty() ? defaultPlace : place;
    log.instructor = instructor_->text().trimmed();
    log.workType = workType_->text().trimmed();
    log.companyName = company_->text().trimmed();
    log.reviewerSafety = reviewerSafety_.trimmed();
    log.reviewerManager = reviewerManager_.trimmed();
    log.sealSafety = sealSafety_->value();
    log.sealManager = sealManager_->value();
    log.instructorSignature = signature_;
    return log;
}

QStringList EducationLogWriteScreen::formState() const
{
    EducationLog log = currentLog();
    log.id.clear();  // the row made by the opening or a save is no change of the form
    return DocEditor::formState() << QString::fromUtf8(QJsonDocument(log.toMap()).toJson(QJsonDocument::Compact));
}

// ---- choices ----

void EducationLogWriteScreen::chooseSite(const QString& id)
{
    siteId_ = id;
    siteBox_->setCurrentIndex(siteBox_->findData(id));
    attendees_->load();
}

void EducationLogWriteScreen::setDate(const QDate& date)
{
    date_ = date;
    dateButton_->setText(date.toString(QStringLiteral("yyyy-MM-dd")));
}

void EducationLogWriteScreen::chooseDate(const QDate& date)
{
    setDate(date);
    attendees_->load();
}

void EducationLogWriteScreen::chooseKind(const std::optional<QString>& code)
{
    if (!code)
        return;
    kind_ = code;
    if (*code != EduKind::specialCode)
        specialNo_.reset();
    refreshKind();
    attendees_->load();
}

void EducationLogWriteScreen::chooseSpecialWork(int no)
{
    specialNo_ = no;
    refreshKind();
    attendees_->load();
}

void EducationLogWriteScreen::chooseDocNo(int no)
{
    docNo_ = no > 0 ? no : 1;
    attendees_->load();
}

void EducationLogWriteScreen::toggleMethod(const QString& method, bool on)
{
    methods_.removeAll(method);
    if (on)
        methods_ << method;
    const int index = int(methods.indexOf(method));
    if (QPushButton* chip = chips_.value(index); chip && chip->isChecked() != on)
        chip->setChecked(on);
}

void EducationLogWriteScreen::pickHours()
{
    const std::optional<QTime> start =
        pickTime(this, QStringLiteral("시작 시간"), start_ ? *start_ : QTime(9, 0));
    if (start) {
        start_ = start;
        hours_ = hoursText(start_, end_);
        refreshHours();
    }
    if (!start_)
        return;
    const std::optional<QTime> end = pickTime(this, QStringLiteral("종료 시간"), end_ ? *end_ : QTime(9, 0));
    if (end) {
        end_ = end;
        hours_ = hoursText(start_, end_);
        refreshHours();
    }
}

void EducationLogWriteScreen::pickSpecialWork()
{
    if (const std::optional<int> no = showSpecialWorkPicker(this, specialNo_))
        chooseSpecialWork(*no);
}

void EducationLogWriteScreen::signInstructor()
{
    captureSignature(this, instructor_->text(), QStringLiteral("안전교육 강사 서명"), [this](QString base64) {
        signature_ = base64;
        refreshSignature();
    });
}

void EducationLogWriteScreen::clearInstructorSignature()
{
    signature_.reset();
    refreshSignature();
}

QWidget* EducationLogWriteScreen::siteField() const { return siteHost_->currentWidget(); }

// ---- writes ----

QString EducationLogWriteScreen::siteNameOf(const QString& siteId) const
{
    for (const Site& site : sites_)
        if (site.id == siteId)
            return site.name;
    return {};
}

void EducationLogWriteScreen::saveLog()
{
    commitIme(this, [this] { saveChecked(); });
}

void EducationLogWriteScreen::saveChecked()
{
    if (hasLeft() || isSaving() || refusesWrites())
        return;
    QString refusal;
    if (!kind_)
        refusal = QStringLiteral("교육종류를 선택해주세요");
    else if (*kind_ == EduKind::specialCode && !specialNo_)
        refusal = QStringLiteral("특별교육 작업(호수)을 선택해주세요");
    else if (siteId_.value_or(QString()).isEmpty())
        refusal = QStringLiteral("현장이 지정되지 않았습니다. 관리자에게 문의하세요.");
    if (!refusal.isEmpty()) {
        Toast::show(this, refusal);
        return;
    }
    const EducationLog log = currentLog();
    auto warning = std::make_shared<QString>();
    // Without a row yet (the opening could not make it), the save makes it first.
    save(
        [log, attendees = attendees_->pendingFiling(docId().value_or(QString())), siteName = siteNameOf(log.siteId.value_or(QString())),
         warning](DocumentId& id) { *warning = EducationLogService::save(*id.value(), log, attendees, siteName); },
        [this, warning] {
            if (warning->isEmpty())
                leave();
            else
                leaveSaying(*warning);
        });
}

void EducationLogWriteScreen::output()
{
    if (refusesWrites())
        return;
    const std::optional<OutputSectionResult> chosen = showOutputSectionDialog(this, {}, {QStringLiteral("교육일지")});
    if (!chosen)
        return;
    const EducationLog log = currentLog();
    const std::optional<QString> id = docId();
    const auto write = [log, id] {
        if (id)
            EducationLogService::update(*id, log);
    };
    const auto onError = [this](std::exception_ptr error) { Toast::showFailure(this, QStringLiteral("출력"), error); };
    if (chosen->printChosen) {
        DocOutput::print(
            this,
            [write, log, id] {
                write();
                return EduLogPdf::buildBytes(log, id, {0});
            },
            {}, onError);
        return;
    }
    runAsync(
        this,
        [write, log, id] {
            write();
            return EduLogPdf::saveToFile(log, id, {0});
        },
        [this](QString path) { Toast::show(this, QStringLiteral("저장됨: ") + path); }, onError);
}

void EducationLogWriteScreen::goSection(int index)
{
    if (index != 1 || refusesWrites())
        return;
    // The photo page needs the log's row: made now when the opening could not make it.
    withDocId([this](const QString& id) { writeThenShowPhotos(id); });
}

void EducationLogWriteScreen::writeThenShowPhotos(const QString& id)
{
    runAsync(
        this,
        [log = currentLog(), id] {
            try {
                EducationLogService::update(id, log);
            } catch (...) {
                // The photo page opens anyway.
            }
        },
        [this, address = educationLogAddress + QLatin1Char('/') + id + QStringLiteral("/photos")] {
            if (DesktopRouter* router = DesktopRouter::of(this))
                router->go(address);
        },
        [](std::exception_ptr) {});
}

} // namespace veltaro

#include "moc_education_log_write_screen.cpp"
