#pragma once

#include <QByteArray>
#include <QJsonObject>

namespace veltaro {

// A seal or signature placed in a form's seat: the image bytes (a drawn PNG, or a picked
// PNG or JPEG as it is), its size factor and its displacement on screen. The PDFs use the
// image and the scale only. Stored as {"img": base64 or "", "scale", "dx", "dy"}.
struct SignRecord {
    QByteArray img;
    double scale = 1;
    double dx = 0;
    double dy = 0;

    bool hasImage() const { return !img.isEmpty(); }

    // A fresh signature or picked image: scale 1, no displacement.
    static SignRecord fromImage(QByteArray bytes) { return SignRecord{std::move(bytes)}; }
    // Never fails: an image that does not decode leaves the record without one; numbers
    // (or numeric text) that do not parse fall back to 1, 0, 0.
    static SignRecord fromMap(const QJsonObject& map);
    // Always the four keys.
    QJsonObject toMap() const;

    bool operator==(const SignRecord&) const = default;
};

} // namespace veltaro
