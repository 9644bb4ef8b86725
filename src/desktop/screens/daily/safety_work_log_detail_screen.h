#pragma once

#include "models/daily/safety_work_log.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QPushButton;
class QVBoxLayout;

namespace veltaro {

// "/desktop/worklog/:id": one safety work log read-only in six cards, with "수정" (the
// editor route), "삭제", "인쇄" and "PDF 저장".
class SafetyWorkLogDetailScreen : public QWidget {
    Q_OBJECT
public:
    explicit SafetyWorkLogDetailScreen(QString id, QWidget* parent = nullptr);

    bool isLoading() const { return loading_; }
    std::optional<SafetyWorkLog> log() const { return log_; }
    QPushButton* deleteButton() const;

    void reload();
    void edit();
    void deleteLog();
    void printLog();
    void savePdf();

    // A list block's entries: each trimmed, left out when nothing stays once every "명" is
    // removed and the rest trimmed; "-" alone when none is left.
    static QStringList listEntries(const QStringList& entries);
    // "· 김철수 (남, 40) / 소속 / 10:00 — 내용" per accident; "해당 없음" without any.
    static QStringList accidentLines(const QJsonObject& content);

signals:
    void loadFinished();

private:
    void goBack();
    void render();
    QWidget* buildMissing();
    QWidget* buildHeader();
    QWidget* buildBody();

    QString id_;
    bool loading_ = true;
    bool deleting_ = false;
    std::optional<SafetyWorkLog> log_;
    QVBoxLayout* host_ = nullptr;
    QPointer<QWidget> face_;
    QPointer<QPushButton> deleteButton_;
};

} // namespace veltaro
