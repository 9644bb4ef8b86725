#pragma once

#include "services/edu/edu_status.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QWidget>

class QGridLayout;
class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace veltaro {

// "교육현황", the third tab of the education pages: for one month and the visible site, who
// received which statutory education and how much of its legal time remains, with the
// same table as a landscape PDF to preview or save.
class EducationStatusScreen : public QWidget {
    Q_OBJECT
public:
    explicit EducationStatusScreen(QWidget* parent = nullptr);

    const QDate& month() const { return month_; }
    bool isLoading() const { return loading_; }
    bool isBusy() const { return busy_; }
    const QList<EduStatusRow>& rows() const { return rows_; }
    const QString& siteName() const { return siteName_; }

    void showMonth(const QDate& month);
    void previousMonth();
    void nextMonth();
    void previewPdf();
    void downloadPdf();

signals:
    void loadFinished();
    void outputFinished();

private:
    struct Loaded;
    QWidget* buildAppBar();
    QWidget* buildMonthBar();
    void load();
    void loaded(const Loaded& result);
    void setBusy(bool busy);
    void refreshActions();
    void rebuildTable();
    void addRow(QGridLayout* grid, int row, const EduStatusRow& status);

    QDate month_;
    bool loading_ = true;
    bool busy_ = false;
    int loadSerial_ = 0;
    QHash<QString, QString> siteNames_;
    QList<EduStatusRow> rows_;
    QString siteName_;

    QPushButton* preview_ = nullptr;
    QPushButton* download_ = nullptr;
    QToolButton* previous_ = nullptr;
    QToolButton* next_ = nullptr;
    QLabel* monthLabel_ = nullptr;
    QLabel* siteLabel_ = nullptr;
    QStackedWidget* states_ = nullptr;
    QLabel* empty_ = nullptr;
    QWidget* tableHost_ = nullptr;
    QLabel* unknownNote_ = nullptr;
};

} // namespace veltaro
