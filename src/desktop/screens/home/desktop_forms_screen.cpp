/*
 * Draws a page of clickable form cards and sends a click on one to that form's route. A fixed
 * table supplies label, icon and route; the screen makes a card from each entry, and the card
 * paints itself from that entry. Hovering starts an animation whose progress, from 0 to 1, drives
 * the lift, the colours and the shadow, so they move together. A click travels as a signal
 * carrying the route, which the screen passes to the router.
 */
#include "desktop/screens/home/desktop_forms_screen.h"

#include "desktop/desktop_router.h"
#include "theme/app_colors.h"
#include "theme/theme_roles.h"
#include "widgets/flow_layout.h"
#include "widgets/soft_shadow.h"
#include "widgets/svg_icon.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace veltaro {

namespace {
// Serves both as the face of the cards that are not white and as the resting colour of every icon
// tile, so on a pale card the tile shows up only as the hover fades in.
const QColor& paleFace = AppColors::primaryTint;
const QColor& hoveredTile = AppColors::primaryFaint;

// Blends each channel in a straight line, alpha included: t = 0 gives a, t = 1 gives b, and a
// channel going from 0.2 to 0.6 stands at 0.4 for t = 0.5.
QColor mix(const QColor& a, const QColor& b, qreal t)
{
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t, a.alphaF() + (b.alphaF() - a.alphaF()) * t);
}

// Gradient bar across the top of the page.
class AccentBar : public QWidget {
public:
    AccentBar() { setFixedHeight(8); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QLinearGradient gradient(0, 0, width(), 0);
        gradient.setColorAt(0, AppColors::sidebarTop);
        gradient.setColorAt(1, AppColors::primary);
        painter.fillRect(rect(), gradient);
    }
};
} // namespace

// The list is built on the first call and kept, so the returned reference stays valid. The labels
// are also the keys formCardIsWhite() compares: a label changed here must be changed there too, or
// its card turns pale.
const QList<FormItem>& desktopFormItems()
{
    static const QList<FormItem> items{
        {QStringLiteral("안전업무일지"), QStringLiteral("note_pad"), QStringLiteral("/desktop/worklog")},
        {QStringLiteral("산업안전보건관리비"), QStringLiteral("payments"), QStringLiteral("/desktop/shc")},
        {QStringLiteral("위험성평가"), QStringLiteral("warning"), QStringLiteral("/desktop/risk")},
        {QStringLiteral("작업 계획서/허가서"), QStringLiteral("clipboard"), QStringLiteral("/desktop/workplan")},
        {QStringLiteral("교육일지"), QStringLiteral("school"), QStringLiteral("/desktop/edu")},
        {QStringLiteral("TBM 일지"), QStringLiteral("group"), QStringLiteral("/desktop/tbm")},
        {QStringLiteral("일일안전·순회점검"), QStringLiteral("checklist"), QStringLiteral("/desktop/dailycheck")},
        {QStringLiteral("체감온도 측정일지"), QStringLiteral("thermometer"), QStringLiteral("/desktop/heatindex/list")},
        {QStringLiteral("위험성평가 회의록"), QStringLiteral("meeting_room"), QStringLiteral("/desktop/meeting")},
        {QStringLiteral("안전보건협의체 회의록"), QStringLiteral("forum"), QStringLiteral("/desktop/council")},
        {QStringLiteral("환경관리비"), QStringLiteral("eco"), QStringLiteral("/desktop/env")},
        {QStringLiteral("사진대지"), QStringLiteral("photo_library"), QStringLiteral("/desktop/photosheet")},
        {QStringLiteral("위험 및 조치확인서"), QStringLiteral("verified"), QStringLiteral("/desktop/action-reports")},
        {QStringLiteral("근로자 정보 및 보호구 지급대장"), QStringLiteral("badge"), QStringLiteral("/desktop/ppe")},
    };
    return items;
}

// 8 below the card, blurred over 22; it fades in with the hover.
const SoftShadow::Style hoverShadow{
    .blur = 22, .offset = {0, 8}, .color = AppColors::cardHoverShadow, .cornerRadius = 16};

bool formCardIsWhite(const QString& label)
{
    static const QStringList white{
        QStringLiteral("산업안전보건관리비"), QStringLiteral("환경관리비"), QStringLiteral("위험성평가"),
        QStringLiteral("교육일지"),           QStringLiteral("사진대지"),   QStringLiteral("위험 및 조치확인서"),
    };
    return white.contains(label);
}

// ---- FormCard

FormCard::FormCard(const FormItem& item, QWidget* parent)
    : QWidget(parent), item_(item), animation_(new QVariantAnimation(this))
{
    setFixedSize(cardWidth, cardHeight);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setAccessibleName(item.label);
    animation_->setDuration(140);
    // The hover shadow is blurred over 22 around the card, so its parent paints it.
    SoftShadow::under(this, hoverShadow, [this] { return progress_; });
    // Each step repaints the parent as well, because the shadow lies outside the card's own
    // rectangle. The area grows by the blur of 22 on three sides and by 22 + 8 = 30 below, where
    // the offset pushes the shadow.
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        progress_ = value.toReal();
        update();
        if (parentWidget())
            parentWidget()->update(geometry().adjusted(-hoverShadow.blur, -hoverShadow.blur, hoverShadow.blur,
                                                       hoverShadow.blur + hoverShadow.offset.y()));
    });
}

QColor FormCard::faceColor() const { return formCardIsWhite(item_.label) ? QColor(Qt::white) : paleFace; }

void FormCard::setHovered(bool hovered)
{
    // A repeated state must not restart the fade.
    if (hovered == hovered_)
        return;
    hovered_ = hovered;
    animation_->stop();
    // Starts from the progress reached so far, so a pointer leaving at 0.4 fades from 0.4 to 0
    // without a jump.
    animation_->setStartValue(progress_);
    animation_->setEndValue(hovered ? 1.0 : 0.0);
    animation_->start();
}

void FormCard::enterEvent(QEnterEvent*) { setHovered(true); }
void FormCard::leaveEvent(QEvent*) { setHovered(false); }

void FormCard::mouseReleaseEvent(QMouseEvent* event)
{
    // A press that is dragged off and released outside the card does not activate it.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit activated(item_.route);
}

void FormCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal lift = 2 * progress_;
    // The widget stays put and only the drawing rises, by up to 2. The inset of 3 above leaves
    // room for that: the card's top goes from 3 to 1 and the border is not cut.
    const QRectF card = QRectF(rect()).adjusted(1, 3, -1, -3).translated(0, -lift);
    QPainterPath face;
    face.addRoundedRect(card, 16, 16);
    painter.fillPath(face, faceColor());
    painter.setPen(QPen(mix(AppColors::border, AppColors::primary, progress_), 1));
    painter.drawPath(face);

    const QRectF tile(card.left() + 18, card.top() + 20, 42, 42);
    QPainterPath tilePath;
    tilePath.addRoundedRect(tile, 10, 10);
    painter.fillPath(tilePath, mix(paleFace, hoveredTile, progress_));
    painter.drawPixmap(QPointF(tile.center().x() - 11, tile.center().y() - 11),
                       svgPixmap(item_.icon, AppColors::primary, 22));

    QFont font = painter.font();
    font.setPixelSize(15);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(AppColors::text);
    // Takes what is left under the tile: at rest the tile ends at 65, so the text has 79 to 121,
    // 42 high and 210 wide, and longer labels wrap.
    const QRectF text(card.left() + 18, tile.bottom() + 14, card.width() - 36, card.bottom() - tile.bottom() - 14);
    painter.drawText(text, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, item_.label);
}

// ---- DesktopFormsScreen

DesktopFormsScreen::DesktopFormsScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("desktopFormsScreen"));
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(buildContent());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Outside the scroll area, so the bar stays in place while the cards scroll.
    layout->addWidget(new AccentBar);
    layout->addWidget(scroll, 1);
}

// Fills cards_ as it goes, so it is meant to run once per screen. The pointers kept there do not
// own the cards.
QWidget* DesktopFormsScreen::buildContent()
{
    auto* content = new QWidget;
    auto* title = new QLabel(QStringLiteral("양식 작성"));
    setRole(title, "pageTitle");
    auto* subtitle = new QLabel(QStringLiteral("작성할 양식을 선택하세요."));
    setRole(subtitle, "pageSubtitle");

    auto* grid = new QWidget;
    // 1040 holds four cards of 248 and three gaps of 16 exactly; a change to either size needs
    // this limit changed too.
    grid->setMaximumWidth(maxGridWidth);
    auto* flow = new FlowLayout(grid, 16);
    for (const FormItem& item : desktopFormItems()) {
        auto* card = new FormCard(item);
        connect(card, &FormCard::activated, this, [this](const QString& route) {
            // The router is looked up at the click, and without one the click does nothing.
            if (DesktopRouter* router = DesktopRouter::of(this))
                router->go(route);
        });
        cards_.append(card);
        flow->addWidget(card);
    }

    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(40, 34, 40, 34);
    column->setSpacing(0);
    column->addWidget(title);
    column->addSpacing(6);
    column->addWidget(subtitle);
    column->addSpacing(26);
    column->addWidget(grid);
    // Takes up the spare height, so the grid stays at the top of a tall window.
    column->addStretch();
    return content;
}

} // namespace veltaro

#include "moc_desktop_forms_screen.cpp"
