/*
 * Encodes a text once when it is set and paints the stored code on every repaint.
 */
#include "desktop/widgets/kit/qr_view.h"

#include <QDebug>
#include <QPainter>

namespace veltaro {

QrView::QrView(const QString& data, int size, QWidget* parent) : QWidget(parent)
{
    setFixedSize(size, size);
    setData(data);
}

void QrView::setData(const QString& data)
{
    data_ = data;
    // Dropped before encoding, so a text that fails leaves white and not the previous text's code,
    // while data() still returns the new text.
    code_.reset();
    try {
        code_ = QrCode::encode(data, QrCode::Level::M);
    } catch (const QrError& error) {
        qWarning().noquote() << "QrView 인코딩 실패:" << QString::fromUtf8(error.what());
    }
    update();
}

void QrView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRectF square(0, 0, width(), height());
    if (code_)
        code_->paint(painter, square);
    else
        painter.fillRect(square, Qt::white);
}

} // namespace veltaro

#include "moc_qr_view.cpp"
