#include "desktop/screens/edu/education_log_write_screen.h"

#include "constants/edu/edu_kind.h"
#include "constants/edu/edu_legal_content.h"
#include "desktop/desktop_router.h"
#include "desktop/screens/edu/edu_attendee_card.h"
#include "desktop/screens/edu/special_work_picker.h"
#include "desktop/widgets/core/attendee_rows.h"
#include "desktop/widgets/core/doc_output.h"
#include "desktop/widgets/core/output_section_dialog.h"
#include "desktop/widgets/core/shc_page_nav.h"
#include "desktop/widgets/cost/seal_cell.h"
#include "platform/async/user_errors.h"
#include "platform/clock/clock.h"
#include "platform/pdf/pdf_layout.h"
#include "services/core/site_service.h"
#include "services/edu/edu_log_pdf.h"
#include "services/edu/education_log_service.h"
#include "theme/app_colors.h"
#include "theme/theme_roles.h"
#include "utils/ime.h"
#include "widgets/controls.h"
#include "widgets/date_picker.h"
#include "widgets/svg_icon.h"
#include "widgets/time_picker.h"
#include "widgets/toast.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDebug>
#include <QGridLayout>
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
};

namespace {
const QString kBase = QStringLiteral("/desktop/edu");
const QString kPickHours = QStringLiteral("시간 선택");
const QDate kFirstDay(2020, 1, 1);
const QDate kLastDay(2100, 1, 1);
constexpr int kFormWidth = 820;

// Site and date side by side from 560 pixels, else one over the other.
class WrapRow final : public QWidget {
public:
    WrapRow(QWidget* first, QWidget* second)
    {
        box_ = new QBoxLayout(QBoxLayout::LeftToRight, this);
        box_->setContentsMargins(0, 0, 0, 0);
        box_->setSpacing(12);
        box_->addWidget(first, 1);
        box_->addWidget(second, 1);
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        const auto direction = event->size().width() >= 560 ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
        if (box_->direction() != direction)
            box_->setDirection(direction);
    }

private:
    QBoxLayout* box_;
};

QString hhmm(const QTime& t) { return t.toString(QStringLiteral("HH:mm")); }

QList<Site> sitesOrNone()
{
    try {
        return SiteService::getScoped();
    } catch (...) {
        return {};  // no site to choose; the save says so
    }
}

QWidget* card(const QString& title, const QString& note = {})
{
    auto* frame = new QFrame;
    setRole(frame, "eduCard");
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(16, 12, 16, 14);
    column->setSpacing(8);
    auto* head = new QHBoxLayout;
    head->setSpacing(8);
    head->addWidget(styledLabel(title, "eduCardTitle"));
    if (!note.isEmpty())
        head->addWidget(styledLabel(note, "eduHint"));
    head->addStretch(1);
    column->addLayout(head);
    return frame;
}

QLineEdit* cellInput()
{
    auto* field = new QLineEdit;
    setRole(field, "eduCellInput");
    field->setAlignment(Qt::AlignCenter);
    return field;
}

QWidget* labelCell(const QString& text)
{
    QLabel* label = styledLabel(text, "eduLabelCell");
    label->setAlignment(Qt::AlignCenter);
    label->setMinimumHeight(40);
    return label;
}

QWidget* valueCell(QWidget* content)
{
    auto* frame = new QFrame;
    setRole(frame, "eduValueCell");
    frame->setMinimumHeight(40);
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(4, 2, 4, 2);
    if (content)
        row->addWidget(content);
    return frame;
}

QWidget* contentBlock(const QString& title, const QStringList& lines)
{
    auto* block = new QWidget;
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    if (!title.isEmpty()) {
        QLabel* heading = styledLabel(title, "eduBlockTitle");
        heading->setWordWrap(true);
        column->addWidget(heading);
    }
    auto* box = new QFrame;
    setRole(box, "eduContentBox");
    auto* boxColumn = new QVBoxLayout(box);
    boxColumn->setContentsMargins(12, 10, 12, 10);
    boxColumn->setSpacing(4);
    if (lines.isEmpty())
        boxColumn->addWidget(styledLabel(QStringLiteral("표시할 교육내용이 없습니다."), "eduHint"));
    for (const QString& line : lines) {
        QLabel* label = styledLabel(QStringLiteral("○ ") + line, "eduContentLine");
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        boxColumn->addWidget(label);
    }
    column->addWidget(box);
    return block;
}
} // namespace

EducationLogWriteScreen::EducationLogWriteScreen(std::optional<QString> id, QWidget* parent)
    : DocEditor(Site{}, id,
                [this] {
                    if (DesktopRouter* router = DesktopRouter::of(this))
                        router->go(kBase);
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
                         [this] { attendees_->load(); },
                         [this](std::exception_ptr error) { Toast::showFailure(this, QStringLiteral("초기화"), error); });
        },
        [](std::exception_ptr) {});
}

void EducationLogWriteScreen::openStored(const QString& id)
{
    loadOnOpen<Opened>([id] { return Opened{sitesOrNone(), EducationLogService::getById(id)}; },
                       [this](Opened opened) {
                           showSites(std::move(opened.sites));
                           fill(opened.log);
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
    else if (!docId())
        refusal = QStringLiteral("초기화 중입니다. 잠시 후 다시 시도해주세요");
    else if (siteId_.value_or(QString()).isEmpty())
        refusal = QStringLiteral("현장이 지정되지 않았습니다. 관리자에게 문의하세요.");
    if (!refusal.isEmpty()) {
        Toast::show(this, refusal);
        return;
    }
    const EducationLog log = currentLog();
    auto warning = std::make_shared<QString>();
    save(
        [log, attendees = attendees_->pendingFiling(*docId()), siteName = siteNameOf(log.siteId.value_or(QString())),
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
    const std::optional<QString> id = docId();
    if (index != 1 || !id || refusesWrites())
        return;
    runAsync(
        this,
        [log = currentLog(), id = *id] {
            try {
                EducationLogService::update(id, log);
            } catch (...) {
                // The photo page opens anyway.
            }
        },
        [this, address = kBase + QLatin1Char('/') + *id + QStringLiteral("/photos")] {
            if (DesktopRouter* router = DesktopRouter::of(this))
                router->go(address);
        },
        [](std::exception_ptr) {});
}

// ---- faces ----

void EducationLogWriteScreen::refreshKind()
{
    const int index = kindBox_->findData(kind_.value_or(QString()));
    if (kindBox_->currentIndex() != index) {
        const QSignalBlocker quiet(kindBox_);
        kindBox_->setCurrentIndex(index);
    }
    const bool special = kind_ == EduKind::specialCode;
    specialRow_->setVisible(special);
    specialLine_->setText(specialNo_ ? QStringLiteral("제%1호 — %2").arg(*specialNo_).arg(EduContentStd1::specialName(*specialNo_))
                                     : QStringLiteral("특별교육 작업(호수)을 선택하세요."));
    setRole(specialLine_, specialNo_ ? "eduSpecialChosen" : "eduHint");
    specialButton_->setText(specialNo_ ? QStringLiteral("변경") : QStringLiteral("작업 선택"));
    refreshLegal();
}

void EducationLogWriteScreen::refreshHours()
{
    const QString shown = hoursText(start_, end_);
    hoursButton_->setText(shown.isEmpty() ? kPickHours : shown);
}

void EducationLogWriteScreen::refreshSignature()
{
    const QImage image = signature_ ? pdf::decodeBase64Image(*signature_) : QImage();
    if (image.isNull()) {
        signatureView_->setPixmap(QPixmap());
        signatureView_->setText(QStringLiteral("(미입력)"));
    } else {
        signatureView_->setPixmap(
            QPixmap::fromImage(image.scaled(QSize(160, 56), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    }
    signButton_->setText(signature_ ? QStringLiteral("다시 서명") : QStringLiteral("서명하기"));
    signClear_->setVisible(signature_.has_value());
}

void EducationLogWriteScreen::refreshLegal()
{
    while (QLayoutItem* item = legalLayout_->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    const auto note = [](const QString& text) {
        QLabel* label = styledLabel(text, "eduHint");
        label->setObjectName(QStringLiteral("legalNote"));
        return label;
    };
    if (!kind_)
        legalLayout_->addWidget(note(QStringLiteral("교육종류를 선택하면 법정 교육내용이 표시됩니다.")));
    else if (*kind_ != EduKind::specialCode)
        legalLayout_->addWidget(contentBlock({}, EduContentStd1::legalContents(kind_)));
    else if (!specialNo_)
        legalLayout_->addWidget(note(QStringLiteral("특별교육 작업(호수)을 선택하면 교육내용이 표시됩니다.")));
    else {
        legalLayout_->addWidget(contentBlock(QStringLiteral("공통내용 (채용 시)"), EduContentStd1::specialCommon()));
        legalLayout_->addWidget(contentBlock(
            QStringLiteral("개별내용 제%1호 — %2").arg(*specialNo_).arg(EduContentStd1::specialName(*specialNo_)),
            EduContentStd1::specialContents(*specialNo_)));
    }
}

QWidget* EducationLogWriteScreen::buildPage()
{
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(16, 12, 16, 8);
    column->setSpacing(8);
    QPushButton* print = outlinedButton(QStringLiteral("print"), QStringLiteral("출력"));
    print->setObjectName(QStringLiteral("outputButton"));
    connect(print, &QPushButton::clicked, this, [this] { output(); });
    column->addWidget(buildHeader(docId() ? QStringLiteral("교육일지 수정") : QStringLiteral("교육일지 작성"), {print},
                                  [this] { saveLog(); }));

    auto* form = new QWidget;
    form->setMaximumWidth(kFormWidth);
    auto* formColumn = new QVBoxLayout(form);
    formColumn->setContentsMargins(8, 8, 8, 24);
    formColumn->setSpacing(12);
    QLabel* heading = styledLabel(QStringLiteral("안전·보건 교육일지"), "eduFormTitle");
    heading->setAlignment(Qt::AlignCenter);
    formColumn->addWidget(heading);
    QLabel* basis = styledLabel(QStringLiteral("산업안전보건법 시행규칙 제26조"), "eduHint");
    basis->setAlignment(Qt::AlignCenter);
    formColumn->addWidget(basis);
    formColumn->addWidget(topRow());
    formColumn->addWidget(kindCard());
    formColumn->addWidget(infoTable());
    formColumn->addWidget(sealRow());
    formColumn->addWidget(signatureCard());
    formColumn->addWidget(legalCard());
    formColumn->addWidget(sessionCard());
    attendees_ = new EduAttendeeCard({.logId = [this] { return docId(); }, .form = [this] { return currentLog(); },
                                      .count = count_});
    formColumn->addWidget(attendees_);
    formColumn->addStretch(1);
    auto* centre = new QWidget;
    auto* centring = new QHBoxLayout(centre);
    centring->setContentsMargins(0, 0, 0, 0);
    centring->addWidget(form);
    column->addWidget(plainScrollArea(centre), 1);

    nav_ = new ShcPageNav(0, [this](int index) { goSection(index); },
                          {QStringLiteral("교육일지"), QStringLiteral("사진대지")});
    column->addWidget(nav_);
    refreshKind();
    refreshHours();
    refreshSignature();
    return page;
}

QWidget* EducationLogWriteScreen::topRow()
{
    auto* site = new QWidget;
    auto* siteRow = new QHBoxLayout(site);
    siteRow->setContentsMargins(0, 0, 0, 0);
    siteRow->addWidget(styledLabel(QStringLiteral("현장: "), "eduFieldLabel"));
    siteHost_ = new QStackedWidget;
    siteName_ = styledLabel(QStringLiteral("배정된 현장 없음"), "eduFieldValue");
    siteName_->setObjectName(QStringLiteral("siteName"));
    siteHost_->addWidget(siteName_);
    siteBox_ = new QComboBox;
    siteBox_->setObjectName(QStringLiteral("siteBox"));
    siteBox_->setPlaceholderText(QStringLiteral("현장 선택"));
    connect(siteBox_, &QComboBox::activated, this, [this](int index) { chooseSite(siteBox_->itemData(index).toString()); });
    siteHost_->addWidget(siteBox_);
    siteHost_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    siteRow->addWidget(siteHost_, 1);

    auto* date = new QWidget;
    auto* dateRow = new QHBoxLayout(date);
    dateRow->setContentsMargins(0, 0, 0, 0);
    dateRow->addWidget(styledLabel(QStringLiteral("교육일자: "), "eduFieldLabel"));
    dateButton_ = new QPushButton(svgIcon(QStringLiteral("calendar"), AppColors::primary, 18),
                                  date_.toString(QStringLiteral("yyyy-MM-dd")));
    dateButton_->setObjectName(QStringLiteral("dateButton"));
    setRole(dateButton_, "eduTextButton");
    dateButton_->setCursor(Qt::PointingHandCursor);
    connect(dateButton_, &QPushButton::clicked, this, [this] {
        if (const std::optional<QDate> day = pickDate(this, date_, kFirstDay, kLastDay))
            chooseDate(*day);
    });
    dateRow->addWidget(dateButton_);
    dateRow->addStretch(1);
    return new WrapRow(site, date);
}

QWidget* EducationLogWriteScreen::kindCard()
{
    QWidget* frame = card(QStringLiteral("교육종류 · 문서번호"));
    auto* column = static_cast<QVBoxLayout*>(frame->layout());
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    auto* kindColumn = new QVBoxLayout;
    kindColumn->addWidget(styledLabel(QStringLiteral("교육종류"), "eduFieldLabel"));
    kindBox_ = new QComboBox;
    kindBox_->setObjectName(QStringLiteral("kindBox"));
    kindBox_->setPlaceholderText(QStringLiteral("교육종류 선택"));
    for (const EduKind& kind : EduKind::all())
        kindBox_->addItem(kind.label, kind.code);
    kindBox_->setCurrentIndex(-1);
    connect(kindBox_, &QComboBox::activated, this,
            [this](int index) { chooseKind(kindBox_->itemData(index).toString()); });
    kindColumn->addWidget(kindBox_);
    row->addLayout(kindColumn, 1);
    auto* docColumn = new QVBoxLayout;
    docColumn->addWidget(styledLabel(QStringLiteral("문서번호"), "eduFieldLabel"));
    docNoBox_ = new QComboBox;
    docNoBox_->setObjectName(QStringLiteral("docNoBox"));
    docNoBox_->setFixedWidth(130);
    for (int no = 1; no <= 5; ++no)
        docNoBox_->addItem(QStringLiteral("제%1호").arg(no), no);
    connect(docNoBox_, &QComboBox::activated, this, [this](int index) { chooseDocNo(docNoBox_->itemData(index).toInt()); });
    docColumn->addWidget(docNoBox_);
    row->addLayout(docColumn);
    column->addLayout(row);

    specialRow_ = new QWidget;
    auto* specialLayout = new QHBoxLayout(specialRow_);
    specialLayout->setContentsMargins(0, 4, 0, 0);
    specialLine_ = styledLabel({}, "eduHint");
    specialLine_->setObjectName(QStringLiteral("specialLine"));
    specialLine_->setWordWrap(true);
    specialLayout->addWidget(specialLine_, 1);
    specialButton_ = outlinedButton(QStringLiteral("checklist"), QStringLiteral("작업 선택"));
    specialButton_->setObjectName(QStringLiteral("specialButton"));
    connect(specialButton_, &QPushButton::clicked, this, [this] { pickSpecialWork(); });
    specialLayout->addWidget(specialButton_);
    column->addWidget(specialRow_);
    return frame;
}

QWidget* EducationLogWriteScreen::infoTable()
{
    auto* host = new QFrame;
    setRole(host, "eduTable");
    auto* grid = new QGridLayout(host);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    hoursButton_ = new QPushButton(kPickHours);
    hoursButton_->setObjectName(QStringLiteral("hoursButton"));
    setRole(hoursButton_, "eduTextButton");
    hoursButton_->setCursor(Qt::PointingHandCursor);
    connect(hoursButton_, &QPushButton::clicked, this, [this] { pickHours(); });

    auto* chipsHost = new QWidget;
    auto* chipsRow = new QHBoxLayout(chipsHost);
    chipsRow->setContentsMargins(0, 0, 0, 0);
    chipsRow->setSpacing(6);
    for (const QString& method : methods) {
        auto* chip = new QPushButton(method);
        chip->setCheckable(true);
        chip->setCursor(Qt::PointingHandCursor);
        setRole(chip, "eduChip");
        connect(chip, &QPushButton::toggled, this, [this, method](bool on) {
            if (methods_.contains(method) != on)
                toggleMethod(method, on);
        });
        chips_ << chip;
        chipsRow->addWidget(chip);
    }
    chipsRow->addStretch(1);

    count_ = cellInput();
    count_->setObjectName(QStringLiteral("countField"));
    place_ = cellInput();
    place_->setObjectName(QStringLiteral("placeField"));
    place_->setText(defaultPlace);
    instructor_ = cellInput();
    instructor_->setObjectName(QStringLiteral("instructorField"));
    workType_ = cellInput();
    workType_->setObjectName(QStringLiteral("workTypeField"));
    company_ = cellInput();
    company_->setObjectName(QStringLiteral("companyField"));
    connect(company_, &QLineEdit::editingFinished, this, [this] { attendees_->load(); });

    const QList<std::tuple<QString, QWidget*, QString, QWidget*>> rows{
        {QStringLiteral("교육시간"), hoursButton_, QStringLiteral("교육방법"), chipsHost},
        {QStringLiteral("교육인원"), count_, QStringLiteral("교육장소"), place_},
        {QStringLiteral("강사"), instructor_, QStringLiteral("공종"), workType_},
        {QStringLiteral("업체명"), company_, QString(), nullptr},
    };
    for (int r = 0; r < rows.size(); ++r) {
        const auto& [leftLabel, left, rightLabel, right] = rows[r];
        grid->addWidget(labelCell(leftLabel), r, 0);
        grid->addWidget(valueCell(left), r, 1);
        grid->addWidget(labelCell(rightLabel), r, 2);
        grid->addWidget(valueCell(right), r, 3);
    }
    const int stretch[] = {16, 34, 16, 34};
    for (int c = 0; c < 4; ++c)
        grid->setColumnStretch(c, stretch[c]);
    return host;
}

QWidget* EducationLogWriteScreen::sealRow()
{
    auto* host = new QFrame;
    setRole(host, "eduTable");
    auto* grid = new QGridLayout(host);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    sealSafety_ = new SealCell(nullptr, QStringLiteral("도장등록"));
    sealSafety_->setObjectName(QStringLiteral("sealSafety"));
    sealManager_ = new SealCell(nullptr, QStringLiteral("도장등록"));
    sealManager_->setObjectName(QStringLiteral("sealManager"));
    const auto guide = [] {
        QLabel* label = styledLabel(QStringLiteral("고정비율 285 X 285 입니다"), "eduGuideCell");
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        return label;
    };
    const QList<QWidget*> cells{labelCell(QStringLiteral("검토")), guide(), sealSafety_,
                                labelCell(QStringLiteral("승인")), guide(), sealManager_};
    const int stretch[] = {16, 24, 10, 16, 24, 10};
    for (int c = 0; c < cells.size(); ++c) {
        cells[c]->setMinimumHeight(56);
        grid->addWidget(cells[c], 0, c);
        grid->setColumnStretch(c, stretch[c]);
    }
    return host;
}

QWidget* EducationLogWriteScreen::signatureCard()
{
    QWidget* frame = card(QStringLiteral("안전교육 강사 서명"));
    auto* row = new QHBoxLayout;
    signatureView_ = styledLabel(QStringLiteral("(미입력)"), "eduHint");
    signatureView_->setObjectName(QStringLiteral("signatureView"));
    signatureView_->setFixedSize(160, 56);
    signatureView_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    row->addWidget(signatureView_);
    row->addStretch(1);
    signButton_ = outlinedButton(QStringLiteral("draw"), QStringLiteral("서명하기"));
    signButton_->setObjectName(QStringLiteral("signButton"));
    connect(signButton_, &QPushButton::clicked, this, [this] { signInstructor(); });
    row->addWidget(signButton_);
    signClear_ = new QPushButton(QStringLiteral("삭제"));
    signClear_->setObjectName(QStringLiteral("signClear"));
    setRole(signClear_, "eduDangerText");
    signClear_->setCursor(Qt::PointingHandCursor);
    connect(signClear_, &QPushButton::clicked, this, [this] { clearInstructorSignature(); });
    row->addWidget(signClear_);
    static_cast<QVBoxLayout*>(frame->layout())->addLayout(row);
    return frame;
}

QWidget* EducationLogWriteScreen::legalCard()
{
    QWidget* frame = card(QStringLiteral("법정 교육내용"), QStringLiteral("(별표5 기준 자동 표시 · 수정 불가)"));
    legalBody_ = new QWidget;
    legalBody_->setObjectName(QStringLiteral("legalBody"));
    legalLayout_ = new QVBoxLayout(legalBody_);
    legalLayout_->setContentsMargins(0, 0, 0, 0);
    legalLayout_->setSpacing(10);
    static_cast<QVBoxLayout*>(frame->layout())->addWidget(legalBody_);
    return frame;
}

QWidget* EducationLogWriteScreen::sessionCard()
{
    QWidget* frame = card(QStringLiteral("교육 실시 내용"));
    session_ = new QPlainTextEdit;
    session_->setObjectName(QStringLiteral("sessionField"));
    session_->setPlaceholderText(QStringLiteral("실제 교육에서 다룬 내용을 자유롭게 입력하세요."));
    setRole(session_, "eduMultiline");
    const int line = session_->fontMetrics().lineSpacing();
    session_->setMinimumHeight(line * 4 + 16);
    session_->setMaximumHeight(line * 6 + 16);
    static_cast<QVBoxLayout*>(frame->layout())->addWidget(session_);
    return frame;
}

} // namespace veltaro

#include "moc_education_log_write_screen.cpp"
