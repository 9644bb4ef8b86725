#pragma once

#include <QByteArray>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QVector>

#include <stdexcept>

class QPainter;

namespace veltaro {

// A text that cannot become a QR symbol (empty, or too long for version 40), or no
// libqrencode to encode it with.
class QrError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One QR symbol: byte mode (UTF-8), the smallest version that holds the text.
// Level M serves screens and saved images, level L the printed QR pages.
class QrCode {
public:
    enum class Level { L, M };
    static constexpr int quietZoneModules = 4;

    // Throws QrError when the text cannot be encoded.
    static QrCode encode(const QString& text, Level level = Level::M);

    int version() const { return version_; }
    int moduleCount() const { return size_; } // modules per side, 17 + 4 x version
    bool isDark(int row, int column) const { return dark_[row * size_ + column]; }

    // Paints white, then the dark modules with a quiet zone of 4 modules on every
    // side, filling `square`. Modules are widened by half a pixel so that
    // neighbours overlap and no hairline gaps show.
    void paint(QPainter& painter, const QRectF& square) const;
    // The symbol with its quiet zone as a `side` x `side` image / PNG bytes.
    QImage toImage(int side) const;
    QByteArray toPng(int side) const;

private:
    int version_ = 0;
    int size_ = 0;
    QVector<bool> dark_;
};

} // namespace veltaro
