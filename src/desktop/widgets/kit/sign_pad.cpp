/*
 * Records a signature drawn with the mouse and hands it over as PNG bytes. The canvas collects
 * strokes as point lists measured from inside its border, and the same painting routine serves the
 * screen and the export. The dialog exports when the user confirms, and showSignPad() passes the
 * result to a callback without blocking. The callback gets nothing both for a cancelled dialog and
 * for a confirmed empty canvas.
 */
#include "desktop/widgets/kit/sign_pad.h"

#include "desktop/widgets/kit/form_dialog.h"
#include "desktop/widgets/kit/kit_icons.h"
#include "theme/app_colors.h"
#include "theme/theme_roles.h"
#include "widgets/controls.h"

#include <QBuffer>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace veltaro {

namespace {
QPen signPen()
{
    QPen pen(Qt::black, SignPadCanvas::penWidth);
    pen.setCapStyle(Qt::RoundCap);
    return pen;
}

void paintStrokes(QPainter& painter, const QVector<SignPadCanvas::Stroke>& strokes)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(signPen());
    painter.setBrush(Qt::NoBrush);
    for (const SignPadCanvas::Stroke& stroke : strokes) {
        // Each segment joins two neighbouring points, and the round caps of the pen close the gaps
        // where segments meet at an angle.
        for (qsizetype i = 1; i < stroke.size(); ++i)
            painter.drawLine(stroke[i - 1], stroke[i]);
    }
}

// Drops the fraction and keeps the side within 1 to 4000: 357.6 becomes 357, 0 becomes 1 and 5000
// becomes 4000. A side of 0 would make a null image that cannot be painted on.
int exportSide(double logical) { return std::clamp(int(logical), 1, 4000); }

} // namespace

SignPadCanvas::SignPadCanvas(QWidget* parent) : QWidget(parent)
{
    setFixedSize(boxSize);
    setCursor(Qt::CrossCursor);
    setProperty("formValue", 0);
}

QSizeF SignPadCanvas::areaSize() const
{
    // Falls back to the fixed box size when the widget's own size is empty. The border comes off
    // both sides: with a border of 1, 300 by 150 leaves 298 by 148.
    const QSizeF box = size().isEmpty() ? QSizeF(boxSize) : QSizeF(size());
    return {box.width() - 2 * borderWidth, box.height() - 2 * borderWidth};
}

QPointF SignPadCanvas::toArea(const QPointF& widgetPoint) const
{
    return widgetPoint - QPointF(borderWidth, borderWidth);
}

void SignPadCanvas::clear()
{
    strokes_.clear();
    pressPoint_.reset();
    // Ends a stroke in progress as well. If this stayed true, the next move would append to the
    // last stroke of an empty list.
    dragging_ = false;
    setProperty("formValue", 0); // what the dialog compares for a drawn signature
    update();
}

std::optional<QByteArray> SignPadCanvas::exportPng() const
{
    if (strokes_.isEmpty())
        return std::nullopt;
    const QSizeF area = areaSize();
    QImage image(exportSide(area.width()), exportSide(area.height()), QImage::Format_ARGB32_Premultiplied);
    // The export holds the strokes alone, without the white box and outline that paintEvent()
    // draws.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paintStrokes(painter, strokes_);
    // The painter has to let go of the image before it is saved.
    painter.end();

    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG") || png.isEmpty())
        return std::nullopt;
    return png;
}

void SignPadCanvas::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A pen is centred on its line, so moving in by half its width keeps the whole outline inside
    // the widget.
    const double half = borderWidth / 2;
    const QRectF outline = QRectF(rect()).adjusted(half, half, -half, -half);
    painter.setPen(QPen(AppColors::border, borderWidth));
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(outline, 8, 8);

    const QRectF area(QPointF(borderWidth, borderWidth), areaSize());
    QPainterPath clip;
    // The radius shrinks by the border width so that the clip runs parallel to the outline;
    // strokes that leave the box are cut off there.
    clip.addRoundedRect(area, 8 - borderWidth, 8 - borderWidth);
    painter.setClipPath(clip);
    painter.translate(area.topLeft());
    paintStrokes(painter, strokes_);
}

void SignPadCanvas::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Only remembered for now: a press without a move adds no stroke, so a mere click leaves the
    // canvas empty for exportPng().
    pressPoint_ = toArea(event->position());
    dragging_ = false;
}

void SignPadCanvas::mouseMoveEvent(QMouseEvent* event)
{
    if (!pressPoint_ || !(event->buttons() & Qt::LeftButton))
        return;
    // The first move opens the stroke with the press point, and the append below adds the current
    // one, so a stroke has at least two points. A press at (10, 10) and a move to (12, 11) give
    // exactly those two.
    if (!dragging_) {
        strokes_.append(Stroke{*pressPoint_});
        dragging_ = true;
        setProperty("formValue", int(strokes_.size())); // what the dialog compares for a drawn signature
    }
    // The pointer may leave the box; the stroke keeps following it.
    strokes_.last().append(toArea(event->position()));
    update();
}

void SignPadCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    pressPoint_.reset();
    dragging_ = false;
}

SignPadDialog::SignPadDialog(const QString& title, QWidget* parent) : FormDialog(parent)
{
    setWindowTitle(title);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(0);
    // Ties the dialog to its layout's size hint, so the user cannot resize it around the fixed
    // canvas.
    column->setSizeConstraint(QLayout::SetFixedSize);

    auto* heading = new QLabel(title);
    heading->setObjectName(QStringLiteral("signPadTitle"));
    setRole(heading, "signPadHeading");
    column->addWidget(heading);
    column->addSpacing(12);

    canvas_ = new SignPadCanvas;
    column->addWidget(canvas_);
    column->addSpacing(12);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(0);
    auto* clearButton =
        new QPushButton(kitIcon(KitIcon::refresh, AppColors::documentAccent, 18), QStringLiteral("지우기"));
    clearButton->setIconSize(QSize(18, 18));
    setRole(clearButton, "signPadOutlined");
    auto* cancelButton = new QPushButton(QStringLiteral("취소"));
    setRole(cancelButton, "signPadOutlined");
    auto* confirmButton = new QPushButton(QStringLiteral("입력"));
    setRole(confirmButton, "signPadFilled");
    // Push buttons in a dialog are auto-default, so otherwise Enter could wipe the drawing while
    // this one has the focus.
    clearButton->setAutoDefault(false);
    makeConfirming(confirmButton, cancelButton);
    buttons->addWidget(clearButton);
    buttons->addStretch(1);
    buttons->addWidget(cancelButton);
    buttons->addSpacing(8);
    buttons->addWidget(confirmButton);
    column->addLayout(buttons);

    connect(clearButton, &QPushButton::clicked, canvas_, &SignPadCanvas::clear);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(confirmButton, &QPushButton::clicked, this, &SignPadDialog::confirm);
}

void SignPadDialog::confirm()
{
    // Taken before accept(), because the finished handler in showSignPad() reads it.
    signature_ = canvas_->exportPng();
    accept();
}

SignPadDialog* showSignPad(QWidget* parent, const QString& title, std::function<void(std::optional<QByteArray>)> onDone)
{
    auto* dialog = new SignPadDialog(title, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The dialog is still alive here, as deletion on close is deferred. The returned pointer must
    // not be used after the dialog has closed.
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, onDone = std::move(onDone)](int result) {
        if (onDone)
            onDone(result == QDialog::Accepted ? dialog->signature() : std::nullopt);
    });
    dialog->open();
    return dialog;
}

} // namespace veltaro

#include "moc_sign_pad.cpp"
