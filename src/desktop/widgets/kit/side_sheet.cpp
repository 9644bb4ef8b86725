/*
 * Lays a full-window widget over the page's window, dims what lies below and slides a panel in at
 * the right. The close button and a press on the dimmed part go through requestClose(), which lets
 * the forms inside settle first; dismiss() then does the closing without asking. An event filter
 * on the window keeps the sheet the same size as it. setBody() has to run before formGuard() gives
 * anything but null.
 */
#include "desktop/widgets/kit/side_sheet.h"

#include "desktop/widgets/kit/form_guard.h"
#include "theme/app_colors.h"
#include "theme/app_style_sheet.h"
#include "theme/theme_roles.h"
#include "widgets/elided_label.h"
#include "widgets/svg_icon.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QToolButton>
#include <QVBoxLayout>

namespace veltaro {

namespace {
QWidget* headBar(const QString& title, const QString& subtitle, std::function<void()> onClose)
{
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("sheetHead"));
    bar->setAttribute(Qt::WA_StyledBackground);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(18, 12, 8, 12);
    row->setSpacing(6);
    auto* titleLabel = new QLabel(title);
    setRole(titleLabel, "sheetTitle");
    auto* siteLabel = new ElidedLabel(QStringLiteral("· ") + subtitle);
    siteLabel->setObjectName(QStringLiteral("sheetSubtitle"));
    auto* close = new QToolButton;
    close->setObjectName(QStringLiteral("sheetClose"));
    close->setIcon(svgIcon(QStringLiteral("close"), Qt::white, 20));
    close->setToolTip(QStringLiteral("닫기"));
    close->setAutoRaise(true);
    close->setCursor(Qt::PointingHandCursor);
    QObject::connect(close, &QToolButton::clicked, bar, [onClose = std::move(onClose)] { onClose(); });
    row->addWidget(titleLabel);
    row->addWidget(siteLabel, 1);
    // The hidden label no longer takes up the spare width, so a stretch does it and keeps the
    // close button at the right edge.
    if (subtitle.isEmpty()) {
        siteLabel->hide();
        row->addStretch(1);
    }
    row->addWidget(close);
    return bar;
}
} // namespace

SideSheet* SideSheet::open(QWidget* page, const QString& title, const QString& subtitle, int width)
{
    auto* sheet = new SideSheet(page->window(), title, subtitle, width);
    styleLikePage(sheet, page);
    sheet->show();
    sheet->raise();
    // Only the panel moves, the dimming is there at once. In a window 1200 wide with a panel of
    // 460, x runs from 1200 to 740. The sheet owns the animation, so closing early ends it too.
    auto* slide = new QPropertyAnimation(sheet->panel_, "pos", sheet);
    slide->setDuration(slideMs);
    slide->setStartValue(QPoint(sheet->width(), 0));
    slide->setEndValue(QPoint(sheet->width() - width, 0));
    slide->setEasingCurve(QEasingCurve::OutCubic);
    slide->start(QAbstractAnimation::DeleteWhenStopped);
    return sheet;
}

SideSheet::SideSheet(QWidget* window, const QString& title, const QString& subtitle, int width)
    : QWidget(window), width_(width)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setAccessibleName(QStringLiteral("닫기"));
    panel_ = new QWidget(this);
    panel_->setObjectName(QStringLiteral("sideSheetPanel"));
    panel_->setAttribute(Qt::WA_StyledBackground);
    auto* shadow = new QGraphicsDropShadowEffect(panel_);
    shadow->setBlurRadius(24);
    shadow->setOffset(-2, 0);
    shadow->setColor(AppColors::sheetShadow);
    panel_->setGraphicsEffect(shadow);
    panelLayout_ = new QVBoxLayout(panel_);
    panelLayout_->setContentsMargins(0, 0, 0, 0);
    panelLayout_->setSpacing(0);
    panelLayout_->addWidget(headBar(title, subtitle, [this] { requestClose(); }));
    // The sheet is in no layout of the window, so it has to watch for resizes itself.
    window->installEventFilter(this);
    place();
}

void SideSheet::setBody(QWidget* body)
{
    if (body_)
        body_->deleteLater(); // with its guard
    body_ = body;
    panelLayout_->addWidget(body, 1);
    guard_ = new FormGuard(body, {}, [this] { dismiss(); });
}

void SideSheet::dismiss()
{
    // Makes a second call harmless, also one made from a slot of closed().
    if (closing_)
        return;
    closing_ = true;
    hide();
    emit closed();
    // Deferred because the call may come from a button inside this sheet whose handler is still
    // running.
    deleteLater();
}

SideSheet* SideSheet::of(const QWidget* widget)
{
    // Starts at the parent, so a sheet passed in itself is not its own answer.
    for (QObject* o = widget ? widget->parent() : nullptr; o; o = o->parent())
        if (auto* sheet = qobject_cast<SideSheet*>(o))
            return sheet;
    return nullptr;
}

FormGuard* SideSheet::guardOf(const QWidget* widget)
{
    SideSheet* sheet = of(widget);
    return sheet ? sheet->guard_ : nullptr;
}

void SideSheet::place()
{
    const QWidget* window = parentWidget();
    setGeometry(window->rect());
    panel_->setGeometry(width() - width_, 0, width_, height());
}

bool SideSheet::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return QWidget::eventFilter(watched, event);
}

void SideSheet::mousePressEvent(QMouseEvent* event)
{
    // Measured against where the panel comes to rest, so a click during the slide-in counts too.
    if (event->position().x() < width() - width_)
        requestClose();
}

void SideSheet::requestClose()
{
    if (held_ || closing_)
        return;
    // The sheet may be gone or held by the time the forms are settled, so both are checked again;
    // dismiss() itself ignores held_.
    leaveFormsIn(this, [self = QPointer<SideSheet>(this)] {
        if (self && !self->held_)
            self->dismiss();
    });
}

void SideSheet::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppColors::sheetBarrier);
}

} // namespace veltaro

#include "moc_side_sheet.cpp"
