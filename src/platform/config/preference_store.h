#pragma once

#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>

namespace veltaro {

class PreferenceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The program's local key-value preferences. Operations may throw PreferenceError;
// callers that must never fail catch it.
class PreferenceStore {
public:
    virtual ~PreferenceStore() = default;
    virtual std::optional<QString> text(const QString& key) const = 0;
    virtual void setText(const QString& key, const QString& value) = 0;
    virtual void remove(const QString& key) = 0;

    static PreferenceStore& instance();
    // Replaces the process-wide store; pass nullptr to restore the QSettings one.
    static void setInstance(std::shared_ptr<PreferenceStore> store);
};

// Preferences in the user's QSettings of this application.
class SettingsPreferenceStore final : public PreferenceStore {
public:
    std::optional<QString> text(const QString& key) const override;
    void setText(const QString& key, const QString& value) override;
    void remove(const QString& key) override;
};

} // namespace veltaro
