#pragma once

#include <QHash>
#include <QImage>
#include <QObject>
#include <QString>

namespace veltaro {

// Pictures at stored public URLs (base photos, palette icons), fetched and decoded off the
// UI thread once per URL and kept while the editor is open. Decoded at most `maxSide`
// pixels on their longer side: the canvas never shows them larger than that. A body over
// `maxBytes` counts as no image.
class RouteImageCache : public QObject {
    Q_OBJECT
public:
    enum class State { loading, loaded, broken };

    RouteImageCache(int maxSide, qint64 maxBytes, QObject* parent = nullptr);

    // Starts loading a URL not seen before; `loading` until it settles.
    State state(const QString& url);
    QImage image(const QString& url) const;
    // True while any load has not settled.
    bool busy() const { return pending_ > 0; }

signals:
    void imageSettled(const QString& url);

private:
    struct Entry {
        State state = State::loading;
        QImage image;
    };
    int maxSide_;
    qint64 maxBytes_;
    int pending_ = 0;
    QHash<QString, Entry> entries_;
};

} // namespace veltaro
