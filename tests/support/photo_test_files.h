#pragma once

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QDragEnterEvent>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

namespace veltaro::test {

// A small solid-colour image file for upload tests; answers its path.
inline QString writeImageFile(const QString& folder, const QString& name, const QColor& color,
                              const char* format = "PNG")
{
    QImage image(160, 120, QImage::Format_RGB32);
    image.fill(color);
    const QString path = QDir(folder).filePath(name);
    image.save(path, format);
    return path;
}

// A file of `bytes` (a document, a file that is not what its name says); answers its path.
inline QString writeBytesFile(const QString& folder, const QString& name, const QByteArray& bytes)
{
    const QString path = QDir(folder).filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}

// Drags files over `target` and drops them, as the desktop does.
inline void dropFiles(QWidget* target, const QStringList& paths)
{
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls << QUrl::fromLocalFile(path);
    data.setUrls(urls);
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
}

// Saves a picture of the widget into $VELTARO_SHOTS when it is set.
inline void saveShot(QWidget* widget, const QString& name)
{
    const QString dir = qEnvironmentVariable("VELTARO_SHOTS");
    if (dir.isEmpty())
        return;
    // Pages the program has already let go of are gone by the time the user could see them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::sendPostedEvents();
    widget->grab().save(QDir(dir).filePath(name));
}

} // namespace veltaro::test
