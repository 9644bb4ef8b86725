/*
 * Builds one editable line of the meeting form: division, hazard, measure and owner in bordered
 * cells, with a remove button at the end. The constructor fills the fields from a row, and value()
 * reads them back, turning empty texts into absent ones. The blank check builds on value(), while
 * the library check looks only at the two texts that setHazardAndMeasure() overwrites.
 */
#include "desktop/screens/risk/ra_meeting_lines.h"

#include "desktop/widgets/kit/kit_icons.h"
#include "theme/form_colors.h"
#include "theme/theme_roles.h"
#include "widgets/controls.h"
#include "widgets/tight_layout.h"

#include <QAbstractTextDocumentLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTextBlock>
#include <QToolButton>

namespace veltaro {

namespace {
// Fixed width in pixels of the last column; the other cells share what remains by their stretch
// factors.
constexpr int kRemoveWidth = 36;

std::optional<QString> orNone(const QString& text)
{
    // Does not trim, so callers pass text that is already trimmed; otherwise a lone space would
    // count as a value.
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

// Frameless, because the cell around the field draws the border.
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
    // No margin in this cell, unlike the default of 2, which leaves the button the full fixed
    // width.
    QToolButton* button =
        rowRemoveButton(kitIcon(KitIcon::close, FormColors::faint, 16), QStringLiteral("삭제"), std::move(onRemove));
    button->setObjectName(QStringLiteral("removeLine"));
    QFrame* frame = cell(button, 0);
    frame->setFixedWidth(kRemoveWidth);
    return frame;
}
} // namespace

RaMeetingCellEdit::RaMeetingCellEdit(const QString& hint, int minHeight, Qt::Alignment align, QWidget* parent)
    : GrowingTextEdit(hint, minHeight, 0, parent)
{
    setFrameShape(QFrame::NoFrame);
    setRole(this, "raFormCellText");
    // The height fits the text in the style sheet's font.
    ensurePolished();
    // Starts from the document's current option so that its other settings, such as wrapping,
    // stay. Being the document default, the alignment also holds for text set later.
    QTextOption option = document()->defaultTextOption();
    option.setAlignment(align);
    document()->setDefaultTextOption(option);
}

// ---- hazard line ----

RaMeetingHazardLine::RaMeetingHazardLine(const RaMeetingRow& row, std::function<void(RaMeetingHazardLine*)> onRemove,
                                         QWidget* parent)
    : QWidget(parent)
{
    QHBoxLayout* layout = tightRow(this);
    division_ = lineField(row.division.value_or(QString()));
    hazard_ = new RaMeetingCellEdit(QStringLiteral("중점 위험요인"), 36, Qt::AlignLeft);
    hazard_->setPlainText(row.hazard.value_or(QString()));
    measure_ = new RaMeetingCellEdit(QStringLiteral("개선대책"), 36, Qt::AlignLeft);
    measure_->setPlainText(row.measure.value_or(QString()));
    owner_ = lineField(row.owner.value_or(QString()));
    // Stretch 2:6:6:2 gives the two long texts most of the width: 800 px beside the remove cell
    // would split into about 100, 300, 300 and 100.
    layout->addWidget(cell(division_), 2);
    layout->addWidget(cell(hazard_), 6);
    layout->addWidget(cell(measure_), 6);
    layout->addWidget(cell(owner_), 2);
    // The line does not remove itself; it passes its own pointer to the callback, which decides
    // what happens to it.
    layout->addWidget(removeCell([this, onRemove] { onRemove(this); }));
}

RaMeetingRow RaMeetingHazardLine::value() const
{
    // Only these four fields are filled. Anything else in the row given to the constructor is not
    // carried over.
    return {.division = orNone(division_->text().trimmed()),
            .hazard = orNone(hazard_->trimmedText()),
            .measure = orNone(measure_->trimmedText()),
            .owner = orNone(owner_->text().trimmed())};
}

bool RaMeetingHazardLine::isBlank() const
{
    // Goes through value(), so a line holding nothing but spaces is blank too.
    const RaMeetingRow row = value();
    return !row.division && !row.hazard && !row.measure && !row.owner;
}

bool RaMeetingHazardLine::isFreeForLibrary() const
{
    // Division and owner are ignored: a line with only an owner is not blank, yet it can still
    // take a library entry.
    return hazard_->trimmedText().isEmpty() && measure_->trimmedText().isEmpty();
}

void RaMeetingHazardLine::setHazardAndMeasure(const QString& hazard, const QString& measure)
{
    // Replaces both texts without asking and leaves division and owner alone; isFreeForLibrary()
    // tells beforehand whether anything would be lost.
    hazard_->setPlainText(hazard);
    measure_->setPlainText(measure);
}

} // namespace veltaro

#include "moc_ra_meeting_lines.cpp"
