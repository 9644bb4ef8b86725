#pragma once

#include "desktop/widgets/kit/form_dialog.h"
#include "desktop/widgets/kit/settings_kit.h"
#include "models/sites/site_approval_settings.h"

#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace veltaro {

// The dialog "결재 설정" of one site: the names, seals ("직인") and signatures ("서명") of
// the safety manager and the site agent. Nothing is stored before "저장"; its × and Esc ask
// first about what was typed or picked (취소 / 저장 안 함 / 저장).
class SiteApprovalSettingsDialog : public FormDialog {
    Q_OBJECT
public:
    enum class Role { safety, manager };
    enum class Image { seal, sign };

    SiteApprovalSettingsDialog(QWidget* parent, QString siteId, const QString& siteName);

    bool isLoading() const { return loading_; }
    QLineEdit* nameInput(Role role) const;
    std::optional<QString> image(Role role, Image kind) const;
    QWidget* imageBox(Role role, Image kind) const;
    // Opens the file picker for that image; a refused file shows a toast and changes nothing.
    void pickImage(Role role, Image kind);
    void clearImage(Role role, Image kind);
    void save();
    // The record "저장" writes: names trimmed, images as they stand.
    SiteApprovalSettings current() const;

signals:
    void loadFinished();

private:
    struct ImageSlot {
        std::optional<QString> value;
        QLabel* box = nullptr;
        QWidget* setButtons = nullptr;
        QWidget* emptyButton = nullptr;
    };
    ImageSlot& slot(Role role, Image kind);
    const ImageSlot& slot(Role role, Image kind) const;
    void load();
    void showSettings(const std::optional<SiteApprovalSettings>& settings);
    void refreshSlot(Role role, Image kind);
    QWidget* buildHeader(const QString& siteName);
    QWidget* buildBody();
    QWidget* roleBox(Role role, const QString& title);
    QWidget* imageColumn(Role role, Image kind);

    QString siteId_;
    bool loading_ = true;
    bool saving_ = false;
    QLineEdit* safetyName_ = nullptr;
    QLineEdit* managerName_ = nullptr;
    ImageSlot slots_[2][2];
    QStackedWidget* pages_ = nullptr;
    QPushButton* saveButton_ = nullptr;
    std::unique_ptr<SettingsKit::ButtonBusy> saveBusy_;
};

// Opens the dialog modally for a site; returns when it closes.
void showSiteApprovalSettings(QWidget* page, const QString& siteId, const QString& siteName);

} // namespace veltaro
