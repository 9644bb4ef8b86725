#pragma once

#include <QByteArray>
#include <QFrame>
#include <QMap>
#include <QString>
#include <QStringList>

#include <any>
#include <functional>

class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace veltaro {

class BusySpinner;

// A file to upload: its name and where its bytes come from (the bytes, else the path).
struct UploadSource {
    QString name;
    QString path;
    QByteArray bytes;
};

// The list side of a cost statement's attachment pages: rows in the order shown, each moved
// by its drag handle; the empty hint; the add button; and the whole box as a drop target.
// Files picked or dropped are uploaded one after another, each with the number of rows
// listed when its upload starts as its sort order; a failed upload says so and the next
// goes on. The page builds the rows; the panel keeps them by key and in order.
class AttachmentListPanel : public QFrame {
    Q_OBJECT
public:
    struct Setup {
        QString addLabel;             // "파일"
        QString hintIcon;             // an icon name of ours
        QString hintFirst;            // "파일을 끌어다 놓거나"
        QString hintSecond;           // "아래 [+ 파일]로 첨부"
        QString dialogTitle;          // the file dialog's title
        QStringList dialogExtensions; // empty: any file
        // Worker thread: stores one file with its sort order and answers the stored record.
        std::function<std::any(const QString& name, const QByteArray& bytes, int sortOrder)> upload;
        // UI thread: a stored record to show (the page appends its row).
        std::function<void(const std::any& stored)> uploaded;
    };

    explicit AttachmentListPanel(Setup setup, QWidget* parent = nullptr);

    void appendRow(const QString& key, QWidget* row);
    void removeRow(const QString& key);
    QWidget* row(const QString& key) const { return rows_.value(key); }
    const QStringList& keys() const { return order_; }
    int count() const { return int(order_.size()); }
    // A grab handle that drags the row of `key`.
    QWidget* dragHandle(const QString& key);
    // Moves the row at `from` into the gap `gap` (0 before the first row, count() after the
    // last), as a drag released there does, and says so with rowMoved.
    void dropRowAt(int from, int gap);

    void pickFiles();
    // Uploads the sources in order. A source whose bytes cannot be read is skipped, or
    // with `stopAtUnreadable` (a drop) ends the sequence there, without a message.
    void uploadAll(QList<UploadSource> sources, bool stopAtUnreadable);
    // The names and paths of dropped local files, in order.
    static QList<UploadSource> droppedSources(const QList<QUrl>& urls);

    bool isUploading() const { return uploads_ > 0; }
    bool isDragOver() const { return dragOver_; }
    QPushButton* addButton() const { return addButton_; }
    QWidget* emptyHint() const { return emptyHint_; }
    QLabel* hintText() const { return hintText_; }

signals:
    void rowMoved(int from, int to);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void uploadNext(std::shared_ptr<QList<UploadSource>> queue, bool stopAtUnreadable);
    void setDragOver(bool over);
    void setUploading(int delta);
    void relayout();
    int gapAt(int globalY) const;

    Setup setup_;
    QMap<QString, QWidget*> rows_;
    QStringList order_;
    int uploads_ = 0;
    bool dragOver_ = false;
    QString draggedKey_;

    QStackedWidget* stack_ = nullptr;
    QVBoxLayout* rowsLayout_ = nullptr;
    QWidget* emptyHint_ = nullptr;
    QLabel* hintIcon_ = nullptr;
    QLabel* hintText_ = nullptr;
    QPushButton* addButton_ = nullptr;
    BusySpinner* addSpinner_ = nullptr;
    QWidget* dropLine_ = nullptr;
};

} // namespace veltaro
