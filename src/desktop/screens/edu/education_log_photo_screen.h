#pragma once

#include <QString>
#include <QWidget>

class QProgressBar;
class QPushButton;

namespace veltaro {

class PhotoSheetPanel;
class ShcPageNav;

// "교육 사진대지" ("/desktop/edu/:id/photos"), the second page of an education log: its photos
// two to a printed page, each with a date and a caption. "저장" writes the captions and
// publishes the log's record PDF, then returns to the list.
class EducationLogPhotoScreen : public QWidget {
    Q_OBJECT
public:
    static inline const QString sheetTitle = QStringLiteral("안전·보건 교육일지 사진대지");

    explicit EducationLogPhotoScreen(QString logId, QWidget* parent = nullptr);

    PhotoSheetPanel* panel() const { return panel_; }
    ShcPageNav* pageNav() const { return nav_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* outputButton() const { return output_; }
    bool isBusy() const { return busy_; }

    void save();
    void output();

signals:
    void outputFinished();

private:
    QWidget* appBar();
    void setBusy(bool busy);
    void goTo(const QString& address);

    QString logId_;
    bool busy_ = false;
    PhotoSheetPanel* panel_ = nullptr;
    ShcPageNav* nav_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* output_ = nullptr;
    QProgressBar* saving_ = nullptr;
};

} // namespace veltaro
