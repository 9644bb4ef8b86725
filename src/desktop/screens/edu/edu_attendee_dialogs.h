#pragma once

#include "desktop/widgets/kit/form_dialog.h"
#include "models/edu/education_log.h"
#include "models/sites/worker_profile.h"

#include <QList>
#include <QSet>
#include <QStringList>

#include <optional>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QVBoxLayout;

namespace veltaro {

// "사진" / "서명" with a check mark when present, an empty circle when not.
QLabel* attendeeBadge(const QString& text, bool present);

// "<name or 근로자> — 이동할 교육일지 선택": the logs offered, newest first; a click answers one.
class MoveToLogDialog : public FormDialog {
    Q_OBJECT
public:
    MoveToLogDialog(QWidget* parent, const std::optional<QString>& workerName, QList<EducationLog> logs);

    // "2025-03-07 · 채용 시 교육", "(날짜 없음)", "(종류 미정)".
    static QString titleOf(const EducationLog& log);
    // "제N호 · 문서 제D호 · 업체", blank parts left out.
    static QString subtitleOf(const EducationLog& log);

    std::optional<EducationLog> chosen() const { return chosen_; }
    QListWidget* list() const { return list_; }
    void choose(int index);

private:
    QList<EducationLog> logs_;
    QListWidget* list_ = nullptr;
    std::optional<EducationLog> chosen_;
};

// "기존 근로자 불러오기": the site's profiles filtered by name, ticks kept by id across
// searches; "불러오기 (n)" answers the ticked ones in the full list's order.
class ImportWorkersDialog : public FormDialog {
    Q_OBJECT
public:
    ImportWorkersDialog(QWidget* parent, QList<WorkerProfile> profiles);

    QLineEdit* searchField() const { return search_; }
    QPushButton* importButton() const { return import_; }
    QList<WorkerProfile> shown() const;
    QList<WorkerProfile> ticked() const;
    void setTicked(const QString& id, bool on);
    QString emptyText() const;

private:
    void redraw();

    QList<WorkerProfile> profiles_;
    QSet<QString> ticked_;
    QLineEdit* search_ = nullptr;
    QVBoxLayout* rows_ = nullptr;
    QPushButton* import_ = nullptr;
};

std::optional<EducationLog> chooseOtherLog(QWidget* parent, const std::optional<QString>& workerName,
                                           const QList<EducationLog>& logs);
QList<WorkerProfile> chooseWorkersToImport(QWidget* parent, const QList<WorkerProfile>& profiles);

} // namespace veltaro
