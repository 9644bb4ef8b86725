/*
 * Provides the inputs for education date, kind, special-work number and document number, along
 * with the label and date-box helpers they are built from. setValues() puts a stored key into the
 * controls, and the getters read the combo boxes directly, so only the date needs a member of its
 * own. The special-work row is shown only for the special kind, a rule that setValues() and
 * kindChosen() both apply.
 */
#include "desktop/screens/sites/worker_set_key_fields.h"

#include "constants/edu/edu_kind.h"
#include "constants/edu/edu_legal_content.h"
#include "desktop/screens/sites/worker_date_picker.h"
#include "platform/clock/clock.h"
#include "services/sites/worker_profile_format.h"
#include "theme/theme_roles.h"
#include "widgets/svg_icon.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace veltaro {

QLabel* workerFieldLabel(const QString& text)
{
    auto* label = new QLabel(text);
    setRole(label, "keyFieldLabel");
    return label;
}

QLabel* workerSectionTitle(const QString& text)
{
    auto* label = new QLabel(text);
    setRole(label, "keyFieldSection");
    return label;
}

QPushButton* workerDateBox()
{
    auto* box = new QPushButton;
    box->setIcon(svgIcon(QStringLiteral("calendar"), QColor(0x7B, 0x84, 0x94), 18));
    // The reversed direction puts the calendar icon to the right of the text.
    box->setLayoutDirection(Qt::RightToLeft);
    box->setMinimumHeight(36);
    return box;
}

// Text and role are set together, so a box without a date shows "선택" in the style for empty boxes.
void showWorkerDate(QPushButton* box, const std::optional<QDate>& date)
{
    box->setText(date ? date->toString(QStringLiteral("yyyy-MM-dd")) : QStringLiteral("선택"));
    setRole(box, date ? "keyFieldDate" : "keyFieldDateEmpty");
}

WorkerSetKeyFields::WorkerSetKeyFields(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);

    dateBox_ = workerDateBox();
    connect(dateBox_, &QPushButton::clicked, this, &WorkerSetKeyFields::pickDate);
    layout->addWidget(workerFieldLabel(QStringLiteral("교육일자")));
    layout->addWidget(dateBox_);

    kind_ = new QComboBox;
    kind_->setPlaceholderText(QStringLiteral("교육종류 선택"));
    // The label is what the user sees; the code is stored as item data, which kind() returns and
    // setValues() searches.
    for (const EduKind& k : EduKind::all())
        kind_->addItem(k.label, k.code);
    // activated fires only for a choice by the user, so setting the index in setValues() does not
    // call kindChosen(), and setValues() has to update the visibility itself.
    connect(kind_, &QComboBox::activated, this, &WorkerSetKeyFields::kindChosen);
    layout->addWidget(workerFieldLabel(QStringLiteral("교육종류")));
    layout->addWidget(kind_);

    special_ = new QComboBox;
    special_->setPlaceholderText(QStringLiteral("호수 선택"));
    // Sizes the box for about 20 characters and not for its longest entry, which would otherwise
    // widen the form.
    special_->setMinimumContentsLength(20);
    special_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    for (const EduSpecialWork& work : EduContentStd1::specialWorks()) {
        // One line in the list: later lines of a long name are joined.
        const QString oneLine =
            WorkerProfileFormat::specialWorkEntry(work.no).replace(QLatin1Char('\n'), QLatin1Char(' '));
        special_->addItem(oneLine, work.no);
    }
    specialLabel_ = workerFieldLabel(QStringLiteral("특별교육 호수"));
    layout->addWidget(specialLabel_);
    layout->addWidget(special_);

    doc_ = new QComboBox;
    for (int n = 1; n <= 5; ++n)
        doc_->addItem(QStringLiteral("문서 %1").arg(n), n);
    layout->addWidget(workerFieldLabel(QStringLiteral("문서번호")));
    layout->addWidget(doc_);

    for (QComboBox* box : {kind_, special_, doc_}) {
        box->setMinimumHeight(36);
        box->setProperty("outlined", true); // like the form's text fields
    }
    // Starts with no date, kind or special number and with document 1; this also hides the
    // special-work row.
    setValues(std::nullopt, std::nullopt, std::nullopt, 1);
}

void WorkerSetKeyFields::setValues(const std::optional<QDate>& date, const std::optional<QString>& kindCode,
                                   std::optional<int> specialWorkNo, int docNo)
{
    date_ = date;
    showWorkerDate(dateBox_, date_);
    const EduKind* kind = EduKind::byCode(kindCode);
    // No code, or one that EduKind does not know, gives index -1, which shows the placeholder.
    kind_->setCurrentIndex(kind ? kind_->findData(kind->code) : -1);
    special_->setCurrentIndex(specialWorkNo ? special_->findData(*specialWorkNo) : -1);
    // A number outside the list falls back to the first entry: 3 gives index 2, while 7 is not
    // found, gives -1 and is raised to 0, which is document 1.
    doc_->setCurrentIndex(qMax(0, doc_->findData(docNo)));
    // Read only after kind_ has its new index, as isSpecial() looks at the combo box.
    const bool special = isSpecial();
    specialLabel_->setVisible(special);
    special_->setVisible(special);
}

std::optional<QString> WorkerSetKeyFields::kind() const
{
    if (kind_->currentIndex() < 0)
        return std::nullopt;
    return kind_->currentData().toString();
}

// With no kind chosen the optional is empty and equals no code, so the result is false.
bool WorkerSetKeyFields::isSpecial() const { return kind() == EduKind::specialCode; }

std::optional<int> WorkerSetKeyFields::specialWorkNo() const
{
    if (special_->currentIndex() < 0)
        return std::nullopt;
    return special_->currentData().toInt();
}

int WorkerSetKeyFields::docNo() const { return doc_->currentIndex() < 0 ? 1 : doc_->currentData().toInt(); }

// Reads the field's own hidden flag, so the answer is right even while the form around it is not
// on screen.
bool WorkerSetKeyFields::specialShown() const { return !special_->isHidden(); }

// The picker starts at the current date, or at today if none is set. Cancelling it keeps the old
// value.
void WorkerSetKeyFields::pickDate()
{
    if (const std::optional<QDate> picked = pickWorkerDate(this, date_.value_or(Clock::instance().today()))) {
        date_ = picked;
        showWorkerDate(dateBox_, date_);
    }
}

void WorkerSetKeyFields::kindChosen()
{
    const bool special = isSpecial();
    // Changing to another kind clears the number, so that specialWorkNo() does not return a choice
    // the user can no longer see.
    if (!special)
        special_->setCurrentIndex(-1);
    specialLabel_->setVisible(special);
    special_->setVisible(special);
}

} // namespace veltaro

#include "moc_worker_set_key_fields.cpp"
