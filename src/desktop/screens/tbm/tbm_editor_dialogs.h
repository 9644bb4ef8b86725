#pragma once

#include "desktop/widgets/kit/form_dialog.h"
#include "models/tbm/tbm.h"

#include <QDate>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace veltaro {

// "TBM 일지 복사": one log of the site, chosen day by day. The logs are read once.
class TbmCopyDialog : public FormDialog {
    Q_OBJECT
public:
    TbmCopyDialog(const QString& siteId, QWidget* parent = nullptr);

    // "2024-05-01 (수)"
    static QString dayText(const QDate& day);

    bool isLoading() const { return loading_; }
    QDate shownDay() const { return day_; }
    void moveDay(int days);
    // The logs of the shown day, in list order.
    QList<TbmLog> dayLogs() const;
    void select(const QString& logId, bool selected);
    std::optional<TbmLog> chosen() const;

    QPushButton* previousButton() const { return previous_; }
    QPushButton* nextButton() const { return next_; }
    QPushButton* copyButton() const { return copy_; }
    QLabel* dayLabel() const { return dayLabel_; }
    QString bodyText() const;

signals:
    void loaded();

private:
    void rebuild();

    bool loading_ = true;
    QString error_;
    QList<TbmLog> logs_;
    QDate day_;
    std::optional<QString> selected_;
    QPushButton* previous_;
    QPushButton* next_;
    QLabel* dayLabel_;
    QVBoxLayout* body_;
    QPushButton* copy_;
};

} // namespace veltaro
