#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

namespace veltaro {

// An image at a stored public URL, loaded off the UI thread and drawn cropped to fill
// (cover) or scaled to fit (contain), with rounded corners. A URL that gives no image
// shows a grey box with a broken-image icon.
class UrlImage : public QWidget {
    Q_OBJECT
public:
    enum class Fit { cover, contain };
    enum class State { loading, loaded, broken };

    UrlImage(const QString& url, QSize size, Fit fit = Fit::cover, QWidget* parent = nullptr);

    QString url() const { return url_; }
    State state() const { return state_; }

signals:
    void settled();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString url_;
    Fit fit_;
    State state_ = State::loading;
    QImage image_;
};

} // namespace veltaro
