/*
 * Builds the small widgets shared by the risk-assessment screens, plus two dialogs and a busy
 * overlay. The free functions return widgets without a parent or put them into the caller's
 * layout, and the dialogs are assembled from the same button() and label() helpers. The import
 * dialog only reports accept or reject, while the name dialog also offers ask(), which runs it and
 * returns the cleaned answer. The overlay watches its parent's events to stay the same size.
 */
#include "desktop/widgets/risk/ra_kit.h"

#include "desktop/widgets/kit/form_dialog.h"
#include "desktop/widgets/kit/kit_icons.h"
#include "models/sites/site.h"
#include "theme/app_colors.h"
#include "theme/theme_roles.h"
#include "widgets/busy_spinner.h"
#include "widgets/controls.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDate>
#include <QEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace veltaro::RaKit {

QPushButton* button(KitIcon icon, const QString& label, bool filled, std::function<void()> onPressed)
{
    const QColor ink = filled ? QColor(Qt::white) : AppColors::primary;
    auto* b = new QPushButton(kitIcon(icon, ink, 18), label);
    b->setIconSize(QSize(18, 18));
    b->setCursor(Qt::PointingHandCursor);
    b->setProperty("raButton", filled ? QStringLiteral("filled") : QStringLiteral("outlined"));
    // The button is also the connection's context, so the callback goes away with it. An empty
    // callback connects nothing, and the caller can connect clicked itself, as
    // RaImportConfirmDialog does.
    if (onPressed)
        QObject::connect(b, &QPushButton::clicked, b, std::move(onPressed));
    return b;
}

QLabel* label(const QString& text, const char* role) { return styledLabel(text, role); }

QLabel* emptyText(const QString& text)
{
    QLabel* l = label(text, "raEmpty");
    l->setObjectName(QStringLiteral("emptyText"));
    l->setAlignment(Qt::AlignCenter);
    l->setWordWrap(true);
    return l;
}

QComboBox* addSiteDropdown(QBoxLayout* row, const QList<Site>& sites, const std::optional<QString>& selectedId)
{
    row->addWidget(label(QStringLiteral("현장"), "raFieldLabel"));
    auto* dropdown = new QComboBox;
    for (const Site& site : sites)
        dropdown->addItem(site.name, site.id);
    // findData() gives -1 for an id that is not listed, and max() turns that into the first entry.
    // With no sites the drop-down stays without a selection.
    dropdown->setCurrentIndex(std::max(0, dropdown->findData(selectedId.value_or(QString()))));
    row->addWidget(dropdown);
    return dropdown;
}

// The scroll area owns the content widget, which owns the layout returned in `rows`, so `rows` is
// valid only as long as the scroll area lives.
QScrollArea* rowsScroll(QVBoxLayout*& rows, int spacing)
{
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    rows = new QVBoxLayout(content);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(spacing);
    scroll->setWidget(content);
    return scroll;
}

QString constructionPeriod(const Site& site)
{
    if (!site.constructionStart && !site.constructionEnd)
        return {};
    const auto day = [](const std::optional<QDate>& date) {
        return date ? date->toString(QStringLiteral("yyyy-MM-dd")) : QString();
    };
    // A site with only a start gives "2026-03-01 ~ "; the separator stays, so the open side
    // remains visible.
    return day(site.constructionStart) + QStringLiteral(" ~ ") + day(site.constructionEnd);
}

// A positive width wins over flex. Rows built from the same columns line up whatever their texts:
// with 300 px left after fixed cells and spacing, flex 2 and flex 1 get 200 and 100, unless a
// cell's own minimum width is larger.
void addCell(QBoxLayout* row, QWidget* cell, Column column)
{
    if (column.width > 0) {
        cell->setFixedWidth(column.width);
        row->addWidget(cell, 0);
        return;
    }
    // Ignored: the share decides the width, not the text.
    QSizePolicy policy = cell->sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Ignored);
    cell->setSizePolicy(policy);
    row->addWidget(cell, column.flex);
}

std::optional<QString> trimmedOrNull(const QString& text)
{
    const QString t = text.trimmed();
    return t.isEmpty() ? std::nullopt : std::optional(t);
}

// An unreadable file and a file of no bytes give the same result, so callers cannot tell them
// apart.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace veltaro::RaKit

namespace veltaro {

RaImportConfirmDialog::RaImportConfirmDialog(const Spec& spec, QWidget* parent) : FormDialog(parent)
{
    setObjectName(QStringLiteral("raImportConfirm"));
    setWindowTitle(spec.title);
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(8);
    layout->addWidget(RaKit::label(spec.title, "raDialogTitle"));
    // Captures by reference and is used only inside this constructor, once above and once below
    // the messages.
    const auto addLines = [&](const QList<Line>& lines) {
        for (const Line& line : lines) {
            QLabel* l = RaKit::label(line.text, line.strong ? "raBodyStrong" : "raBody");
            l->setWordWrap(true);
            l->setFixedWidth(spec.width);
            layout->addWidget(l);
        }
    };
    addLines(spec.before);
    if (!spec.errors.isEmpty()) {
        layout->addWidget(RaKit::label(spec.errorsHeading, "raFieldLabel"));
        QLabel* messages = RaKit::label(spec.errors.join(QLatin1Char('\n')), "raSmall");
        messages->setObjectName(QStringLiteral("errorMessages"));
        messages->setWordWrap(true);
        messages->setTextInteractionFlags(Qt::TextSelectableByMouse);
        messages->setContentsMargins(8, 6, 8, 6);
        auto* box = new QScrollArea(this); // measured under the page's style rules
        box->setObjectName(QStringLiteral("errorBox"));
        box->setWidget(messages);
        box->setWidgetResizable(true);
        box->setFixedWidth(spec.width);
        box->setMaximumHeight(160);
        // The label must already sit in the box, and the box in the dialog, when its hint is read.
        // A hint of 40 gives a minimum of 44; a hint of 300 gives 160, equal to the maximum, so
        // the box is then fixed and scrolls.
        box->setMinimumHeight(std::min(160, messages->sizeHint().height() + 4));
        if (spec.paleRedBox)
            setRole(box, "raPaleErrorBox");
        layout->addWidget(box);
    }
    addLines(spec.after);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("취소"));
    cancel->setObjectName(QStringLiteral("cancelButton"));
    accept_ = RaKit::button(KitIcon::upload, spec.acceptLabel, true, {});
    // button() always sets an icon; replacing it with an empty one leaves just the label on the
    // filled style.
    accept_->setIcon(QIcon());
    accept_->setObjectName(QStringLiteral("actionButton"));
    accept_->setEnabled(spec.acceptEnabled);
    buttons->addWidget(cancel);
    buttons->addWidget(accept_);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(accept_, &QPushButton::clicked, this, &QDialog::accept);
}

// Searches all descendants, so the labels inside the error box count too; the joined error
// messages come back as one entry with line breaks.
QStringList RaImportConfirmDialog::texts() const
{
    QStringList out;
    for (const QLabel* l : findChildren<QLabel*>())
        out << l->text();
    return out;
}

// `parent` must not be null: it is dereferenced here and its rectangle sets the geometry. The
// layer lies over the parent without joining its layout, so the event filter has to pass on later
// resizes. It starts hidden until setBusy(true).
RaBusyLayer::RaBusyLayer(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("raBusyLayer"));
    setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new BusySpinner(AppColors::primary, 32, 3.0), 0, Qt::AlignCenter);
    parent->installEventFilter(this);
    setGeometry(parent->rect());
    hide();
}

void RaBusyLayer::setBusy(bool busy)
{
    setGeometry(parentWidget()->rect());
    // Siblings created after the layer would otherwise be stacked above it and stay uncovered.
    raise();
    setVisible(busy);
}

bool RaBusyLayer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    // The resize is only observed; returning the base result lets the parent handle it as usual.
    return QWidget::eventFilter(watched, event);
}

RaNameDialog::RaNameDialog(const QString& title, const QString& hint, const QString& acceptLabel, QWidget* parent)
    : FormDialog(parent)
{
    setWindowTitle(title);
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(14);
    layout->addWidget(RaKit::label(title, "raDialogTitle"));
    field_ = textField(hint, 36);
    field_->setMinimumWidth(280);
    layout->addWidget(field_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("취소"));
    cancel->setObjectName(QStringLiteral("cancelButton"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    accept_ = RaKit::button(KitIcon::add, acceptLabel, true, [this] { accept(); });
    accept_->setObjectName(QStringLiteral("acceptButton"));
    accept_->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(accept_);
    layout->addLayout(buttons);
    field_->setFocus();
}

// Blocks in exec() until the dialog closes, so the dialog can live on the stack and its field can
// still be read afterwards. " Gate 3 " comes back as "Gate 3", while a text of spaces gives
// nullopt, the same as a cancel.
std::optional<QString> RaNameDialog::ask(QWidget* parent, const QString& title, const QString& hint,
                                         const QString& acceptLabel)
{
    RaNameDialog dialog(title, hint, acceptLabel, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QString name = dialog.field()->text().trimmed();
    return name.isEmpty() ? std::nullopt : std::optional(name);
}

} // namespace veltaro

#include "moc_ra_kit.cpp"
