/*
 * Shows the stored automatic mode of one site and document type and writes changes back, both
 * through runAsync. on_ holds the value last shown: a click is first reset to it, then setOn
 * starts the write, and the switch moves only once that write has succeeded. A failed write still
 * emits settled, carrying the old value.
 */
#include "desktop/widgets/daily/auto_mode_pill.h"

#include "platform/async/async.h"
#include "services/sites/site_auto_log_service.h"
#include "theme/theme_roles.h"
#include "widgets/switch_box.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>

namespace veltaro {

AutoModePill::AutoModePill(std::optional<QString> siteId, QString docType, QWidget* parent)
    : QFrame(parent), siteId_(std::move(siteId)), docType_(std::move(docType))
{
    setRole(this, "autoModePill");
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 2, 6, 2);
    row->setSpacing(6);
    label_ = styledLabel(QStringLiteral("자동모드"), "autoModePillText");
    switch_ = new SwitchBox(QString());
    switch_->setAccessibleName(QStringLiteral("자동모드"));
    switch_->setEnabled(siteId_.has_value());
    row->addWidget(label_);
    row->addWidget(switch_);
    showValue(false);
    connect(switch_, &QCheckBox::clicked, this, [this](bool on) {
        showValue(on_); // the switch follows the stored value, not the click
        setOn(on);
    });
    if (siteId_)
        runAsync(
            this, [site = *siteId_, type = docType_] { return SiteAutoLogService::get(site, type); },
            [this](bool on) {
                showValue(on);
                emit settled(on);
            },
            [](std::exception_ptr) {});
}

void AutoModePill::setOn(bool on)
{
    if (!siteId_)
        return;
    // The work takes copies of the site and type, so it reads no member of the widget while it
    // runs.
    runAsync(
        this, [site = *siteId_, type = docType_, on] { SiteAutoLogService::setEnabled(site, type, on); },
        [this, on] {
            showValue(on);
            emit settled(on);
        },
        [this](std::exception_ptr) { emit settled(on_); });
}

void AutoModePill::showValue(bool on)
{
    on_ = on;
    // setChecked emits toggled when the state changes; the blocker keeps a value set by code from
    // looking like a user's switch.
    const QSignalBlocker quiet(switch_);
    switch_->setChecked(on);
    setRoleFlag(this, "on", on);
    setRoleFlag(label_, "on", on);
}

} // namespace veltaro

#include "moc_auto_mode_pill.cpp"
