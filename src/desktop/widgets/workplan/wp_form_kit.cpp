/*
 * Builds the widgets that the form editors are put together from: cells, bound fields, bands, the
 * approval block, the top bar and a list for picking an earlier document. Most builders return a
 * widget without a parent, which belongs to the caller until it is added to a layout. No document
 * is held here: fields and buttons report through the callbacks they are given, and the date
 * button also reads its value through one. Connections made on behalf of an owner or page end when
 * that object is destroyed.
 */
#include "desktop/widgets/workplan/wp_form_kit.h"

#include "desktop/widgets/kit/form_dialog.h"
#include "desktop/widgets/kit/kit_icons.h"
#include "platform/clock/clock.h"
#include "theme/app_colors.h"
#include "theme/app_style_sheet.h"
#include "theme/theme_roles.h"
#include "widgets/controls.h"
#include "widgets/date_picker.h"
#include "widgets/elided_label.h"
#include "widgets/growing_text_edit.h"
#include "widgets/style_release.h"
#include "widgets/svg_icon.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace veltaro {

QScrollArea* wpFormScroll(QVBoxLayout*& host)
{
    auto* scrolled = new QWidget;
    auto* centre = new QHBoxLayout(scrolled);
    centre->setContentsMargins(16, 16, 16, 24);
    auto* form = new QWidget;
    form->setMaximumWidth(820);
    host = new QVBoxLayout(form);
    host->setContentsMargins(0, 0, 0, 0);
    centre->addStretch(1);
    // The stretch of 100 against 1 on each side lets the form take nearly all the width until its
    // maximum stops it. In a 1200 wide area, 1168 remain inside the margins; the form stops at 820
    // and the two stretches share the other 348, 174 each.
    centre->addWidget(form, 100);
    centre->addStretch(1);
    return plainScrollArea(scrolled);
}

QLabel* wpCellLabel(const QString& text, const char* role, int minHeight)
{
    QLabel* label = styledLabel(text, role);
    label->setAlignment(Qt::AlignCenter);
    label->setMinimumHeight(minHeight);
    return label;
}

QGridLayout* wpTableGrid(QWidget* box)
{
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    return grid;
}

QWidget* wpColumn(std::initializer_list<QWidget*> parts)
{
    auto* box = new QWidget;
    auto* lines = new QVBoxLayout(box);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(0);
    // The layout puts the parts in the order given and makes `box` their parent, so they are
    // destroyed with it.
    for (QWidget* part : parts)
        lines->addWidget(part);
    return box;
}

QLabel* wpFixedCell(const QString& text, const char* role, int width, int minHeight)
{
    QLabel* label = wpCellLabel(text, role, minHeight);
    label->setWordWrap(true);
    // A width of 0 leaves the label free, so the table's grid decides how wide it gets.
    if (width > 0)
        label->setFixedWidth(width);
    return label;
}

QLineEdit* wpBoundLine(QObject* owner, const QString& text, std::function<void(const QString&)> store,
                       Qt::Alignment align)
{
    QLineEdit* edit = textField({}, 30);
    edit->setText(text);
    edit->setAlignment(align | Qt::AlignVCenter);
    setRole(edit, "wpField");
    // Connected after setText(), so filling in the initial text does not call `store`. textChanged
    // also fires for later changes made by code, not just for typing.
    QObject::connect(edit, &QLineEdit::textChanged, owner, std::move(store));
    return edit;
}

GrowingTextEdit* wpBoundLines(QObject* owner, const QString& text, std::function<void(const QString&)> store)
{
    auto* edit = new GrowingTextEdit({}, 30, 2);
    edit->setText(text);
    setRole(edit, "wpField");
    // This signal carries no text, so the lambda reads it from the field. As above, it is
    // connected only after the initial text is set.
    QObject::connect(edit, &QPlainTextEdit::textChanged, owner,
                     [edit, store = std::move(store)] { store(edit->text()); });
    return edit;
}

QFrame* wpTickCell(QCheckBox* tick, int width)
{
    auto* cell = new QFrame;
    cell->setFixedWidth(width);
    setRole(cell, "wpCell");
    auto* centre = new QHBoxLayout(cell);
    centre->setContentsMargins(0, 0, 0, 0);
    centre->addWidget(tick, 0, Qt::AlignCenter);
    return cell;
}

QPushButton* wpAddButton(const QString& text, const QString& name)
{
    auto* button = new QPushButton(kitIcon(KitIcon::add, AppColors::documentAccent, 16), text);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    setRole(button, "wpAddButton");
    return button;
}

QWidget* wpRightAligned(QWidget* widget)
{
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 4, 0, 0);
    line->addStretch(1);
    line->addWidget(widget);
    return row;
}

// `row` must not yet belong to another widget or layout. The band takes it over and becomes the
// parent of the widgets already in it.
QFrame* wpTitleBand(QLayout* row)
{
    auto* band = new QFrame;
    setRole(band, "wpHeadBand");
    band->setLayout(row);
    row->setContentsMargins(12, 9, 12, 9);
    return band;
}

void wpSwapForm(QVBoxLayout* host, QPointer<QWidget>& shown, QWidget* fresh)
{
    // Null on the first call, when there is nothing to take out, and also when the earlier form
    // has already been destroyed.
    if (shown) {
        host->removeWidget(shown);
        // The form is made again with every change of its rows.
        discardPart(shown);
        shown->setParent(nullptr);
    }
    // `shown` is the caller's own pointer, updated here so that the next swap finds this form.
    // addWidget() appends, so the form keeps its place only if it is the last item in `host`.
    shown = fresh;
    host->addWidget(fresh);
}

QFrame* wpBand(const QString& title, QWidget* action)
{
    auto* strip = new QFrame;
    setRole(strip, "wpBand");
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(10, 5, 10, 5);
    // The title's stretch takes the spare width, which pushes the action to the right edge.
    row->addWidget(styledLabel(title, "wpBandTitle"), 1);
    if (action)
        row->addWidget(action);
    return strip;
}

QPushButton* wpDateButton(QWidget* page, std::function<std::optional<QDate>()> current,
                          std::function<void(QDate)> onPicked)
{
    // Asks `current` anew on each call instead of keeping a date, so the same lambda serves the
    // first text and the one after a pick.
    const auto shown = [current] {
        const std::optional<QDate> date = current();
        return date ? date->toString(QStringLiteral("yyyy-MM-dd")) : QString();
    };
    auto* button = new QPushButton(shown());
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(26);
    setRole(button, "wpHeadValue");
    QObject::connect(button, &QPushButton::clicked, page, [page, button, current, shown, onPicked] {
        const QDate initial = current().value_or(Clock::instance().today());
        if (const std::optional<QDate> picked = pickDate(page, initial, QDate(2000, 1, 1), QDate(2100, 1, 1))) {
            // onPicked must store the day where `current` reads it, and has to run first: the text
            // is taken from current(), not from *picked. If the caller stores another day, that
            // one is shown. A dismissed picker changes nothing.
            onPicked(*picked);
            button->setText(shown());
        }
    });
    return button;
}

QWidget* wpApprovalGrid(int cellHeight, std::array<QFrame*, 3>& cells)
{
    auto* block = new QWidget;
    auto* grid = new QGridLayout(block);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    // Row 0 spans all three columns, row 1 holds the seat labels and row 2 the seal cells.
    grid->addWidget(wpCellLabel(QStringLiteral("결 재"), "wpHeadApproval", 24), 0, 0, 1, 3);
    const QStringList seatLabels{QStringLiteral("작성자"), QStringLiteral("현장대리인"),
                                 QStringLiteral("건설사업기술인(안전)")};
    // The bound of 3 has to match both seatLabels and the size of `cells`. Entry i is the cell
    // under label i, so cells[0] belongs to "작성자".
    for (int i = 0; i < 3; ++i) {
        grid->addWidget(wpCellLabel(seatLabels[i], "wpHeadSeatLabel", 22), 1, i);
        // Equal stretches share the spare width evenly, although the third label is much longer
        // than the others.
        grid->setColumnStretch(i, 1);
        auto* cell = new QFrame;
        cell->setFixedHeight(cellHeight);
        setRole(cell, "wpSealCell");
        grid->addWidget(cell, 2, i);
        cells[size_t(i)] = cell;
    }
    return block;
}

WpTopBar wpTopBar(QWidget* page, const QString& title, const WpTopBarActions& actions)
{
    WpTopBar top;
    top.bar = new QFrame;
    setRole(top.bar, "wpTopBar");
    top.row = new QHBoxLayout(top.bar);
    top.row->setContentsMargins(8, 8, 16, 8);
    top.row->setSpacing(8);
    QToolButton* back = iconButton(kitIcon(KitIcon::chevronLeft, Qt::white, 22), QStringLiteral("뒤로"), actions.back);
    back->setObjectName(QStringLiteral("backButton"));
    setRole(back, "onDarkButton");
    top.row->addWidget(back);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(0);
    titles->addWidget(styledLabel(title, "wpTopTitle"));
    top.subtitle = new ElidedLabel;
    setRole(top.subtitle, "wpTopSubtitle");
    titles->addWidget(top.subtitle);
    top.row->addLayout(titles, 1);

    // Captures by reference, which is fine because it is called only inside this function; the
    // connection keeps its own copy of onClick. Buttons join the row and top.actions in call
    // order, so the order of the calls below sets both.
    const auto action = [&](const QString& text, const char* name, const std::function<void()>& onClick) {
        auto* button = new QPushButton(text);
        button->setObjectName(QString::fromLatin1(name));
        button->setCursor(Qt::PointingHandCursor);
        setRole(button, "wpTopAction");
        // An empty function leaves the button without a click handler, as for "출력", whose click
        // opens its menu instead.
        if (onClick)
            QObject::connect(button, &QPushButton::clicked, page, onClick);
        top.row->addWidget(button);
        top.actions.append(button);
        return button;
    };
    top.copy = action(QStringLiteral("복사"), "copyButton", actions.copy);
    action(QStringLiteral("임시저장"), "tempSaveButton", actions.tempSave);
    action(QStringLiteral("미리보기"), "previewButton", actions.preview);
    QPushButton* output = action(QStringLiteral("출력"), "outputButton", {});
    auto* menu = new QMenu(output);
    // Unlike the buttons above, these two entries are connected without a check, so actions.print
    // and actions.savePdf need to be set.
    menu->addAction(QStringLiteral("인쇄"), page, actions.print);
    menu->addAction(QStringLiteral("PDF 파일로 저장"), page, actions.savePdf);
    output->setMenu(menu);
    return top;
}

// Call it on a bar made by wpTopBar(), since `row` is null before that. The frame is appended, so
// it lands after the buttons already in the row.
void WpTopBar::placeSaveFrame(QWidget* frame, QToolButton* frameBack, QPushButton* save)
{
    frameBack->hide();
    save->setIcon(svgIcon(QStringLiteral("save"), AppColors::documentAccent, 18));
    setRole(frame, "wpTopFrame");
    row->addWidget(frame);
}

EarlierDocDialog::EarlierDocDialog(const QString& title, const QList<QPair<QString, QString>>& entries, QWidget* parent)
    : FormDialog(parent)
{
    setObjectName(QStringLiteral("earlierDocDialog"));
    setWindowTitle(title);
    auto* column = new QVBoxLayout(this);
    column->addWidget(styledLabel(title, "dialogTitle"));
    list_ = new QListWidget;
    list_->setObjectName(QStringLiteral("earlierDocList"));
    for (const auto& [name, date] : entries) {
        auto* entry = new QWidget;
        auto* lines = new QVBoxLayout(entry);
        lines->setContentsMargins(10, 8, 10, 8);
        lines->setSpacing(2);
        lines->addWidget(styledLabel(name, "bodyMedium"));
        if (!date.isEmpty())
            lines->addWidget(styledLabel(date, "bodySmall"));
        // Constructing the item with the list appends it, so an item's row equals its index in
        // `entries`. choose() and the caller rely on this.
        auto* item = new QListWidgetItem(list_);
        // A list item does not take its height from the widget set on it, so the hint is copied,
        // after the labels are in and the size is known.
        item->setSizeHint(entry->sizeHint());
        list_->setItemWidget(item, entry);
    }
    connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { choose(list_->row(item)); });
    column->addWidget(list_, 1);
}

// Stores the index before accept(), so it is in place when exec() returns to pickEarlierDoc().
void EarlierDocDialog::choose(int index)
{
    chosen_ = index;
    accept();
}

int EarlierDocDialog::entryCount() const { return list_->count(); }

// `page` must not be null, as its window is used as the parent. The answer is an index into
// `entries`, where 0 is a real choice, so test the optional itself and not the number.
std::optional<int> pickEarlierDoc(QWidget* page, const QString& title, const QList<QPair<QString, QString>>& entries)
{
    EarlierDocDialog dialog(title, entries, page->window());
    styleLikePage(&dialog, page);
    dialog.resize(440, 380);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.chosen();
}

} // namespace veltaro

#include "moc_wp_form_kit.cpp"
