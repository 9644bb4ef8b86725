/*
 * Builds the two side columns of the route drawing editor: tools, undo and icon palette on the
 * left; name, drawing options, selected element, download and save on the right. Both work on the
 * SiteRouteEditorState they are given: clicks change it directly, while picking files, placing or
 * deleting icons, downloading and saving go out through the RoutePanelActions callbacks. The
 * state's changed signal leads back to each panel's refresh(), which copies the state into the
 * widgets. The option controls therefore have two directions, and refresh() must set a slider
 * without setting off the slider's own edit handler.
 */
#include "desktop/screens/routes/site_route_panels.h"

#include "desktop/widgets/kit/kit_icons.h"
#include "desktop/widgets/routes/route_painters.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "widgets/busy_spinner.h"
#include "widgets/controls.h"
#include "widgets/elided_label.h"
#include "widgets/svg_icon.h"
#include "widgets/url_image.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QStyle>
#include <QVBoxLayout>

#include <cmath>

namespace veltaro {

namespace {
// The role is a dynamic property for style rules to select on, set before the label is first
// shown. The label has no parent yet; the layout that takes it supplies one. Wrapping is on, so
// callers that need a single line switch it off afterwards.
QLabel* roleLabel(const QString& text, const char* role)
{
    auto* label = new QLabel(text);
    label->setProperty("routeRole", QString::fromLatin1(role));
    label->setWordWrap(true);
    return label;
}

QFrame* divider()
{
    auto* line = new QFrame;
    line->setProperty("divider", true);
    return line;
}

// An empty symbol leaves the button without an icon; symbolColor then has no effect.
QPushButton* roleButton(const QString& text, const char* role, const QString& symbol = {},
                        const QColor& symbolColor = AppColors::primary)
{
    auto* button = new QPushButton(text);
    button->setProperty("routeRole", QString::fromLatin1(role));
    button->setCursor(Qt::PointingHandCursor);
    if (!symbol.isEmpty())
        button->setIcon(svgIcon(symbol, symbolColor, 18));
    return button;
}

// Marks a chip as the chosen one through a dynamic property. A property not yet set reads as
// false, so a first call with false returns at once, and repeated refreshes do not restyle chips
// whose mark stays the same.
void setMarked(QWidget* widget, bool marked)
{
    if (widget->property("marked").toBool() == marked)
        return;
    widget->setProperty("marked", marked);
    // Qt does not re-evaluate property selectors in a style sheet when a dynamic property changes.
    // Taking the style off and putting it on again makes the new mark visible.
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
}

// The kinds that colour, line width and line style apply to. Icons are left out: they get the size
// slider of the selection block instead.
bool isDrawingKind(const RouteEl& el) { return el.isLine() || el.isArrow() || el.isShape(); }

// A white column with a border, scrolling when taller than the page.
QScrollArea* scrollingColumn(QWidget* content, int width)
{
    auto* scroll = new QScrollArea;
    // The scroll area takes ownership of the content. Both panels pass a width 2 px below their
    // own, which leaves 1 px on each side for the layout margins.
    scroll->setWidget(content);
    // Lets the content follow the width of the viewport. With the horizontal bar switched off
    // below, content that stayed wider would be cut with no way to reach it.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFixedWidth(width);
    return scroll;
}

// The slider's value before and after a change, for an undo copy per change that is not
// part of a drag (a click on the groove, the keyboard).
void connectUndoable(QSlider* slider, SiteRouteEditorState* state, const std::function<bool()>& editsElement,
                     const std::function<void(int)>& apply)
{
    // A drag takes its one undo copy here, before the first value changes. Dragging from 2 to 6
    // thus costs one undo step, however many values lie between. The callbacks are captured by
    // copy, as the caller's temporaries are gone by the time a signal arrives.
    QObject::connect(slider, &QSlider::sliderPressed, slider, [state, editsElement] {
        if (editsElement())
            state->pushUndo();
    });
    // Runs for setValue() from code as well as for the user's changes, so code that only displays
    // a value has to block the slider's signals.
    QObject::connect(slider, &QSlider::valueChanged, slider, [slider, state, editsElement, apply](int value) {
        // While the handle is held, the copy was already taken on press. Otherwise each change is
        // a step of its own: two arrow key presses give two copies.
        if (!slider->isSliderDown() && editsElement())
            state->pushUndo();
        // Must come after pushUndo(), or the copy would already hold the new value.
        apply(value);
    });
}
} // namespace

// Tests the kinds in turn and ends in a default, so each element gets a label: a shape that is
// neither circle nor triangle reads as a rectangle, and an element that is no line, arrow or shape
// reads as an icon.
QString routeElementLabel(const RouteEl& el)
{
    if (el.isLine())
        return QStringLiteral("〰️ 경로선");
    if (el.isArrow())
        return QStringLiteral("↗ 화살표");
    if (el.isShape()) {
        if (el.shape == QLatin1String("circle"))
            return QStringLiteral("◯ 원");
        if (el.shape == QLatin1String("triangle"))
            return QStringLiteral("△ 삼각형");
        return QStringLiteral("▭ 사각형");
    }
    return QStringLiteral("🖼️ 아이콘");
}

// ---- RouteToolButton ----

RouteToolButton::RouteToolButton(const QString& tool, const QString& symbol, const QString& label, QWidget* parent)
    : QAbstractButton(parent), tool_(tool), symbol_(symbol)
{
    // QAbstractButton paints nothing by itself; the text is kept here for paintEvent(). The
    // tooltip repeats it in full for when the painted one is shortened.
    setText(label);
    setCursor(Qt::PointingHandCursor);
    setToolTip(label);
}

// refresh() calls this on all tool buttons after each state change; the early return limits
// repainting to the buttons whose mark really changes.
void RouteToolButton::setCurrent(bool current)
{
    if (current_ == current)
        return;
    current_ = current;
    update();
}

void RouteToolButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink = current_ ? AppColors::primaryStrong : AppColors::text;
    if (current_) {
        QPainterPath row;
        row.addRoundedRect(QRectF(rect()), 8, 8);
        p.fillPath(row, AppColors::primaryTint);
        // A 3 px bar at the left edge, 4 px short of the row at top and bottom, drawn over the
        // tint.
        p.fillRect(QRectF(0, 4, 3, height() - 8), AppColors::primary);
    }
    // Centres the 18 px symbol vertically: a 40 px high row puts it at y = 11. The empty source
    // rectangle means the whole pixmap, scaled into the target whatever its own resolution.
    p.drawPixmap(QRectF(12, (height() - 18) / 2.0, 18, 18), svgPixmap(symbol_, ink, 18), QRectF());
    QFont font(AppTheme::ensureFonts());
    font.setPixelSize(13);
    font.setBold(current_);
    p.setFont(font);
    p.setPen(ink);
    // The text starts at 40, which is the 12 px inset, the 18 px symbol and a 10 px gap.
    // Subtracting 44 keeps 4 px free on the right: a button 160 px wide leaves 116 px for text.
    const QRectF textRect(40, 0, width() - 44, height());
    // Shortened with the metrics of the font just set, because the current tool's bold text runs
    // wider than the same text in regular weight.
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetrics(font).elidedText(text(), Qt::ElideRight, int(textRect.width())));
}

// ---- RouteSwatch ----

RouteSwatch::RouteSwatch(quint32 color, QWidget* parent) : QAbstractButton(parent), color_(color)
{
    setFixedSize(26, 26);
    setCursor(Qt::PointingHandCursor);
}

void RouteSwatch::setMarked(bool marked)
{
    if (marked_ == marked)
        return;
    marked_ = marked;
    update();
}

void RouteSwatch::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor fill = routeColor(color_);
    // The marked ring is thicker, and the ellipse is inset by half of it because a pen is centred
    // on its path. At 2.5 that is 1.25 px per side, so the ring is not clipped at the widget's
    // edge.
    const double ring = marked_ ? 2.5 : 1;
    p.setPen(QPen(marked_ ? AppColors::primary : AppColors::border, ring));
    p.setBrush(fill);
    p.drawEllipse(QRectF(rect()).adjusted(ring / 2, ring / 2, -ring / 2, -ring / 2));
    if (!marked_)
        return;
    // Relative luminance as the sRGB definition has it.
    const auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    // Weighs the linearised channels by how bright they appear, so green counts most. Pure green
    // gives 0.7152 and pure red 0.2126.
    const double luminance =
        0.2126 * channel(fill.redF()) + 0.7152 * channel(fill.greenF()) + 0.0722 * channel(fill.blueF());
    // Keeps the check readable on its own fill: black on pure green (0.7152), white on pure red
    // (0.2126). Exactly 0.5 gets white.
    const QColor mark = luminance > 0.5 ? QColor(Qt::black) : QColor(Qt::white);
    // Offset 6 centres the 14 px check in the fixed 26 px swatch: (26 - 14) / 2.
    p.drawPixmap(QRectF(6, 6, 14, 14), svgPixmap(QStringLiteral("check"), mark, 14), QRectF());
}

// ---- RouteToolPanel ----

RouteToolPanel::RouteToolPanel(SiteRouteEditorState* state, RoutePanelActions actions, QWidget* parent)
    : QFrame(parent), state_(state), actions_(std::move(actions))
{
    // This panel calls pickBase, uploadIcons, placeIcon and deleteIcon of its actions without
    // testing them, so they have to be filled in before the panel is built.
    setObjectName(QStringLiteral("routePanel"));
    setFixedWidth(190);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(1, 1, 1, 1);
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("routePanelBody"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(10, 12, 10, 12);
    column->setSpacing(6);
    outer->addWidget(scrollingColumn(body, 188));

    column->addWidget(roleLabel(QStringLiteral("도구"), "heading"));
    // The first column is the value written to state_->tool and compared in refresh(). "line",
    // "arrow" and "shape" are also compared by name in RouteOptionsPanel::refresh(), so renaming
    // one here means changing it there too.
    const struct {
        const char* tool;
        const char* symbol;
        const char* label;
    } tools[] = {
        {"select", "open_with", "선택 · 이동"}, {"line", "polyline", "경로선 그리기"},
        {"arrow", "north_east", "화살표"},      {"shape", "category", "도형"},
        {"eraser", "brush", "지우개"},          {"crop", "crop", "영역 지정/잘라내기"},
        {"hand", "pan_tool", "손 (화면 끌기)"},
    };
    for (const auto& t : tools) {
        // The labels are Korean and need fromUtf8; the ids and symbol names are plain ASCII, for
        // which fromLatin1 is enough.
        auto* button =
            new RouteToolButton(QString::fromLatin1(t.tool), QString::fromLatin1(t.symbol), QString::fromUtf8(t.label));
        connect(button, &QAbstractButton::clicked, this, [this, button] { state_->setTool(button->tool()); });
        tools_.append(button);
        column->addWidget(button);
    }
    undo_ = roleButton(QStringLiteral("되돌리기"), "outlined", QStringLiteral("undo"));
    undo_->setMinimumHeight(34);
    connect(undo_, &QPushButton::clicked, this, [this] { state_->undoAction(); });
    column->addWidget(undo_);
    releaseCrop_ = roleButton(QStringLiteral("크롭 해제"), "textDanger", QStringLiteral("crop_free"), AppColors::error);
    connect(releaseCrop_, &QPushButton::clicked, this, [this] { state_->clearCrop(); });
    column->addWidget(releaseCrop_);

    column->addWidget(divider());
    column->addWidget(roleLabel(QStringLiteral("아이콘 팔레트 (현장 등록)"), "heading"));
    paletteNote_ = roleLabel(QStringLiteral("업로드하면 현장 전체 문서에서 재사용됩니다."), "small");
    column->addWidget(paletteNote_);
    paletteHost_ = new QWidget;
    palette_ = new QGridLayout(paletteHost_);
    palette_->setContentsMargins(0, 0, 0, 0);
    palette_->setSpacing(8);
    column->addWidget(paletteHost_);

    column->addWidget(divider());
    base_ = roleButton(QStringLiteral("바탕사진 등록"), "outlined", QStringLiteral("photo"));
    base_->setMinimumHeight(38);
    connect(base_, &QPushButton::clicked, this, [this] { actions_.pickBase(); });
    column->addWidget(base_);
    iconUpload_ = roleButton(QStringLiteral("아이콘 업로드"), "outlined", QStringLiteral("add_photo"));
    iconUpload_->setMinimumHeight(38);
    connect(iconUpload_, &QPushButton::clicked, this, [this] { actions_.uploadIcons(); });
    column->addWidget(iconUpload_);
    column->addStretch(1);

    // The signal reports later changes only, so refresh() is also called once by hand to show the
    // state as it is now. It comes last because it uses the widgets built above.
    connect(state_, &SiteRouteEditorState::changed, this, &RouteToolPanel::refresh);
    refresh();
}

// The tiles in the order of state_->icons at the last rebuild, as the grid keeps its items in the
// order they were added. The pointers stay owned by the panel and die with the next
// rebuildPalette().
QList<QWidget*> RouteToolPanel::paletteTiles() const
{
    QList<QWidget*> tiles;
    for (int i = 0; i < palette_->count(); ++i)
        tiles.append(palette_->itemAt(i)->widget());
    return tiles;
}

void RouteToolPanel::refresh()
{
    for (RouteToolButton* button : std::as_const(tools_))
        button->setCurrent(button->tool() == state_->tool);
    undo_->setEnabled(!state_->undo.isEmpty());
    releaseCrop_->setVisible(state_->crop.has_value());
    // One key per icon from its id and url. A different set, order or picture changes the list and
    // rebuilds the tiles; other state changes, such as a new tool, leave them standing and do not
    // create the images again.
    QStringList ids;
    for (const SiteRouteIcon& icon : std::as_const(state_->icons))
        ids.append(icon.id + QLatin1Char('|') + icon.url);
    if (ids != paletteIds_) {
        // Starts out empty, so a drawing opened without icons skips the rebuild and keeps the note
        // as built, visible.
        paletteIds_ = ids;
        rebuildPalette();
    }
}

void RouteToolPanel::rebuildPalette()
{
    // takeAt() hands over the layout item, but the item does not own its widget, so both are
    // deleted. Leaving the widget out would keep the old tile on screen as a child of the host.
    // The loop ends when takeAt(0) returns null.
    while (QLayoutItem* item = palette_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // The note and the grid take turns: the hint shows only while there is no icon to place.
    paletteNote_->setVisible(state_->icons.isEmpty());
    paletteHost_->setVisible(!state_->icons.isEmpty());
    constexpr int tileWidth = 50;
    // Width divided by the aspect ratio: 50 / 0.82 = 60.98, rounded to 61.
    const int tileHeight = int(std::round(tileWidth / 0.82));
    for (qsizetype i = 0; i < state_->icons.size(); ++i) {
        // A copy, because the delete button's handler keeps the icon and may run after
        // state_->icons has changed.
        const SiteRouteIcon icon = state_->icons[i];
        auto* tile = new QWidget;
        tile->setObjectName(QStringLiteral("routeIconTile"));
        tile->setFixedSize(tileWidth, tileHeight);
        tile->setCursor(Qt::PointingHandCursor);
        tile->setToolTip(icon.name);
        auto* column = new QVBoxLayout(tile);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(2);
        auto* picture = new QPushButton;
        picture->setObjectName(QStringLiteral("routeIconPlace"));
        picture->setFlat(true);
        // Leaves 14 px of the 61 for the column spacing of 2 and a name line of 12, so the picture
        // is 50 by 47.
        picture->setFixedSize(tileWidth, tileHeight - 14);
        auto* image = new UrlImage(icon.url, picture->size(), UrlImage::Fit::contain, picture);
        // The image lies on top of the button; letting the mouse through is what makes a click on
        // the picture reach it.
        image->setAttribute(Qt::WA_TransparentForMouseEvents);
        connect(picture, &QPushButton::clicked, this, [this, url = icon.url] { actions_.placeIcon(url); });
        column->addWidget(picture);
        auto* name = new ElidedLabel(icon.name);
        name->setProperty("routeRole", QStringLiteral("tileName"));
        name->setAlignment(Qt::AlignCenter);
        column->addWidget(name);
        // A child of the tile but not in its layout, so that it can overlap the picture's corner.
        // It is placed by hand at x = 50 - 16 - 1 = 33, y = 1.
        auto* remove = new QPushButton(tile);
        remove->setObjectName(QStringLiteral("routeIconDelete"));
        remove->setToolTip(QStringLiteral("삭제"));
        remove->setFixedSize(16, 16);
        remove->setIcon(svgIcon(QStringLiteral("close"), Qt::white, 11));
        remove->setIconSize(QSize(11, 11));
        remove->move(tileWidth - 16 - 1, 1);
        // Keeps the button above the picture; below it, a click on the corner would place the icon
        // instead of deleting it.
        remove->raise();
        connect(remove, &QPushButton::clicked, this, [this, icon] { actions_.deleteIcon(icon); });
        // Three tiles to a row: icon 4, counted from 0, goes to row 1, column 1. Three tiles of 50
        // with two gaps of 8 take 166 of the 168 px between the column's margins.
        palette_->addWidget(tile, int(i / 3), int(i % 3));
    }
}

// ---- RouteOptionsPanel ----

RouteOptionsPanel::RouteOptionsPanel(SiteRouteEditorState* state, RoutePanelActions actions, QWidget* parent)
    : QFrame(parent), state_(state), actions_(std::move(actions))
{
    setObjectName(QStringLiteral("routePanel"));
    setFixedWidth(208);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(1, 1, 1, 1);
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("routePanelBody"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);
    outer->addWidget(scrollingColumn(body, 206));

    column->addWidget(roleLabel(QStringLiteral("경로 이름"), "label"));
    name_ = textField(QStringLiteral("예: A동 굴착 진입로"));
    name_->setObjectName(QStringLiteral("routeName"));
    column->addWidget(name_);
    column->addWidget(divider());
    drawOptions_ = buildDrawOptions();
    column->addWidget(drawOptions_);
    selectedInfo_ = buildSelectedInfo();
    column->addWidget(selectedInfo_);
    column->addWidget(divider());

    download_ = roleButton(QStringLiteral("완성 이미지 다운로드"), "outlined", QStringLiteral("download"));
    download_->setMinimumHeight(38);
    connect(download_, &QPushButton::clicked, this, [this] { actions_.download(); });
    column->addWidget(download_);

    // The button has no text of its own: check, spinner and label sit in a layout inside it so
    // that refresh() can swap check for spinner next to a fixed word. The accessible name stands
    // in for the absent text.
    save_ = roleButton(QString(), "save");
    save_->setObjectName(QStringLiteral("routeSave"));
    save_->setAccessibleName(QStringLiteral("저장"));
    save_->setMinimumHeight(40);
    auto* saveRow = new QHBoxLayout(save_);
    saveRow->setContentsMargins(0, 0, 0, 0);
    saveRow->setSpacing(6);
    saveRow->addStretch(1);
    saveCheck_ = new QLabel;
    saveCheck_->setPixmap(svgPixmap(QStringLiteral("check"), Qt::white, 18));
    // This label, the spinner and the text cover the button, so each lets the mouse through;
    // otherwise a click on the word itself would not save.
    saveCheck_->setAttribute(Qt::WA_TransparentForMouseEvents);
    saveRow->addWidget(saveCheck_);
    saveSpinner_ = new BusySpinner(Qt::white, 16, 2);
    saveSpinner_->setAttribute(Qt::WA_TransparentForMouseEvents);
    saveRow->addWidget(saveSpinner_);
    auto* saveText = roleLabel(QStringLiteral("저장"), "saveText");
    saveText->setWordWrap(false);
    saveText->setAttribute(Qt::WA_TransparentForMouseEvents);
    saveRow->addWidget(saveText);
    saveRow->addStretch(1);
    connect(save_, &QPushButton::clicked, this, [this] { actions_.save(); });
    column->addWidget(save_);

    note_ = roleLabel(QString(), "note");
    column->addWidget(note_);
    column->addStretch(1);

    connect(state_, &SiteRouteEditorState::changed, this, &RouteOptionsPanel::refresh);
    refresh();
}

// The selected element if the drawing options apply to it; null with no selection, an index
// outside the list, or a selected icon. The pointer leads into state_->elements, so fetch it
// afresh after anything that can change or copy that list.
RouteEl* RouteOptionsPanel::editedElement() const
{
    if (state_->selected < 0 || state_->selected >= state_->elements.size())
        return nullptr;
    RouteEl& el = state_->elements[state_->selected];
    return isDrawingKind(el) ? &el : nullptr;
}

// The common path of colour and line style: with a drawing element selected the change goes to it
// and can be undone, otherwise it sets the default for what is drawn next and takes no undo copy.
void RouteOptionsPanel::applyChange(const std::function<void(RouteEl&)>& toElement,
                                    const std::function<void()>& toDefaults)
{
    if (editedElement()) {
        state_->pushUndo();
        // Looked up again after pushUndo() on purpose. With an implicitly shared list, a pointer
        // from before the copy would write into storage the copy still shares, and undo would
        // bring back the new value.
        toElement(*editedElement());
    } else {
        toDefaults();
    }
    state_->notify();
}

QWidget* RouteOptionsPanel::buildDrawOptions()
{
    auto* block = new QWidget;
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    drawTitle_ = roleLabel(QString(), "heading");
    column->addWidget(drawTitle_);

    // Makes a row of chips and appends them to the given list. Each chip carries its stored value
    // as a property, which the click handlers read and refresh() compares, so the visible label
    // can change freely.
    const auto chipRow = [](QList<QPushButton*>& chips, const QList<QPair<QString, QString>>& entries) {
        auto* row = new QHBoxLayout;
        row->setSpacing(6);
        for (const auto& [label, value] : entries) {
            auto* chip = roleButton(label, "chip");
            chip->setProperty("value", value);
            chips.append(chip);
            row->addWidget(chip);
        }
        row->addStretch(1);
        return row;
    };

    shapeRow_ = new QWidget;
    auto* shapeColumn = new QVBoxLayout(shapeRow_);
    shapeColumn->setContentsMargins(0, 0, 0, 0);
    shapeColumn->setSpacing(4);
    shapeColumn->addWidget(roleLabel(QStringLiteral("도형"), "label"));
    shapeColumn->addLayout(chipRow(shapeChips_, {{QStringLiteral("원"), QStringLiteral("circle")},
                                                 {QStringLiteral("사각형"), QStringLiteral("rect")},
                                                 {QStringLiteral("삼각형"), QStringLiteral("triangle")}}));
    column->addWidget(shapeRow_);
    for (QPushButton* chip : std::as_const(shapeChips_)) {
        connect(chip, &QPushButton::clicked, this, [this, kind = chip->property("value").toString()] {
            RouteEl* el = editedElement();
            if (el && el->isShape()) {
                state_->pushUndo();
                el->shape = kind;
            } else {
                state_->shape = kind;
            }
            state_->notify();
        });
    }

    column->addWidget(roleLabel(QStringLiteral("색상"), "label"));
    auto* swatchRow = new QHBoxLayout;
    swatchRow->setSpacing(5);
    for (quint32 color : swatchColors) {
        auto* swatch = new RouteSwatch(color);
        connect(swatch, &QAbstractButton::clicked, this, [this, color] {
            // The colour is captured by value since both functions run on a click, long after the
            // loop variable is gone.
            applyChange([color](RouteEl& el) { el.color = color; }, [this, color] { state_->color = color; });
        });
        swatches_.append(swatch);
        swatchRow->addWidget(swatch);
    }
    swatchRow->addStretch(1);
    column->addLayout(swatchRow);

    auto* widthRow = new QHBoxLayout;
    widthRow->addWidget(roleLabel(QStringLiteral("선굵기"), "label"));
    widthRow->addStretch(1);
    widthValue_ = roleLabel(QString(), "value");
    widthValue_->setWordWrap(false);
    widthRow->addWidget(widthValue_);
    column->addLayout(widthRow);
    width_ = new QSlider(Qt::Horizontal);
    // The same limits as the clamp in refresh(); change both together.
    width_->setRange(1, 8);
    // The default page step of 10 is more than the whole range, so one click on the groove would
    // jump to an end; this moves by a single pixel of width.
    width_->setPageStep(1);
    width_->setTickInterval(1);
    // Undo copies are taken only with a drawing element selected. The element is looked up at each
    // change, after any copy, and without one the value becomes the default width.
    connectUndoable(
        width_, state_, [this] { return editedElement() != nullptr; },
        [this](int value) {
            if (RouteEl* el = editedElement())
                el->width = value;
            else
                state_->width = value;
            state_->notify();
        });
    column->addWidget(width_);

    column->addWidget(roleLabel(QStringLiteral("선모양"), "label"));
    column->addLayout(chipRow(styleChips_, {{QStringLiteral("실선"), QStringLiteral("solid")},
                                            {QStringLiteral("파선"), QStringLiteral("dash")},
                                            {QStringLiteral("점선"), QStringLiteral("dot")}}));
    for (QPushButton* chip : std::as_const(styleChips_)) {
        connect(chip, &QPushButton::clicked, this, [this, style = chip->property("value").toString()] {
            applyChange([style](RouteEl& el) { el.strokeStyle = style; },
                        [this, style] { state_->strokeStyle = style; });
        });
    }
    return block;
}

// Holds both the hint and the details of a selection; refresh() shows one of the two.
QWidget* RouteOptionsPanel::buildSelectedInfo()
{
    auto* block = new QWidget;
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 4, 0, 0);
    column->setSpacing(6);
    selectionHint_ = roleLabel(QStringLiteral("요소를 선택하세요"), "hint");
    column->addWidget(selectionHint_);

    selectionBody_ = new QWidget;
    auto* body = new QVBoxLayout(selectionBody_);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(6);
    selectionTitle_ = roleLabel(QString(), "heading");
    body->addWidget(selectionTitle_);

    // Builds one label and value line and hands the value label back through the reference, so
    // that refresh() can fill it in later.
    const auto propRow = [](const QString& label, QLabel*& value) {
        auto* row = new QHBoxLayout;
        row->addWidget(roleLabel(label, "propLabel"));
        row->addStretch(1);
        value = roleLabel(QString(), "value");
        value->setWordWrap(false);
        row->addWidget(value);
        return row;
    };
    iconProps_ = new QWidget;
    auto* icon = new QVBoxLayout(iconProps_);
    icon->setContentsMargins(0, 0, 0, 0);
    icon->setSpacing(4);
    icon->addLayout(propRow(QStringLiteral("크기"), scaleValue_));
    scale_ = new QSlider(Qt::Horizontal);
    // Hundredths of the scale: continuous to the eye.
    scale_->setRange(int(SiteRouteEditorState::minIconScale * 100), int(SiteRouteEditorState::maxIconScale * 100));
    // The counterpart of editedElement() for icons: null with no selection, an index outside the
    // list, or an element of another kind.
    const auto selectedIcon = [this]() -> RouteEl* {
        RouteEl* el = state_->selected >= 0 && state_->selected < state_->elements.size()
                          ? &state_->elements[state_->selected]
                          : nullptr;
        return el && el->isIcon() ? el : nullptr;
    };
    // The slider counts in whole hundredths, so 150 is stored as a scale of 1.5. With no icon
    // selected, neither an undo copy nor a change is made.
    connectUndoable(
        scale_, state_, [selectedIcon] { return selectedIcon() != nullptr; },
        [this, selectedIcon](int value) {
            if (RouteEl* el = selectedIcon()) {
                el->scale = value / 100.0;
                state_->notify();
            }
        });
    icon->addWidget(scale_);
    // Display only: this panel has no control that sets the rotation.
    icon->addLayout(propRow(QStringLiteral("회전"), rotationValue_));
    body->addWidget(iconProps_);

    // Order and delete stand outside iconProps_, as they apply to any kind of selected element.
    body->addWidget(roleLabel(QStringLiteral("겹침(순서)"), "label"));
    auto* order = new QHBoxLayout;
    order->setSpacing(6);
    front_ = roleButton(QStringLiteral("맨 앞으로"), "mini");
    back_ = roleButton(QStringLiteral("맨 뒤로"), "mini");
    connect(front_, &QPushButton::clicked, this, [this] { state_->bringFront(); });
    connect(back_, &QPushButton::clicked, this, [this] { state_->sendBack(); });
    order->addWidget(front_, 1);
    order->addWidget(back_, 1);
    body->addLayout(order);
    delete_ = roleButton(QStringLiteral("이 요소 삭제"), "danger");
    delete_->setIcon(kitIcon(KitIcon::bin, AppColors::error, 18));
    delete_->setMinimumHeight(36);
    connect(delete_, &QPushButton::clicked, this, [this] { state_->deleteSelected(); });
    body->addWidget(delete_);
    column->addWidget(selectionBody_);
    return block;
}

// Copies the state into the widgets and must not change it, since it runs in answer to the state's
// own changed signal.
void RouteOptionsPanel::refresh()
{
    const RouteEl* edited = editedElement();
    const bool drawTool = state_->tool == QLatin1String("line") || state_->tool == QLatin1String("arrow")
                          || state_->tool == QLatin1String("shape");
    // Shown for a selected drawing element or an active drawing tool, and the title tells which of
    // the two is being set. A selected icon alone does not bring it up.
    drawOptions_->setVisible(edited || drawTool);
    drawTitle_->setText(edited ? QStringLiteral("선택 요소 설정") : QStringLiteral("그리기 설정"));
    // Picks the source by the same test applyChange() uses, so the marks show the values the next
    // click would replace.
    const quint32 color = edited ? edited->color : state_->color;
    const double width = edited ? edited->width : state_->width;
    const QString style = edited ? edited->strokeStyle : state_->strokeStyle;
    const QString shape = edited ? edited->shape : state_->shape;
    shapeRow_->setVisible((edited && edited->isShape()) || state_->tool == QLatin1String("shape"));
    for (QPushButton* chip : std::as_const(shapeChips_))
        setMarked(chip, chip->property("value").toString() == shape);
    // A colour outside the offered swatches leaves all of them unmarked.
    for (RouteSwatch* swatch : std::as_const(swatches_))
        swatch->setMarked(swatch->color() == color);
    widthValue_->setText(QString::number(std::lround(width)) + QStringLiteral("px"));
    // During a drag the handle belongs to the pointer; setting it here would work against the
    // user's hand.
    if (!width_->isSliderDown()) {
        // Without the blocker, setValue() would run the edit handler: merely selecting an element
        // of width 2.6 would add an undo step and store 3.
        const QSignalBlocker quiet(width_);
        // The slider can only show 1 to 8. For an element of width 12 it stands at 8 while the
        // label above still reads 12px, and the stored width stays 12.
        width_->setValue(int(std::lround(std::clamp(width, 1.0, 8.0))));
    }
    for (QPushButton* chip : std::as_const(styleChips_))
        setMarked(chip, chip->property("value").toString() == style);

    const RouteEl* selected = state_->selectedElement();
    // Goes by any selected element, icons included, unlike the drawing options above.
    selectionHint_->setVisible(!selected);
    selectionBody_->setVisible(selected != nullptr);
    if (selected) {
        selectionTitle_->setText(QStringLiteral("선택 요소 · ") + routeElementLabel(*selected));
        iconProps_->setVisible(selected->isIcon());
        // Scale 1.25 reads as 125%.
        scaleValue_->setText(QString::number(std::lround(selected->scale * 100)) + QLatin1Char('%'));
        rotationValue_->setText(QString::number(std::lround(selected->rotation)) + QStringLiteral("°"));
        if (!scale_->isSliderDown()) {
            // Blocked for the same reason as the width: showing an icon's scale must not count as
            // editing it.
            const QSignalBlocker quiet(scale_);
            scale_->setValue(int(std::lround(SiteRouteEditorState::iconScale(*selected) * 100)));
        }
    }

    const bool saving = state_->saving;
    // Disabled while a save runs, so a second click cannot start another one; the spinner takes
    // the check's place for that time.
    save_->setEnabled(!saving);
    saveCheck_->setVisible(!saving);
    saveSpinner_->setVisible(saving);
    // Tells beforehand what the finished image will cover: the crop when one is set, otherwise the
    // whole base.
    note_->setText(state_->crop ? QStringLiteral("저장 시 지정한 크롭 영역 기준으로 완성 이미지 합성")
                                : QStringLiteral("저장 시 바탕 전체 기준으로 완성 이미지 합성(재편집 가능)"));
}

} // namespace veltaro

#include "moc_site_route_panels.cpp"
