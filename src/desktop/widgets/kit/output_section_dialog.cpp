/*
 * Builds a modal checklist of document sections and turns the choice into section numbers plus a
 * print-or-save flag. Ticking a box runs toggle(), which updates ticked_ and with it the two
 * action buttons; both of those lead to choose(), which stores the answer and accepts. Section
 * numbers count from 0, while the captions count from 1.
 */
#include "desktop/widgets/kit/output_section_dialog.h"

#include "desktop/widgets/kit/form_dialog.h"
#include "theme/app_colors.h"
#include "theme/theme_roles.h"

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

QIcon tintedIcon(const QString& name, const QColor& color)
{
    QFile file(QStringLiteral(":/icons/%1.svg").arg(name));
    file.open(QIODevice::ReadOnly);
    QByteArray svg = file.readAll();
    // A plain byte match: only fills spelled exactly "#FFFFFF" take the new colour, and name()
    // gives "#rrggbb", so any alpha in the colour is dropped.
    svg.replace("#FFFFFF", color.name().toLatin1());
    QSvgRenderer renderer(svg);
    QPixmap pixmap(36, 36);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter);
    return QIcon(pixmap);
}

QWidget* sectionRow(QCheckBox* box, bool unavailable, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QVBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->setSpacing(0);
    layout->addWidget(box);
    if (unavailable) {
        auto* note = new QLabel(QStringLiteral("저장 후 사용 가능"), row);
        setRole(note, "sectionUnavailable");
        layout->addWidget(note);
    }
    return row;
}

} // namespace

OutputSectionDialog::OutputSectionDialog(QWidget* parent, const QSet<int>& disabled, const QStringList& labels)
    : FormDialog(parent)
{
    setWindowTitle(QStringLiteral("출력할 항목 선택"));
    setModal(true);
    setObjectName(QStringLiteral("outputSectionDialog"));

    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("출력할 항목 선택"), this);
    setRole(title, "sectionDialogTitle");
    layout->addWidget(title);
    auto* hint = new QLabel(QStringLiteral("선택한 항목이 순서대로 1개 PDF로 합쳐집니다."), this);
    setRole(hint, "sectionDialogHint");
    layout->addWidget(hint);
    layout->addSpacing(8);

    for (int i = 0; i < labels.size(); ++i) {
        const bool unavailable = disabled.contains(i);
        // The label is put in last, so a percent sign in it is not taken for a place marker.
        auto* box = new QCheckBox(QStringLiteral("%1. %2").arg(i + 1).arg(labels[i]), this);
        box->setChecked(!unavailable);
        box->setEnabled(!unavailable);
        if (!unavailable)
            ticked_.append(i);
        // Connected after setChecked() on purpose: toggle() ends in refreshButtons(), and print_
        // and save_ are still null here. That is why the starting ticks go into ticked_ by hand.
        connect(box, &QCheckBox::toggled, this, [this, i](bool on) { toggle(i, on); });
        // Unavailable sections are added too, so that a box's position stays equal to its section
        // number.
        boxes_.append(box);
        layout->addWidget(sectionRow(box, unavailable, this));
    }

    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    cancel_ = new QPushButton(QStringLiteral("취소"), this);
    cancel_->setFlat(true);
    print_ =
        new QPushButton(tintedIcon(QStringLiteral("print"), AppColors::documentAccent), QStringLiteral("인쇄"), this);
    print_->setIconSize(QSize(18, 18));
    setRole(print_, "sectionPrint");
    save_ = new QPushButton(tintedIcon(QStringLiteral("download"), Qt::white), QStringLiteral("PDF 저장"), this);
    save_->setIconSize(QSize(18, 18));
    setRole(save_, "sectionSave");
    save_->setDefault(true);
    for (QPushButton* b : {cancel_, print_, save_})
        actions->addWidget(b);
    layout->addLayout(actions);

    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(print_, &QPushButton::clicked, this, [this] { choose(true); });
    connect(save_, &QPushButton::clicked, this, [this] { choose(false); });
    // Needed for the starting state: when every section is unavailable, ticked_ is empty and both
    // buttons begin disabled.
    refreshButtons();
}

void OutputSectionDialog::toggle(int section, bool on)
{
    // Removing first keeps a section in the list at most once. The list follows the order of
    // ticking: from [0, 2], unticking and reticking 0 gives [2, 0].
    ticked_.removeAll(section);
    if (on)
        ticked_.append(section);
    refreshButtons();
}

void OutputSectionDialog::choose(bool print)
{
    if (ticked_.isEmpty())
        return;
    // Stored before accept(), since the caller reads it as soon as exec() returns.
    answer_ = OutputSectionResult{ticked_, print};
    accept();
}

void OutputSectionDialog::refreshButtons()
{
    print_->setEnabled(!ticked_.isEmpty());
    save_->setEnabled(!ticked_.isEmpty());
}

std::optional<OutputSectionResult> showOutputSectionDialog(QWidget* caller, const QSet<int>& disabled,
                                                           const QStringList& labels)
{
    OutputSectionDialog dialog(caller, disabled, labels);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.answer();
}

} // namespace veltaro

#include "moc_output_section_dialog.cpp"
