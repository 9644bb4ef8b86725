#pragma once

#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace veltaro {

struct Site;

// "현장 관리": every site that is not deleted, newest first, with its form, its approval
// settings and, for the administrator, its deletion. Reloads on every site revision.
class SiteListScreen : public QWidget {
    Q_OBJECT
public:
    explicit SiteListScreen(QWidget* parent = nullptr);
    ~SiteListScreen() override;

    bool isLoading() const { return loading_; }
    const QList<Site>& sites() const { return sites_; }
    const std::optional<QString>& loadError() const { return error_; }

    // "공사기간 미입력", or the start (and " ~ " and the end) as yyyy.MM.dd.
    static QString periodText(const Site& site);
    // The address (when not empty) and the period, joined by "   ·   ".
    static QString secondLine(const Site& site);

    void load();
    void deleteSite(const Site& site);

    using Confirm = std::function<bool(QWidget* parent, const QString& title, const QString& message)>;
    void setConfirm(Confirm confirm) { confirm_ = std::move(confirm); }

signals:
    void loadFinished();
    void deleteFinished();

private:
    void rebuild();
    QWidget* card(const Site& site, bool isAdmin);
    void openForm(const QString& address);

    bool loading_ = true;
    std::optional<QString> error_;
    QList<Site> sites_;
    Confirm confirm_;
    QStackedWidget* states_ = nullptr;
    QLabel* errorLabel_ = nullptr;
    QLabel* count_ = nullptr;
    QWidget* listBox_ = nullptr;
    QLabel* emptyLabel_ = nullptr;
    QVBoxLayout* cards_ = nullptr;
};

} // namespace veltaro
