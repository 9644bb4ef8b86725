/*
 * Shows a base64 image, or a text mark without one, and lets the user pick or clear it. value_
 * holds the text, and redraw derives from it and the present size what is visible, so a change of
 * either ends in redraw. pick and clear emit changed(), but setValue does not, so loading a stored
 * value is not reported as an edit.
 */
#include "desktop/widgets/cost/seal_cell.h"

#include "desktop/widgets/kit/kit_icons.h"
#include "platform/pdf/pdf_layout.h"
#include "platform/system/system_services.h"
#include "services/kit/seal_image.h"
#include "theme/theme_roles.h"
#include "widgets/controls.h"
#include "widgets/toast.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QToolButton>

#include <stdexcept>

namespace veltaro {

namespace {
constexpr int kInset = 4;
} // namespace

SealCell::SealCell(QWidget* parent, QString emptyMark) : QFrame(parent), emptyMark_(std::move(emptyMark))
{
    setRole(this, "costCell");
    setMinimumHeight(52);
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kInset, kInset, kInset, kInset);
    mark_ = new QLabel(QStringLiteral("( 인 )"));
    setRole(mark_, "costSealMark");
    mark_->setAlignment(Qt::AlignCenter);
    row->addWidget(mark_, 1);
    // Not in the layout: redraw lays it over the mark by hand.
    image_ = new QLabel(this);
    image_->setAlignment(Qt::AlignCenter);
    // Clicks pass through to the cell, so clicking a shown image picks another.
    image_->setAttribute(Qt::WA_TransparentForMouseEvents);
    clear_ = iconButton(
        kitIcon(KitIcon::close, Qt::white, 12), QStringLiteral("도장 지우기"), [this] { clear(); }, 12);
    clear_->setParent(this);
    setRole(clear_, "costSealClear");
    clear_->setFixedSize(18, 18);
    openOnEnterOrSpace(this, [this] { pick(); });
    redraw();
}

void SealCell::setValue(const std::optional<QString>& base64)
{
    value_ = base64;
    redraw();
}

void SealCell::pick()
{
    const QString path =
        SystemServices::instance().openFile(this, QStringLiteral("도장 이미지 선택"), SealImage::extensions());
    if (path.isEmpty())
        return;
    try {
        // When encoding throws, value_ keeps its old text and changed() is not sent.
        value_ = SealImage::encodeFile(path); // the bytes as picked
        redraw();
        emit changed();
    } catch (...) {
        Toast::showFailure(this, QStringLiteral("도장 등록"), std::current_exception());
    }
}

void SealCell::clear()
{
    value_.reset();
    redraw();
    emit changed();
}

void SealCell::mouseReleaseEvent(QMouseEvent* event)
{
    // A press that is dragged off the cell before the release picks nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        pick();
    QFrame::mouseReleaseEvent(event);
}

void SealCell::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    redraw();
}

void SealCell::redraw()
{
    // No value and an empty text both give an empty formValue.
    setProperty("formValue", value_.value_or(QString())); // what an editor compares for unsaved changes
    const QImage seal = value_ ? pdf::decodeBase64Image(*value_) : QImage();
    showsImage_ = !seal.isNull();
    // Set before the scaling, which fits the image to this size: a cell of 100 by 52 leaves 92 by
    // 44.
    image_->setGeometry(rect().adjusted(kInset, kInset, -kInset, -kInset));
    image_->setPixmap(
        showsImage_ ? QPixmap::fromImage(seal.scaled(image_->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation))
                    : QPixmap());
    image_->setVisible(showsImage_);
    if (!emptyMark_.isEmpty())
        mark_->setText(showsImage_ ? QString() : emptyMark_);
    else
        mark_->setText(showsImage_ ? QStringLiteral("( 인 )") : QStringLiteral("( 인 )  ＋"));
    clear_->setVisible(showsImage_);
    clear_->move(width() - clear_->width() - 2, 2);
    // The badge overlaps the image's top right corner, so it has to be on top to be seen and
    // clicked.
    clear_->raise();
}

} // namespace veltaro

#include "moc_seal_cell.cpp"
