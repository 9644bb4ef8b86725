#pragma once

#include "desktop/widgets/kit/form_dialog.h"
#include "models/archive/doc_folder.h"

#include <QList>
#include <QSet>

#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace veltaro {

// Picks the folder a "기타" file or folder moves into. It starts at the top level, never
// offers (nor lets the user enter) the excluded folders, and always offers where it stands.
class MoveTargetDialog : public FormDialog {
    Q_OBJECT
public:
    MoveTargetDialog(QString siteId, QString docType, QSet<QString> excluded, const QString& title,
                     QWidget* parent = nullptr);

    // The chosen folder (nothing inside: the top level); nothing when closed without a choice.
    static std::optional<std::optional<QString>> choose(QWidget* parent, const QString& siteId, const QString& docType,
                                                        const QSet<QString>& excluded, const QString& title);

    bool isLoading() const { return loading_; }
    const QList<DocFolder>& offered() const { return offered_; }
    const QList<DocFolder>& path() const { return path_; }
    std::optional<QString> currentId() const;
    void enter(const DocFolder& folder);
    void jumpTo(int index);

signals:
    void reloaded();

private:
    void reload();
    void render();
    QWidget* buildEntry(const DocFolder& folder);

    QString siteId_;
    QString docType_;
    QSet<QString> excluded_;
    QList<DocFolder> path_;
    QList<DocFolder> offered_;
    bool loading_ = true;
    int serial_ = 0;

    QWidget* pathBar_ = nullptr;
    QWidget* list_ = nullptr;
    QVBoxLayout* listHost_ = nullptr;
    QVBoxLayout* pathHost_ = nullptr;
    QPushButton* moveButton_ = nullptr;
};

} // namespace veltaro
