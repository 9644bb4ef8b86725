#include "desktop/screens/risk/ra_meeting_lines.h"

#include "desktop/widgets/core/kit_icons.h"
#include "theme/form_colors.h"
#include "theme/theme_roles.h"
#include "widgets/clickable_frame.h"
#include "widgets/controls.h"

#include <QAbstractTextDocumentLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QTextBlock>
#include <QToolButton>

namespace veltaro {

namespace {
constexpr int kRemoveWidth = 36;

std::optional<QString> orNone(const QString& text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// A bordered cell around `content`.
QFrame* cell(QWidget* content, int margin = 2)
{
    auto* frame = new QFrame;
    frame->setObjectName(QStringLiteral("raFormCell"));
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->addWidget(content);
    return frame;
}

QLineEdit* lineField(const QString& text, const QString& hint = {})
{
    auto* field = new QLineEdit(text);
    field->setPlaceholderText(hint);
    field->setAlignment(Qt::AlignCenter);
    field->setFrame(false);
    setRole(field, "raFormField");
    return field;
}

QFrame* removeCell(std::function<void()> onRemove)
{
    QToolButton* button = iconButton(kitIcon(KitIcon::close, FormColors::faint, 16), QStringLiteral("삭제"),
                                     std::move(onRemove));
    button->setObjectName(QStringLiteral("removeLine"));
    QFrame* frame = cell(button, 0);
    frame->setFixedWidth(kRemoveWidth);
    return frame;
}

QHBoxLayout* lineLayout(QWidget* host)
{
    auto* row = new QHBoxLayout(host);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    return row;
}
} // namespace

RaMeetingCellEdit::RaMeetingCellEdit(const QString& hint, int minHeight, Qt::Alignment align, QWidget* parent)
    : GrowingTextEdit(hint, minHeight, 0, parent)
{
    setFrameShape(QFrame::NoFrame);
    setRole(this, "raFormCellText");
    // The height fits the text in the style sheet's font.
    ensurePolished();
    QTextOption option = document()->defaultTextOption();
    option.setAlignment(align);
    document()->setDefaultTextOption(option);
}

// ---- hazard line ----

RaMeetingHazardLine::RaMeetingHazardLine(const RaMeetingRow& row, std::function<void(RaMeetingHazardLine*)> onRemove,
                                         QWidget* parent)
    : QWidget(parent)
{
    QHBoxLayout* layout = lineLayout(this);
    division_ = lineField(row.division.value_or(QString()));
    hazard_ = new RaMeetingCellEdit(QStringLiteral("중점 위험요인"), 36, Qt::AlignLeft);
    hazard_->setPlainText(row.hazard.value_or(QString()));
    measure_ = new RaMeetingCellEdit(QStringLiteral("개선대책"), 36, Qt::AlignLeft);
    measure_->setPlainText(row.measure.value_or(QString()));
    owner_ = lineField(row.owner.value_or(QString()));
    layout->addWidget(cell(division_), 2);
    layout->addWidget(cell(hazard_), 6);
    layout->addWidget(cell(measure_), 6);
    layout->addWidget(cell(owner_), 2);
    layout->addWidget(removeCell([this, onRemove] { onRemove(this); }));
}

RaMeetingRow RaMeetingHazardLine::value() const
{
    return {.division = orNone(division_->text().trimmed()),
            .hazard = orNone(hazard_->trimmedText()),
            .measure = orNone(measure_->trimmedText()),
            .owner = orNone(owner_->text().trimmed())};
}

bool RaMeetingHazardLine::isBlank() const
{
    const RaMeetingRow row = value();
    return !row.division && !row.hazard && !row.measure && !row.owner;
}

bool RaMeetingHazardLine::isFreeForLibrary() const
{
    return hazard_->trimmedText().isEmpty() && measure_->trimmedText().isEmpty();
}

void RaMeetingHazardLine::setHazardAndMeasure(const QString& hazard, const QString& measure)
{
    hazard_->setPlainText(hazard);
    measure_->setPlainText(measure);
}

// ---- attendee line ----

RaMeetingAttendeeLine::RaMeetingAttendeeLine(const RaMeetingAttendee& attendee,
                                             std::function<void(RaMeetingAttendeeLine*)> onSign,
                                             std::function<void(RaMeetingAttendeeLine*)> onRemove, QWidget* parent)
    : QWidget(parent)
{
    QHBoxLayout* layout = lineLayout(this);
    number_ = new QLabel;
    number_->setAlignment(Qt::AlignCenter);
    setRole(number_, "raFormNumber");
    QFrame* numberCell = cell(number_);
    numberCell->setFixedWidth(44);
    layout->addWidget(numberCell);
    workType_ = new RaMeetingCellEdit(QStringLiteral("공종명"), 36, Qt::AlignHCenter);
    name_ = new RaMeetingCellEdit(QStringLiteral("성명"), 36, Qt::AlignHCenter);
    layout->addWidget(cell(workType_), 3);
    layout->addWidget(cell(name_), 3);
    signCell_ = new ClickableFrame([this, onSign] { onSign(this); });
    signCell_->setObjectName(QStringLiteral("raSignCell"));
    signCell_->setCursor(Qt::PointingHandCursor);
    signCell_->setMinimumHeight(40);
    auto* signLayout = new QVBoxLayout(signCell_);
    signLayout->setContentsMargins(4, 4, 4, 4);
    signView_ = new QLabel;
    signView_->setAlignment(Qt::AlignCenter);
    signLayout->addWidget(signView_);
    layout->addWidget(signCell_, 3);
    layout->addWidget(removeCell([this, onRemove] { onRemove(this); }));
    assign(attendee);
}

void RaMeetingAttendeeLine::setNumber(int number) { number_->setText(QString::number(number)); }

QString RaMeetingAttendeeLine::numberText() const { return number_->text(); }

void RaMeetingAttendeeLine::setSignature(std::optional<QString> signature)
{
    signature_ = signature && !signature->isEmpty() ? std::move(signature) : std::nullopt;
    QPixmap picture;
    if (signature_)
        picture.loadFromData(QByteArray::fromBase64(signature_->toLatin1()), "PNG");
    if (!picture.isNull()) {
        setRole(signView_, "");
        signView_->setPixmap(picture.scaledToHeight(34, Qt::SmoothTransformation));
        return;
    }
    signView_->setPixmap(QPixmap());
    signView_->setText(QStringLiteral("(서명)"));
    setRole(signView_, "raSignEmpty");
}

bool RaMeetingAttendeeLine::showsSignature() const { return !signView_->pixmap().isNull(); }

RaMeetingAttendee RaMeetingAttendeeLine::value() const
{
    return {.workType = orNone(workType_->trimmedText()), .name = orNone(name_->trimmedText()), .signature = signature_};
}

bool RaMeetingAttendeeLine::isBlank() const
{
    const RaMeetingAttendee attendee = value();
    return !attendee.workType && !attendee.name && !attendee.signature;
}

void RaMeetingAttendeeLine::assign(const RaMeetingAttendee& attendee)
{
    workType_->setPlainText(attendee.workType.value_or(QString()));
    name_->setPlainText(attendee.name.value_or(QString()));
    setSignature(attendee.signature);
}

} // namespace veltaro
