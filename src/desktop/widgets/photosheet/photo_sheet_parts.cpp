// The panel's parts drawn on their own: the printed page's preview and a photo's tile.
#include "desktop/widgets/kit/kit_icons.h"
#include "desktop/widgets/photosheet/photo_sheet_panel.h"
#include "theme/app_colors.h"
#include "theme/theme_roles.h"
#include "widgets/controls.h"
#include "widgets/svg_icon.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace veltaro {

// ---- PhotoPreviewPage ----

PhotoPreviewPage::PhotoPreviewPage(QWidget* parent) : QWidget(parent) { setMinimumSize(210, 297); }

// Replaces the whole page at once, then queues a repaint. update() merges repeated calls, so
// several changes in a row cost one paint.
void PhotoPreviewPage::setContent(const QString& title, const Slot& upper, const Slot& lower)
{
    title_ = title;
    upper_ = upper;
    lower_ = lower;
    update();
}

// Lays the page out in units of a 210 by 297 sheet and multiplies by scale, so margins and gaps
// grow with the widget. The title and both slots come from the last setContent().
void PhotoPreviewPage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.fillRect(rect(), AppColors::pageBackground);
    // The largest A4-shaped sheet that fits, centred.
    const double scale = std::min(width() / 210.0, height() / 297.0);
    // In a 420 by 400 widget the height decides: scale is about 1.35, the sheet about 283 wide,
    // with about 69 left free on each side.
    const QRectF sheet((width() - 210 * scale) / 2, (height() - 297 * scale) / 2, 210 * scale, 297 * scale);
    painter.fillRect(sheet, Qt::white);
    painter.setPen(QPen(AppColors::border, 1));
    painter.drawRect(sheet);

    const double margin = 10 * scale;
    const QRectF inner = sheet.adjusted(margin, margin, -margin, -margin);
    QFont titleFont = font();
    titleFont.setBold(true);
    // The floor keeps the title legible on small sheets: scale 1 gives 9, raised to 10, while
    // scale 2 gives 18.
    titleFont.setPixelSize(std::max(10, int(9 * scale)));
    painter.setFont(titleFont);
    painter.setPen(AppColors::text);
    // Measured from the font actually used, so the slots still start below the title when the size
    // floor applies.
    const double titleHeight = QFontMetricsF(titleFont).height() + 4 * scale;
    painter.drawText(QRectF(inner.left(), inner.top(), inner.width(), titleHeight), Qt::AlignCenter, title_);

    const double gapY = 4 * scale;
    // Two gaps are taken off, one under the title and one between the slots, so the lower slot
    // ends exactly at the inner bottom edge. At scale 1 with a title height of 20, each slot gets
    // (277 - 20 - 8) / 2 = 124.5.
    const double slotHeight = (inner.height() - titleHeight - 2 * gapY) / 2;
    const double firstTop = inner.top() + titleHeight + gapY;
    paintSlot(painter, QRectF(inner.left(), firstTop, inner.width(), slotHeight), upper_);
    paintSlot(painter, QRectF(inner.left(), firstTop + slotHeight + gapY, inner.width(), slotHeight), lower_);
}

// The frame, divider and caption are drawn even without a photo, so an empty slot keeps its place
// on the page.
void PhotoPreviewPage::paintSlot(QPainter& painter, const QRectF& area, const Slot& slot) const
{
    QFont captionFont = font();
    // Fixed in pixels, unlike the title, so on a small sheet the caption strip takes a larger
    // share of the slot.
    captionFont.setPixelSize(12);
    const double captionHeight = QFontMetricsF(captionFont).height() + 10;
    painter.setPen(QPen(AppColors::text, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(area);
    const QRectF photoArea = area.adjusted(4, 4, -4, -captionHeight - 4);
    painter.drawLine(QPointF(area.left(), area.bottom() - captionHeight),
                     QPointF(area.right(), area.bottom() - captionHeight));
    if (slot.present && !slot.image.isNull()) {
        // Fits the whole photo without cropping, enlarging small ones too: 4000 by 3000 in a 200
        // by 100 area becomes about 133 by 100.
        const QSizeF fitted = QSizeF(slot.image.size()).scaled(photoArea.size(), Qt::KeepAspectRatio);
        const QRectF target(photoArea.center().x() - fitted.width() / 2, photoArea.center().y() - fitted.height() / 2,
                            fitted.width(), fitted.height());
        painter.drawImage(target, slot.image);
    }
    painter.setFont(captionFont);
    painter.setPen(slot.captionIsHint ? AppColors::hint : AppColors::text);
    painter.drawText(QRectF(area.left() + 6, area.bottom() - captionHeight, area.width() - 12, captionHeight),
                     Qt::AlignLeft | Qt::AlignVCenter, slot.caption);
}

// ---- PhotoTile ----

PhotoTile::PhotoTile(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("photoTile"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(8);
    thumbnail = new QLabel;
    thumbnail->setFixedSize(thumbnailSize, thumbnailSize);
    setRole(thumbnail, "photoThumbnail");
    row->addWidget(thumbnail);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto* top = new QHBoxLayout;
    number = styledLabel({}, "photoNumber");
    top->addWidget(number);
    dateButton = new QPushButton;
    dateButton->setIcon(svgIcon(QStringLiteral("calendar"), AppColors::primary, 16));
    dateButton->setCursor(Qt::PointingHandCursor);
    setRole(dateButton, "photoDate");
    top->addWidget(dateButton);
    top->addStretch(1);
    texts->addLayout(top);
    captionField = new QLineEdit;
    captionField->setPlaceholderText(QStringLiteral("내용 입력 (예: 굴착기 작업)"));
    PhotoSheetPanel::limitCaption(captionField);
    texts->addWidget(captionField);
    // Hands the nested layouts' widgets to the tile as their parent; until this call they have
    // none. The stretch gives the caption column all the spare width.
    row->addLayout(texts, 1);

    deleteButton = new QToolButton;
    deleteButton->setIcon(kitIcon(KitIcon::bin, AppColors::error, 20));
    deleteButton->setAutoRaise(true);
    deleteButton->setToolTip(QStringLiteral("삭제"));
    deleteButton->setCursor(Qt::PointingHandCursor);
    row->addWidget(deleteButton);
}

} // namespace veltaro
