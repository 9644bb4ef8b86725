/*
 * Holds the process-wide preference store and its QSettings implementation. The store is created
 * on first access, under the same mutex that guards its replacement, and resetting it to null
 * makes the next access create the default one again.
 */
#include "platform/config/preference_store.h"

#include <QMutex>
#include <QSettings>

namespace veltaro {

namespace {
QMutex storeMutex;
std::shared_ptr<PreferenceStore>& currentStore()
{
    static std::shared_ptr<PreferenceStore> store;
    return store;
}

void checkStatus(const QSettings& settings)
{
    if (settings.status() != QSettings::NoError)
        throw PreferenceError("환경설정을 읽거나 쓸 수 없습니다");
}
} // namespace

PreferenceStore& PreferenceStore::instance()
{
    QMutexLocker lock(&storeMutex);
    if (!currentStore())
        currentStore() = std::make_shared<SettingsPreferenceStore>();
    return *currentStore();
}

void PreferenceStore::setInstance(std::shared_ptr<PreferenceStore> store)
{
    QMutexLocker lock(&storeMutex);
    currentStore() = std::move(store);
}

std::optional<QString> SettingsPreferenceStore::text(const QString& key) const
{
    QSettings settings;
    checkStatus(settings);
    const QVariant value = settings.value(key);
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    return value.toString();
}

void SettingsPreferenceStore::setText(const QString& key, const QString& value)
{
    QSettings settings;
    settings.setValue(key, value);
    // Writes now instead of leaving it to QSettings' own later moment. A failed write shows in the
    // status only after this, so the check has to follow.
    settings.sync();
    checkStatus(settings);
}

void SettingsPreferenceStore::remove(const QString& key)
{
    QSettings settings;
    settings.remove(key);
    settings.sync();
    checkStatus(settings);
}

} // namespace veltaro
