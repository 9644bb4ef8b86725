/*
 * Builds a modal dialog with one numbered checkbox per section label and answers which sections
 * were picked and whether to print or to save. The constructor ticks every available section. From
 * then on toggle() keeps ticked_ in the order of ticking, and refreshButtons() derives the state
 * of both output buttons from it. choose() stores the answer before it accepts, and
 * showOutputSectionDialog() reads that answer only after an accepted exec().
 */
#include "desktop/widgets/core/output_section_dialog.h"

#include "theme/app_colors.h"

#include <QCheckBox>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSvgRenderer>
#include <QVBoxLayout>

namespace veltaro {

namespace {

// Recolours an SVG resource by replacing text before it is rendered. Only the exact upper-case
// "#FFFFFF" is swapped, so an icon has to spell its tintable parts that way; other colours stay as
// drawn. color.name() carries no alpha, so the tint is opaque.
QIcon tintedIcon(const QString& name, const QColor& color)
{
    QFile file(QStringLiteral(":/icons/%1.svg").arg(name));
    file.open(QIODevice::ReadOnly);
    QByteArray svg = file.readAll();
    svg.replace("#FFFFFF", color.name().toLatin1());
    QSvgRenderer renderer(svg);
    // Twice the 18 pixels the buttons show per side, which leaves detail for high-density screens.
    QPixmap pixmap(36, 36);
    // A new pixmap has undefined contents, so without the fill the area around the shape could
    // show garbage.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter);
    return QIcon(pixmap);
}

// Adding the box to this layout makes the row its parent, although it was created with the dialog
// as parent. The note appears only under a section that cannot be picked.
QWidget* sectionRow(QCheckBox* box, bool unavailable, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QVBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->setSpacing(0);
    layout->addWidget(box);
    if (unavailable) {
        auto* note = new QLabel(QStringLiteral("저장 후 사용 가능"), row);
        note->setStyleSheet(QStringLiteral("font-size: 11pt; color: #7B8494; margin-left: 26px;"));
        layout->addWidget(note);
    }
    return row;
}

} // namespace

// `disabled` holds zero-based positions in `labels`, while the shown numbers start at 1. With
// three labels and disabled {1}, the second box is unticked and greyed, and ticked_ starts as [0,
// 2].
OutputSectionDialog::OutputSectionDialog(QWidget* parent, const QSet<int>& disabled, const QStringList& labels)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("출력할 항목 선택"));
    setModal(true);
    const QString accent = AppColors::documentAccent.name();
    setStyleSheet(QStringLiteral("QCheckBox { font-size: 14pt; spacing: 8px; }"
                                 "QCheckBox::indicator:checked { background: %1; border: 1px solid %1; border-radius: 3px; }"
                                 "QCheckBox::indicator:unchecked { background: white; border: 1px solid #9AA1AE; border-radius: 3px; }"
                                 "QCheckBox::indicator:disabled { background: #E5E7EB; border: 1px solid #D0D4DA; }")
                      .arg(accent));

    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("출력할 항목 선택"), this);
    title->setStyleSheet(QStringLiteral("font-size: 18pt; font-weight: 700;"));
    layout->addWidget(title);
    auto* hint = new QLabel(QStringLiteral("선택한 항목이 순서대로 1개 PDF로 합쳐집니다."), this);
    hint->setStyleSheet(QStringLiteral("font-size: 13pt; color: rgba(0,0,0,138);"));
    layout->addWidget(hint);
    layout->addSpacing(8);

    for (int i = 0; i < labels.size(); ++i) {
        const bool unavailable = disabled.contains(i);
        // The label goes in last, so a "%1" inside its text is not taken for a placeholder.
        auto* box = new QCheckBox(QStringLiteral("%1. %2").arg(i + 1).arg(labels[i]), this);
        box->setChecked(!unavailable);
        box->setEnabled(!unavailable);
        if (!unavailable)
            ticked_.append(i);
        // Connected after setChecked(), so the initial tick does not reach toggle(). That would
        // call refreshButtons() before print_ and save_ are created.
        connect(box, &QCheckBox::toggled, this, [this, i](bool on) { toggle(i, on); });
        boxes_.append(box);
        layout->addWidget(sectionRow(box, unavailable, this));
    }

    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    cancel_ = new QPushButton(QStringLiteral("취소"), this);
    cancel_->setFlat(true);
    print_ = new QPushButton(tintedIcon(QStringLiteral("print"), AppColors::documentAccent), QStringLiteral("인쇄"), this);
    print_->setIconSize(QSize(18, 18));
    print_->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid %1; color: %1; border-radius: 6px; padding: 6px 14px; }"
                                         "QPushButton:disabled { border-color: #D0D4DA; color: #9AA1AE; }")
                              .arg(accent));
    save_ = new QPushButton(tintedIcon(QStringLiteral("download"), Qt::white), QStringLiteral("PDF 저장"), this);
    save_->setIconSize(QSize(18, 18));
    save_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 6px; padding: 6px 14px; }"
                                        "QPushButton:disabled { background: #E5E7EB; color: #9AA1AE; }")
                             .arg(accent));
    // Enter in the dialog triggers saving, not printing.
    save_->setDefault(true);
    for (QPushButton* b : {cancel_, print_, save_})
        actions->addWidget(b);
    layout->addLayout(actions);

    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(print_, &QPushButton::clicked, this, [this] { choose(true); });
    connect(save_, &QPushButton::clicked, this, [this] { choose(false); });
    // Needed once by hand because no toggle has run yet: when every section is unavailable, both
    // output buttons must start disabled.
    refreshButtons();
}

// Removing first keeps each section in the list at most once, and a section ticked again moves to
// the end. From [0, 1, 2], unticking 0 gives [1, 2] and ticking it again gives [1, 2, 0].
void OutputSectionDialog::toggle(int section, bool on)
{
    ticked_.removeAll(section);
    if (on)
        ticked_.append(section);
    refreshButtons();
}

// An accepted answer therefore never has an empty section list, even if this is reached while the
// buttons are disabled.
void OutputSectionDialog::choose(bool print)
{
    if (ticked_.isEmpty())
        return;
    // Set before accept(), which ends the exec() whose caller then reads the answer.
    answer_ = OutputSectionResult{ticked_, print};
    accept();
}

void OutputSectionDialog::refreshButtons()
{
    print_->setEnabled(!ticked_.isEmpty());
    save_->setEnabled(!ticked_.isEmpty());
}

// Blocks until the dialog closes. Cancel, Esc and closing the window all give nullopt, so the
// caller need not tell them apart.
std::optional<OutputSectionResult> showOutputSectionDialog(QWidget* caller, const QSet<int>& disabled,
                                                           const QStringList& labels)
{
    OutputSectionDialog dialog(caller, disabled, labels);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.answer();
}

} // namespace veltaro
