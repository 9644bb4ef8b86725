#pragma once

#include <QHash>
#include <QImage>
#include <QMutex>
#include <QString>

namespace veltaro {

// Images made once per key and shared by every thread that asks: a start makes its first
// page's icons and shadows on workers, and the page finds them here. Made outside the
// lock, so no thread waits on another's drawing; two asking at once both draw.
class ImageStore {
public:
    template <typename Make>
    QImage get(const QString& key, Make make)
    {
        {
            const QMutexLocker lock(&mutex_);
            if (const auto found = images_.constFind(key); found != images_.constEnd())
                return *found;
        }
        QImage image = make();
        const QMutexLocker lock(&mutex_);
        images_.insert(key, image);
        return image;
    }

private:
    QMutex mutex_;
    QHash<QString, QImage> images_;
};

} // namespace veltaro
