#pragma once

#include "models/monitor/error_log.h"

#include <QList>
#include <QWidget>

#include <optional>

class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace veltaro {

// "시스템 모니터링" (the administrator): account and site counters, the site library's
// storage, a fixed note on backups and the newest entries of the error log, which
// "비우기" empties. It reads once on opening, on "새로고침" and after emptying.
class SystemMonitorScreen : public QWidget {
    Q_OBJECT
public:
    explicit SystemMonitorScreen(QWidget* parent = nullptr);

    // 1023 -> "1023 B", 1024 -> "1.0 KB", 1048576 -> "1.0 MB", 1073741824 -> "1.00 GB".
    static QString sizeText(qint64 bytes);

    bool isLoading() const { return loading_; }
    const std::optional<QString>& loadError() const { return loadError_; }
    const QList<ErrorLog>& recentErrors() const { return errors_; }

    void load();
    void clearLog();

signals:
    void loadFinished();
    void clearFinished();

private:
    QWidget* buildHeader();
    QWidget* buildBody();
    QWidget* counterCard(const QString& title, const char* name, QLabel*& figure, QLabel*& caption);
    QWidget* roleBox();
    QWidget* backupBox();
    QWidget* errorPanel();
    QWidget* errorRow(const ErrorLog& entry);
    void showSummary(const MonitorSummary& summary);
    void showErrors();

    bool loading_ = true;
    std::optional<QString> loadError_;
    QList<ErrorLog> errors_;
    int errorsOf7Days_ = 0;

    QStackedWidget* states_ = nullptr;
    QLabel* errorText_ = nullptr;
    QLabel* users_ = nullptr;
    QLabel* usersCaption_ = nullptr;
    QLabel* sites_ = nullptr;
    QLabel* storage_ = nullptr;
    QLabel* admins_ = nullptr;
    QLabel* managers_ = nullptr;
    QLabel* weekBadge_ = nullptr;
    QWidget* clearButton_ = nullptr;
    QVBoxLayout* errorRows_ = nullptr;
};

} // namespace veltaro
