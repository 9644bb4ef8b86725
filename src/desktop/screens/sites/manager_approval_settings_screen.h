#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QStackedWidget;

namespace veltaro {

// The site manager's page "결재·서명 설정": their own site's approval settings. The dialog
// opens by itself once per visit.
class ManagerApprovalSettingsScreen : public QWidget {
    Q_OBJECT
public:
    // Opens the dialog; tests replace it.
    using Opener = std::function<void(QWidget* page, const QString& siteId, const QString& siteName)>;

    explicit ManagerApprovalSettingsScreen(QWidget* parent = nullptr, Opener opener = {});

    bool isLoading() const { return loading_; }
    QString siteName() const { return siteName_; }
    void open();

signals:
    void loadFinished();

private:
    void load();
    void showPage();

    std::optional<QString> siteId_;
    QString siteName_;
    bool loading_ = true;
    bool openedAutomatically_ = false;
    Opener opener_;
    QStackedWidget* states_ = nullptr;
    QLabel* siteLabel_ = nullptr;
};

} // namespace veltaro
