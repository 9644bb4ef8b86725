#pragma once

#include "models/qr/qr_submission.h"
#include "services/kit/unreadable_row.h"

#include <QDate>
#include <QList>
#include <QWidget>

#include <optional>

class QAbstractItemModel;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace veltaro {

class SubTabBar;

// "QR저장": the forms workers sent through the site's "공통형" and "부착형" boards, one board
// and one month at a time, newest first; a checklist opens with its answers and PDF, a
// register with its text, place and photos.
class QrStoreScreen : public QWidget {
    Q_OBJECT
public:
    explicit QrStoreScreen(QWidget* parent = nullptr);

    // A checklist answer's cell shows at most this many characters; the whole answer is
    // shown below the table when its cell is clicked.
    static constexpr int answerCellChars = 300;

    // "3월 7일 <title>(<writer>)"; the parentheses are always there.
    static QString rowTitle(const QrSubmission& submission);
    // rowTitle cut to what two lines can show.
    static QString shortTitle(const QrSubmission& submission);

    bool isLoading() const { return loading_; }
    bool isBusy() const { return busy_; }
    QDate month() const { return month_; }
    QString boardKey() const;
    const QList<QrSubmission>& submissions() const { return submissions_; }
    // The month's submissions that could not be read: marked above the list.
    const QList<UnreadableRow>& unreadable() const { return unreadable_; }
    const std::optional<QrSubmission>& openSubmission() const { return open_; }
    // A submission is being read whole after openRow.
    bool isOpening() const { return !opening_.isEmpty(); }
    // The open checklist's answers as its table shows them, or null.
    QAbstractItemModel* answersModel() const { return answers_; }
    // The register's photos that are shown: addresses of the project's own storage, each
    // once, at most maxPhotos.
    static QStringList shownPhotos(const QrSubmission& submission);
    static constexpr int maxPhotos = 30;

    SubTabBar* tabs() const { return tabs_; }
    QLabel* siteLabel() const { return siteLabel_; }
    QLabel* monthLabel() const { return monthLabel_; }
    QLabel* emptyLabel() const { return empty_; }
    QPushButton* previousMonthButton() const { return previous_; }
    QPushButton* nextMonthButton() const { return next_; }
    QWidget* listRow(int index) const { return rows_.value(index); }
    QWidget* detailView() const { return detail_; }
    // A button of the open checklist ("PDF 미리보기", "PDF 다운로드", "인쇄"), or null.
    QPushButton* detailButton(const QString& text) const;

    void previousMonth();
    void nextMonth();
    void openRow(int index);
    void backToList();
    void deleteRow(int index);

private:
    struct Listed {
        QList<QrSubmission> rows;
        QList<UnreadableRow> unreadable;
    };
    static Listed listOf(const QDate& month, const QString& board, const QString& siteId);
    void selectTab(int index);
    void load();
    void reload();
    void showList();
    void showDetail();
    void setBusy(bool busy);
    QWidget* row(const QrSubmission& submission);
    QWidget* checklistDetail(const QrSubmission& submission);
    QWidget* registerDetail(const QrSubmission& submission);
    void preview();
    void download();
    void print();

    int tab_ = 0;
    bool loading_ = true;
    bool busy_ = false;
    int readTicket_ = 0; // the newest read of the list; older answers are dropped
    QDate month_;
    std::optional<QString> siteId_;
    QString siteName_;
    QList<QrSubmission> submissions_;
    QList<UnreadableRow> unreadable_;
    std::optional<QrSubmission> open_;
    QString opening_;
    QAbstractItemModel* answers_ = nullptr;

    QStackedWidget* states_;
    QStackedWidget* views_;
    QLabel* siteLabel_;
    SubTabBar* tabs_;
    QLabel* monthLabel_;
    QPushButton* previous_;
    QPushButton* next_;
    QLabel* empty_;
    QScrollArea* listScroll_;
    QVBoxLayout* listLayout_;
    QList<QWidget*> rows_;
    QWidget* unreadableBox_ = nullptr;
    QScrollArea* detailScroll_;
    QWidget* detail_ = nullptr;
    QList<QPushButton*> pdfButtons_;
};

} // namespace veltaro
