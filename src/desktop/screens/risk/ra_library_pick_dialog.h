#pragma once

#include "desktop/widgets/kit/form_dialog.h"
#include "models/risk/ra_library_item.h"

#include <QList>
#include <QPointer>
#include <QStringList>

#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace veltaro {

// "라이브러리에서 차출": search and tick hazard-library entries to take into a document.
// Answers the ticked entries in library order, hidden ones included. Reads only.
class RaLibraryPickDialog : public FormDialog {
    Q_OBJECT
public:
    static inline const QStringList levels{QStringLiteral("전체"), QStringLiteral("상"), QStringLiteral("중"),
                                           QStringLiteral("하")};

    explicit RaLibraryPickDialog(std::optional<QString> siteId, QWidget* parent = nullptr);

    // The entries a level ("전체" for all) and a search (trimmed, case-sensitive, over hazard,
    // accident type and measure) leave, in list order.
    static QList<RaLibraryItem> filter(const QList<RaLibraryItem>& entries, const QString& level,
                                       const QString& search);

    QList<RaLibraryItem> filtered() const;
    // What "평가표에 담기" answers: the ticked entries in library order.
    QList<RaLibraryItem> chosen() const;
    bool isLoading() const { return loading_; }
    const QList<RaLibraryItem>& entries() const { return entries_; }
    const QStringList& selection() const { return selected_; }

    void setSearch(const QString& text);
    void setLevel(const QString& level);
    void setAllSites(bool allSites);
    void setSelected(const QString& id, bool selected);
    void toggleAll(bool on);

    QLineEdit* searchField() const { return search_; }
    QComboBox* levelBox() const { return levelBox_; }
    QCheckBox* allSitesBox() const { return allSites_; }
    QCheckBox* selectAllBox() const { return selectAll_; }
    QPushButton* chooseButton() const { return choose_; }
    QLabel* countLabel() const { return count_; }
    QString bodyMessage() const;

private:
    void load();
    void rebuild();
    QWidget* rowFor(const RaLibraryItem& item);

    std::optional<QString> siteId_;
    QList<RaLibraryItem> entries_;
    QStringList selected_;
    QString searchText_;
    QString level_ = levels.first();
    bool allSitesFlag_ = false;
    bool loading_ = true;
    int loadGeneration_ = 0;

    QLineEdit* search_ = nullptr;
    QComboBox* levelBox_ = nullptr;
    QCheckBox* allSites_ = nullptr;
    QCheckBox* selectAll_ = nullptr;
    QVBoxLayout* body_ = nullptr;
    QPointer<QWidget> bodyContent_;
    QPointer<QLabel> message_;
    QLabel* count_ = nullptr;
    QPushButton* choose_ = nullptr;
};

} // namespace veltaro
