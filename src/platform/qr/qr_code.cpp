/*
 * Turns text into a QR symbol through libqrencode, which is loaded at run time, and draws the
 * result. Encoding copies the modules into the QrCode, so painting later needs neither the library
 * nor its memory. PNG output goes through the image, and the image through paint(), so all three
 * share one geometry.
 */
#include "platform/qr/qr_code.h"

#include "platform/lazy_library.h"

#include <QBuffer>
#include <QDebug>
#include <QPainter>

#include <qrencode.h>

#include <memory>

namespace veltaro {

namespace {

// Opened on the first QR code, not at start-up.
struct QrencodeApi {
    decltype(&QRcode_encodeData) encodeData;
    decltype(&QRcode_free) free;
};

QrencodeApi loadQrencode()
{
    LazyLibrary library(QStringLiteral("qrencode"), 4);
    QrencodeApi api{};
    library.resolve("QRcode_encodeData", api.encodeData).resolve("QRcode_free", api.free);
    if (!library.ok()) {
        qWarning().noquote() << "libqrencode:" << library.errorString();
        throw QrError("QR 코드를 만들 라이브러리를 찾을 수 없습니다.");
    }
    return api;
}

// Loaded once, from any thread; a failed load is tried again next time.
const QrencodeApi& qrencode()
{
    // An exception leaves a static local uninitialised, which is what makes the next call load
    // again; concurrent first callers wait for one another.
    static const QrencodeApi api = loadQrencode();
    return api;
}

} // namespace

QrCode QrCode::encode(const QString& text, Level level)
{
    const QByteArray bytes = text.toUtf8();
    if (bytes.isEmpty())
        throw QrError("QR 코드로 만들 내용이 없습니다.");
    const QRecLevel ecLevel = level == Level::L ? QR_ECLEVEL_L : QR_ECLEVEL_M;
    // Version 0 asks for the smallest version that holds the data; encodeData is byte mode.
    const QrencodeApi& api = qrencode();
    // The symbol is freed by the library's own function on every way out, including a throw while
    // copying.
    std::unique_ptr<QRcode, decltype(&QRcode_free)> symbol(
        api.encodeData(int(bytes.size()), reinterpret_cast<const unsigned char*>(bytes.constData()), 0, ecLevel),
        api.free);
    if (!symbol)
        throw QrError("QR 코드에 담기에는 내용이 너무 깁니다.");

    QrCode code;
    code.version_ = symbol->version;
    code.size_ = symbol->width;
    code.dark_.resize(code.size_ * code.size_);
    // Bit 0 of each byte holds the colour, 1 for dark; the other bits describe the module's role
    // and are masked off. The order is row by row, matching the index isDark() computes.
    for (int i = 0; i < code.dark_.size(); ++i)
        code.dark_[i] = (symbol->data[i] & 1) != 0;
    return code;
}

void QrCode::paint(QPainter& painter, const QRectF& square) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(square, Qt::white);
    // The quiet zone counts on both sides: a version 1 symbol has 21 modules, so a square 290 wide
    // gives 290 / (21 + 8) = 10 per module, and column 0 starts 40 from the left. Only the width
    // sets the scale.
    const double module = square.width() / (size_ + 2 * quietZoneModules);
    for (int row = 0; row < size_; ++row) {
        for (int column = 0; column < size_; ++column) {
            if (!isDark(row, column))
                continue;
            painter.fillRect(QRectF(square.left() + (column + quietZoneModules) * module,
                                    square.top() + (row + quietZoneModules) * module, module + 0.5, module + 0.5),
                             Qt::black);
        }
    }
    painter.restore();
}

QImage QrCode::toImage(int side) const
{
    // The new image's pixels are uninitialised; paint() covers them all with white before drawing.
    QImage image(side, side, QImage::Format_RGB32);
    QPainter painter(&image);
    paint(painter, QRectF(0, 0, side, side));
    return image;
}

QByteArray QrCode::toPng(int side) const
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    toImage(side).save(&buffer, "PNG");
    return png;
}

} // namespace veltaro
