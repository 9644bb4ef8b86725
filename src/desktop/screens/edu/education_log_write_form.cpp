// The education log editor's face: how the form is laid out and how its parts show the
// record. What the editor does with the record is in education_log_write_screen.cpp.
#include "desktop/screens/edu/education_log_write_screen.h"

#include "constants/edu/edu_kind.h"
#include "constants/edu/edu_legal_content.h"
#include "desktop/screens/edu/edu_attendee_card.h"
#include "desktop/widgets/cost/seal_cell.h"
#include "desktop/widgets/kit/attendee_rows.h"
#include "desktop/widgets/kit/form_sheet.h"
#include "desktop/widgets/kit/shc_page_nav.h"
#include "platform/pdf/pdf_layout.h"
#include "theme/app_colors.h"
#include "theme/theme_roles.h"
#include "widgets/controls.h"
#include "widgets/date_picker.h"
#include "widgets/fitted_pixmap.h"
#include "widgets/svg_icon.h"
#include "widgets/time_picker.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>

namespace veltaro {

namespace {
// Used both as the button's first text and by refreshHours() when there are no hours to show.
const QString kPickHours = QStringLiteral("시간 선택");
// The two days passed to the date picker as its limits.
const QDate kFirstDay(2020, 1, 1);
const QDate kLastDay(2100, 1, 1);
constexpr int kFormWidth = 820;

// Site and date side by side from 560 pixels, else one over the other.
class WrapRow final : public QWidget {
public:
    // Equal stretch gives both widgets the same share of the width when they stand side by side.
    // Adding them to the layout also makes this row their parent, so it deletes them.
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
        // The layout is touched only when the width crosses the limit: going from 700 to 559
        // pixels stacks the two, and going on from 559 to 400 changes nothing.
        if (box_->direction() != direction)
            box_->setDirection(direction);
    }

private:
    QBoxLayout* box_;
};

// Returns a frame whose layout already holds the heading row. Callers cast that layout to
// QVBoxLayout and append their content below the heading, so it has to stay a QVBoxLayout: the
// casts are static and would not notice another type.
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
    // Keeps the title and the note together at the left edge.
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

// Null content is allowed and gives an empty cell of the usual height. infoTable() uses this to
// close the right half of its last row.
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

// An empty title leaves the heading out, which refreshLegal() uses for the kinds that have a
// single block of content.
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
    // An empty list still gives a box, with a hint in place of the lines.
    if (lines.isEmpty())
        boxColumn->addWidget(styledLabel(QStringLiteral("표시할 교육내용이 없습니다."), "eduHint"));
    for (const QString& line : lines) {
        QLabel* label = styledLabel(QStringLiteral("○ ") + line, "eduContentLine");
        // QLabel guesses the format of its text by default. Fixing it to plain text shows angle
        // brackets and similar characters as they are written.
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        boxColumn->addWidget(label);
    }
    column->addWidget(box);
    return block;
}
} // namespace

// Brings everything that depends on the kind into line with the form: the box, the row for the
// special work and the legal content. It reads form_ and writes widgets only, so it can be called
// at any time once the page is built.
void EducationLogWriteScreen::refreshKind()
{
    // findData gives -1 for a code that is not in the list, and setting -1 clears the selection so
    // that the placeholder shows.
    const int index = kindBox_->findData(form_.kind.value_or(QString()));
    if (kindBox_->currentIndex() != index) {
        // The form already holds this kind, so the box keeps its signals to itself while it
        // catches up.
        const QSignalBlocker quiet(kindBox_);
        kindBox_->setCurrentIndex(index);
    }
    // Without a kind this comparison is false, so the row for the special work stays hidden until
    // that kind is chosen.
    const bool special = form_.kind == EduKind::specialCode;
    specialRow_->setVisible(special);
    const std::optional<int> no = form_.specialNo;
    // With number 5 the line reads "제5호 — " followed by the name of that work. Without a number it
    // asks for one.
    specialLine_->setText(no ? QStringLiteral("제%1호 — %2").arg(*no).arg(EduContentStd1::specialName(*no))
                             : QStringLiteral("특별교육 작업(호수)을 선택하세요."));
    setRole(specialLine_, no ? "eduSpecialChosen" : "eduHint");
    specialButton_->setText(no ? QStringLiteral("변경") : QStringLiteral("작업 선택"));
    // The legal content depends on both the kind and the number, so it is rebuilt whenever either
    // is shown anew.
    refreshLegal();
}

void EducationLogWriteScreen::refreshHours()
{
    // An empty text from the form means there is nothing to show yet, and the button goes back to
    // its prompt.
    const QString shown = EducationLogForm::hoursText(form_.start, form_.end);
    hoursButton_->setText(shown.isEmpty() ? kPickHours : shown);
}

// The picture and the buttons follow different tests. A stored signature that cannot be decoded
// shows as not entered, yet the buttons still offer to sign again and to delete, because the form
// does hold a value.
void EducationLogWriteScreen::refreshSignature()
{
    const std::optional<QString>& signature = form_.signature;
    const QImage image = signature ? pdf::decodeBase64Image(*signature) : QImage();
    if (image.isNull()) {
        signatureView_->setPixmap(QPixmap());
        signatureView_->setText(QStringLiteral("(미입력)"));
    } else {
        // The size is that of the fixed view in signatureCard(), so the two have to change
        // together. The device pixel ratio is passed along for screens with scaling. Setting a
        // pixmap also removes the label's text.
        signatureView_->setPixmap(inkedPixmap(image, QSize(160, 56), signatureView_->devicePixelRatioF()));
    }
    signButton_->setText(signature ? QStringLiteral("다시 서명") : QStringLiteral("서명하기"));
    signClear_->setVisible(signature.has_value());
}

// Rebuilds the content from nothing on each call. There are four cases: no kind, an ordinary kind,
// the special kind without a number, and the special kind with one. The first and third show a
// note that says what to choose.
void EducationLogWriteScreen::refreshLegal()
{
    // takeAt hands the layout item over to the caller, so it is deleted here. Deleting an item
    // does not delete the widget it stands for, which is why the widget is dealt with separately.
    while (QLayoutItem* item = legalLayout_->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // deleteLater waits for the event loop, and until then the old widget would still be
            // drawn over the new content. Hiding it takes it off the page at once.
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
    // The order of these tests matters: the kind is read only after it is known to be there, and
    // the special number only after the branch that handles its absence.
    if (!form_.kind)
        legalLayout_->addWidget(note(QStringLiteral("교육종류를 선택하면 법정 교육내용이 표시됩니다.")));
    else if (*form_.kind != EduKind::specialCode)
        legalLayout_->addWidget(contentBlock({}, EduContentStd1::legalContents(form_.kind)));
    else if (!form_.specialNo)
        legalLayout_->addWidget(note(QStringLiteral("특별교육 작업(호수)을 선택하면 교육내용이 표시됩니다.")));
    else {
        // Special training shows two blocks, first the content common to all such work and then
        // the content of the chosen number.
        legalLayout_->addWidget(contentBlock(QStringLiteral("공통내용 (채용 시)"), EduContentStd1::specialCommon()));
        legalLayout_->addWidget(contentBlock(QStringLiteral("개별내용 제%1호 — %2")
                                                 .arg(*form_.specialNo)
                                                 .arg(EduContentStd1::specialName(*form_.specialNo)),
                                             EduContentStd1::specialContents(*form_.specialNo)));
    }
}

// Builds the whole page and the widgets that the other methods keep pointers to. The order counts:
// infoTable() makes count_, which the attendee card is given, and the refresh calls at the end
// need the widgets of every card to be there. The constructor calls this after it has set the
// form's date.
QWidget* EducationLogWriteScreen::buildPage()
{
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(16, 12, 16, 8);
    column->setSpacing(8);
    QPushButton* print = outlinedButton(QStringLiteral("print"), QStringLiteral("출력"));
    print->setObjectName(QStringLiteral("outputButton"));
    connect(print, &QPushButton::clicked, this, [this] { output(); });
    // The title is decided once, while the page is being built: a screen opened with an id is
    // titled as an edit, one without as a new log.
    column->addWidget(buildHeader(docId() ? QStringLiteral("교육일지 수정") : QStringLiteral("교육일지 작성"), {print},
                                  [this] { saveLog(); }));

    const auto [form, formColumn] = formSheet(kFormWidth, {8, 8, 8, 24}, 12);
    formColumn->addWidget(centredLabel(QStringLiteral("안전·보건 교육일지"), "eduFormTitle"));
    formColumn->addWidget(centredLabel(QStringLiteral("산업안전보건법 시행규칙 제26조"), "eduHint"));
    formColumn->addWidget(topRow());
    formColumn->addWidget(kindCard());
    formColumn->addWidget(infoTable());
    formColumn->addWidget(sealRow());
    formColumn->addWidget(signatureCard());
    formColumn->addWidget(legalCard());
    formColumn->addWidget(sessionCard());
    // The card is given functions for the id and the record, so it sees their state at the moment
    // it asks. The row of a new log can be made after the card, and a plain copy of the id would
    // then stay empty. The count field is passed as a pointer and has to exist by now.
    attendees_ = new EduAttendeeCard(
        {.logId = [this] { return docId(); }, .form = [this] { return currentLog(); }, .count = count_});
    formColumn->addWidget(attendees_);
    formColumn->addStretch(1);
    column->addWidget(centredFormScroll(form), 1);

    // The 0 marks this page as the first of the two. goSection() acts on the photo page only.
    nav_ = new ShcPageNav(0, [this](int index) { goSection(index); },
                          {QStringLiteral("교육일지"), QStringLiteral("사진대지")});
    column->addWidget(nav_);
    // Puts the form's starting state on the new widgets. Until these run, the special line and the
    // legal card are empty.
    refreshKind();
    refreshHours();
    refreshSignature();
    return page;
}

// The site is a stack of two widgets: page 0 is a plain name and page 1 a box to choose from.
// showSites() picks the page by the number of sites, so the order in which they are added here has
// to be kept.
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
    // activated comes only from the user's own choice and not from setCurrentIndex. The form can
    // therefore update the box without being written to again.
    connect(siteBox_, &QComboBox::activated, this,
            [this](int index) { chooseSite(siteBox_->itemData(index).toString()); });
    siteHost_->addWidget(siteBox_);
    siteHost_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    siteRow->addWidget(siteHost_, 1);

    auto* date = new QWidget;
    auto* dateRow = new QHBoxLayout(date);
    dateRow->setContentsMargins(0, 0, 0, 0);
    dateRow->addWidget(styledLabel(QStringLiteral("교육일자: "), "eduFieldLabel"));
    // The button shows the form's date as it is now, so the date has to be set before the page is
    // built.
    dateButton_ = new QPushButton(svgIcon(QStringLiteral("calendar"), AppColors::primary, 18),
                                  form_.date.toString(QStringLiteral("yyyy-MM-dd")));
    dateButton_->setObjectName(QStringLiteral("dateButton"));
    setRole(dateButton_, "eduTextButton");
    dateButton_->setCursor(Qt::PointingHandCursor);
    connect(dateButton_, &QPushButton::clicked, this, [this] {
        // Closing the picker without a day leaves the date as it was.
        if (const std::optional<QDate> day = pickDate(this, form_.date, kFirstDay, kLastDay))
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
    // The label is what the user sees, and the code kept as the item's data is what goes into the
    // form and is looked up again by refreshKind().
    for (const EduKind& kind : EduKind::all())
        kindBox_->addItem(kind.label, kind.code);
    // Nothing is selected until the form has a kind, so a log cannot take on the first entry
    // unnoticed.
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
    // The number itself is the item's data: the third entry reads "제3호" and hands 3 to
    // chooseDocNo(). fill() finds the entry again by the same number, so the data has to stay an
    // int.
    for (int no = 1; no <= 5; ++no)
        docNoBox_->addItem(QStringLiteral("제%1호").arg(no), no);
    connect(docNoBox_, &QComboBox::activated, this,
            [this](int index) { chooseDocNo(docNoBox_->itemData(index).toInt()); });
    docColumn->addWidget(docNoBox_);
    row->addLayout(docColumn);
    column->addLayout(row);

    // This row is always built, and refreshKind() shows or hides it.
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

// Lays out four rows of two label and value pairs. The inputs are made first, then tied to the
// form, and placed in the grid last.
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
    // The chips are made in the order of the list of methods, and chips_[i] belongs to methods[i].
    // fill() and formChanged() rely on that pairing.
    for (const QString& method : methods) {
        auto* chip = new QPushButton(method);
        chip->setCheckable(true);
        chip->setCursor(Qt::PointingHandCursor);
        setRole(chip, "eduChip");
        // toggled is also emitted when code checks a chip. The comparison lets a change through
        // only if the form does not have it yet, which stops the form and the chip from setting
        // each other in a circle.
        connect(chip, &QPushButton::toggled, this, [this, method](bool on) {
            if (form_.methods.contains(method) != on)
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
    // editingFinished comes on Enter or when the field loses the focus, so the attendees are
    // loaded once per edit and not at every key. attendees_ is read when the signal arrives, by
    // which time buildPage() has made the card.
    connect(company_, &QLineEdit::editingFinished, this, [this] { attendees_->load(); });
    // Each input writes into the form as it changes; the writes read the form.
    const std::pair<QLineEdit*, QString EducationLogForm::*> texts[] = {{count_, &EducationLogForm::count},
                                                                        {place_, &EducationLogForm::place},
                                                                        {instructor_, &EducationLogForm::instructor},
                                                                        {workType_, &EducationLogForm::workType},
                                                                        {company_, &EducationLogForm::company}};
    // The array is local, so each connection keeps its own copy of the member pointer. The capture
    // names it anew because a structured binding cannot be captured directly in C++17.
    for (const auto& [field, member] : texts)
        connect(field, &QLineEdit::textChanged, this,
                [this, member = member](const QString& text) { form_.setText(member, text); });

    const QList<std::tuple<QString, QWidget*, QString, QWidget*>> rows{
        {QStringLiteral("교육시간"), hoursButton_, QStringLiteral("교육방법"), chipsHost},
        {QStringLiteral("교육인원"), count_, QStringLiteral("교육장소"), place_},
        {QStringLiteral("강사"), instructor_, QStringLiteral("공종"), workType_},
        {QStringLiteral("업체명"), company_, QString(), nullptr},
    };
    // Each row fills four columns. Row 1, for example, puts the label for the head count in column
    // 0, count_ in column 1, the label for the place in column 2 and place_ in column 3.
    for (int r = 0; r < rows.size(); ++r) {
        const auto& [leftLabel, left, rightLabel, right] = rows[r];
        grid->addWidget(labelCell(leftLabel), r, 0);
        grid->addWidget(valueCell(left), r, 1);
        grid->addWidget(labelCell(rightLabel), r, 2);
        grid->addWidget(valueCell(right), r, 3);
    }
    // The shares add up to 100, so they can be read as percentages of the width: 16 for a label
    // and 34 for a value.
    const int stretch[] = {16, 34, 16, 34};
    for (int c = 0; c < 4; ++c)
        grid->setColumnStretch(c, stretch[c]);
    return host;
}

// One line of six cells, a label, a guide and a seal for the review and the same for the approval.
// The safety seal belongs to the review and the manager seal to the approval.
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
    for (SealCell* seal : {sealSafety_, sealManager_})
        setRole(seal, "eduValueCell"); // a cell of this grid, closed by its lines
    // A seal set in its cell goes straight into the form, so a save reads it from there and not
    // from the widget.
    connect(sealSafety_, &SealCell::changed, this,
            [this] { form_.setSeal(&EducationLogForm::sealSafety, sealSafety_->value()); });
    connect(sealManager_, &SealCell::changed, this,
            [this] { form_.setSeal(&EducationLogForm::sealManager, sealManager_->value()); });
    const auto guide = [] {
        QLabel* label = styledLabel(QStringLiteral("고정비율 285 X 285 입니다"), "eduGuideCell");
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        return label;
    };
    const QList<QWidget*> cells{labelCell(QStringLiteral("검토")), guide(), sealSafety_,
                                labelCell(QStringLiteral("승인")), guide(), sealManager_};
    // Two groups of 16, 24 and 10 add up to 100. There has to be one share for each cell, since
    // the loop below runs over the cells and reads this array by the same index.
    const int stretch[] = {16, 24, 10, 16, 24, 10};
    for (int c = 0; c < cells.size(); ++c) {
        // Raises the 40 pixels that labelCell() sets, so that the whole line has one height.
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
    // The same size that refreshSignature() gives the picture. Being fixed, the view does not make
    // the card jump when a signature comes or goes.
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

// Makes only the frame and an empty layout. refreshLegal() fills it and empties it again, so
// nothing lasting should be added to legalLayout_.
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
    limitTypedText(session_);
    session_->setObjectName(QStringLiteral("sessionField"));
    session_->setPlaceholderText(QStringLiteral("실제 교육에서 다룬 내용을 자유롭게 입력하세요."));
    setRole(session_, "eduMultiline");
    // The field grows from four to six lines of text, with 16 pixels added for the space around
    // them. With a line spacing of 20 that gives 96 to 136 pixels.
    const int line = session_->fontMetrics().lineSpacing();
    session_->setMinimumHeight(line * 4 + 16);
    session_->setMaximumHeight(line * 6 + 16);
    static_cast<QVBoxLayout*>(frame->layout())->addWidget(session_);
    // This signal of QPlainTextEdit carries no text, so the handler reads the whole content
    // itself.
    connect(session_, &QPlainTextEdit::textChanged, this,
            [this] { form_.setText(&EducationLogForm::session, session_->toPlainText()); });
    return frame;
}

} // namespace veltaro
