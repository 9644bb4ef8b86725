/*
 * Opens a new or stored education log in the editor and carries out its choices, saves, output and
 * the move to the photo page. A choice goes into form_ first; the form reports the part that
 * changed, and formChanged() then updates the widgets and, where needed, the attendees. What is
 * written comes from currentLog(), a copy of the form taken before the work starts, so later
 * typing does not alter a write under way. The page has to be built before either opening runs,
 * because their results are put into its widgets.
 */
#include "desktop/screens/edu/education_log_write_screen.h"

#include "constants/edu/edu_kind.h"
#include "constants/edu/edu_legal_content.h"
#include "desktop/desktop_router.h"
#include "desktop/screens/edu/edu_attendee_card.h"
#include "desktop/screens/edu/education_log_address.h"
#include "desktop/screens/edu/special_work_picker.h"
#include "desktop/widgets/cost/seal_cell.h"
#include "desktop/widgets/kit/attendee_rows.h"
#include "desktop/widgets/kit/doc_output.h"
#include "desktop/widgets/kit/output_section_dialog.h"
#include "desktop/widgets/kit/shc_page_nav.h"
#include "models/edu/education_log.h"
#include "models/sites/site.h"
#include "platform/async/async.h"
#include "platform/async/together.h"
#include "platform/async/user_errors.h"
#include "platform/clock/clock.h"
#include "platform/pdf/pdf_layout.h"
#include "services/edu/edu_log_pdf.h"
#include "services/edu/education_log_service.h"
#include "services/kit/document_save.h"
#include "services/sites/site_service.h"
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

// What opening a stored log brings back in one go. Absent candidates differ from an empty list:
// when they are absent the attendee card loads them itself.
struct EducationLogWriteScreen::Opened {
    QList<Site> sites;
    EducationLog log;
    std::optional<QList<WorkerProfile>> candidates;
};

namespace {

// A failure gives an empty list, so a log can still be opened when the sites cannot be read.
QList<Site> sitesOrNone()
{
    try {
        return SiteService::getScoped();
    } catch (...) {
        return {}; // no site to choose; the save says so
    }
}

} // namespace

EducationLogWriteScreen::EducationLogWriteScreen(std::optional<QString> id, QWidget* parent)
    : DocEditor(
        Site{}, id,
        [this] {
            if (DesktopRouter* router = DesktopRouter::of(this))
                router->go(educationLogAddress);
        },
        parent)
{
    writesTo(EducationLog::table);
    // The date and the change handler come before buildPage(), which already reads the date for
    // its button.
    form_.date = Clock::instance().today();
    form_.onChanged = [this](EducationLogForm::Part part) { formChanged(part); };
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
    // sitesOrNone() catches its own errors, so the empty error handler has nothing of its to
    // report.
    runAsync(
        this, [] { return sitesOrNone(); },
        [this](QList<Site> sites) {
            showSites(std::move(sites));
            if (!sites_.isEmpty())
                chooseSite(sites_.first().id);
            // The draft carries the form's site: a site manager's row without one is refused.
            createOnOpen([draft = currentLog(), id = newRowId()] { return EducationLogService::create(draft, id); },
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
            // Each task writes to different members of opened, so they need no lock between them.
            runTogether(
                {[&] { opened.sites = sitesOrNone(); },
                 [&] { std::tie(opened.log, opened.candidates) = EducationLogService::getWithCandidates(id); }});
            return opened;
        },
        [this](Opened opened) {
            // The sites go in first because fill() looks up the log's site in the box. The
            // candidates follow once the form holds the record they belong to.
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
    // Two or more sites show the box, while one or none shows the plain name.
    siteHost_->setCurrentIndex(sites_.size() > 1 ? 1 : 0);
    // A site that is not in the list gives -1, which leaves the box without a selection. The form
    // keeps its id all the same.
    siteBox_->setCurrentIndex(siteBox_->findData(form_.siteId.value_or(QString())));
    emit sitesShown();
}

void EducationLogWriteScreen::fill(const EducationLog& log)
{
    form_.fill(log);
    // The inputs write back into the form as they are set: the same values.
    siteBox_->setCurrentIndex(siteBox_->findData(form_.siteId.value_or(QString())));
    dateButton_->setText(form_.date.toString(QStringLiteral("yyyy-MM-dd")));
    docNoBox_->setCurrentIndex(docNoBox_->findData(form_.docNo));
    // The loop works on a copy because checking a chip calls a handler that can reach
    // form_.methods.
    const QStringList chosen = form_.methods;
    for (int i = 0; i < chips_.size(); ++i)
        chips_[i]->setChecked(chosen.contains(methods[i]));
    count_->setText(form_.count);
    instructor_->setText(form_.instructor);
    workType_->setText(form_.workType);
    company_->setText(form_.company);
    session_->setPlainText(form_.session);
    place_->setText(form_.place);
    sealSafety_->setValue(form_.sealSafety);
    sealManager_->setValue(form_.sealManager);
    refreshKind();
    refreshHours();
    refreshSignature();
}

// Before the row exists the record carries an empty id.
EducationLog EducationLogWriteScreen::currentLog() const { return form_.log(docId().value_or(QString())); }

QStringList EducationLogWriteScreen::formState() const
{
    // The record becomes one line of compact JSON beside the state of the base editor, so every
    // field that toMap() writes takes part in it.
    EducationLog log = currentLog();
    log.id.clear(); // the row made by the opening or a save is no change of the form
    return DocEditor::formState() << QString::fromUtf8(QJsonDocument(log.toMap()).toJson(QJsonDocument::Compact));
}

// ---- choices ----

void EducationLogWriteScreen::formChanged(EducationLogForm::Part part)
{
    using Part = EducationLogForm::Part;
    // The document number and the texts need no update here, as they come from the very inputs
    // that show them.
    switch (part) {
    case Part::site: siteBox_->setCurrentIndex(siteBox_->findData(form_.siteId.value_or(QString()))); break;
    case Part::date: dateButton_->setText(form_.date.toString(QStringLiteral("yyyy-MM-dd"))); break;
    case Part::kind: refreshKind(); break;
    case Part::hours: refreshHours(); break;
    case Part::methods:
        // Only the chips that differ from the form are set, so the others send no signal.
        for (int i = 0; i < chips_.size(); ++i)
            if (const bool on = form_.methods.contains(methods[i]); chips_[i]->isChecked() != on)
                chips_[i]->setChecked(on);
        break;
    case Part::signature: refreshSignature(); break;
    case Part::docNo:
    case Part::text: break;
    }
    // The attendees offered depend on the site, the day, the kind and the document number.
    if (part == Part::site || part == Part::date || part == Part::kind || part == Part::docNo)
        attendees_->load();
}

void EducationLogWriteScreen::chooseSite(const QString& id) { form_.setSite(id); }

void EducationLogWriteScreen::chooseDate(const QDate& date) { form_.setDate(date); }

void EducationLogWriteScreen::chooseKind(const std::optional<QString>& code) { form_.setKind(code); }

void EducationLogWriteScreen::chooseSpecialWork(int no) { form_.setSpecialWork(no); }

void EducationLogWriteScreen::chooseDocNo(int no) { form_.setDocNo(no); }

void EducationLogWriteScreen::toggleMethod(const QString& method, bool on) { form_.setMethod(method, on); }

void EducationLogWriteScreen::pickHours()
{
    // Cancelling the first picker leaves the start as it is and goes on to the end. With a start
    // of 10:00, cancelling and then picking 12:00 changes the end alone.
    if (const std::optional<QTime> start =
            pickTime(this, QStringLiteral("시작 시간"), form_.start.value_or(QTime(9, 0))))
        form_.setStart(*start);
    // An end is asked for only when there is a start, be it new or from before.
    if (!form_.start)
        return;
    if (const std::optional<QTime> end = pickTime(this, QStringLiteral("종료 시간"), form_.end.value_or(QTime(9, 0))))
        form_.setEnd(*end);
}

void EducationLogWriteScreen::pickSpecialWork()
{
    if (const std::optional<int> no = showSpecialWorkPicker(this, form_.specialNo))
        chooseSpecialWork(*no);
}

void EducationLogWriteScreen::signInstructor()
{
    captureSignature(this, form_.instructor, QStringLiteral("안전교육 강사 서명"),
                     [this](QString base64) { form_.setSignature(base64); });
}

void EducationLogWriteScreen::clearInstructorSignature() { form_.setSignature(std::nullopt); }

QWidget* EducationLogWriteScreen::siteField() const { return siteHost_->currentWidget(); }

// ---- writes ----

QString EducationLogWriteScreen::siteNameOf(const QString& siteId) const
{
    // An id that is not among the sites gives an empty name.
    for (const Site& site : sites_)
        if (site.id == siteId)
            return site.name;
    return {};
}

void EducationLogWriteScreen::saveLog()
{
    // The checks run as a callback of commitIme, so that text still being composed in an input
    // method can reach the form before it is read.
    commitIme(this, [this] { saveChecked(); });
}

void EducationLogWriteScreen::saveChecked()
{
    // Tested here and not in saveLog(), because the state can change before the callback runs.
    if (hasLeft() || isSaving() || refusesWrites())
        return;
    // The first rule that is broken gives the message: the kind, then the number for special
    // training, then the site. The kind is read only after the first test has shown that it is
    // there.
    QString refusal;
    if (!form_.kind)
        refusal = QStringLiteral("교육종류를 선택해주세요");
    else if (*form_.kind == EduKind::specialCode && !form_.specialNo)
        refusal = QStringLiteral("특별교육 작업(호수)을 선택해주세요");
    else if (form_.siteId.value_or(QString()).isEmpty())
        refusal = QStringLiteral("현장이 지정되지 않았습니다. 관리자에게 문의하세요.");
    if (!refusal.isEmpty()) {
        Toast::show(this, refusal);
        return;
    }
    // The record, the pending attendees and the site's name are all collected before the write
    // begins, so the write need not touch the widgets. The screen is left only after it succeeds.
    const EducationLog log = currentLog();
    // Without a row yet (the opening could not make it), the save makes it first.
    save([log, attendees = attendees_->pendingFiling(docId().value_or(QString())),
          siteName = siteNameOf(log.siteId.value_or(QString()))](
             DocumentId& id) { EducationLogService::save(*id.value(), log, attendees, siteName); },
         [this] { leave(); });
}

void EducationLogWriteScreen::output()
{
    if (refusesWrites())
        return;
    const std::optional<OutputSectionResult> chosen = showOutputSectionDialog(this, {}, {QStringLiteral("교육일지")});
    if (!chosen)
        return;
    // Taken after the dialog closes, so the write and the PDF use the same record.
    const EducationLog log = currentLog();
    const std::optional<QString> id = docId();
    const auto write = [log, id] {
        // Without a row there is nothing to update, and the PDF is made from the record in memory
        // alone.
        if (id)
            EducationLogService::update(*id, log);
    };
    const auto onError = [this](std::exception_ptr error) { Toast::showFailure(this, QStringLiteral("출력"), error); };
    if (chosen->printChosen) {
        DocOutput::print(
            this,
            [write, log, id] {
                // The row is written before the PDF is built, within the same work. If the write
                // throws, no PDF is made and the error goes to onError.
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
    // Index 0 is this page, so picking it does nothing.
    if (index != 1)
        return;
    // The photo page needs the log's row: the write makes it when the opening could not.
    writeThenGo([log = currentLog()](DocumentId& id) { EducationLogService::update(*id.value(), log); },
                [this] {
                    // The id is read after the write, which may only just have made the row. For
                    // "a1" the address ends in "/a1/photos", and without an id it is empty.
                    return docId() ? educationLogAddress + QLatin1Char('/') + *docId() + QStringLiteral("/photos")
                                   : QString();
                });
}

} // namespace veltaro

#include "moc_education_log_write_screen.cpp"
