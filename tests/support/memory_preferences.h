/*
 * Backs a preference store with a public map, so a test can seed and inspect entries directly.
 * While `failing` is set, reads and writes alike throw PreferenceError.
 */
#pragma once

#include "platform/config/preference_store.h"

#include <QMap>

namespace veltaro::test {

// An in-memory preference store that counts writes and can be told to fail.
class MemoryPreferences final : public PreferenceStore {
public:
    QMap<QString, QString> values;
    bool failing = false;
    int writes = 0;

    std::optional<QString> text(const QString& key) const override
    {
        failIfAsked();
        if (!values.contains(key))
            return std::nullopt;
        return values.value(key);
    }
    void setText(const QString& key, const QString& value) override
    {
        // Counted before the failure check, so a write that throws still raises `writes` but
        // leaves `values` untouched.
        ++writes;
        failIfAsked();
        values.insert(key, value);
    }
    void remove(const QString& key) override
    {
        ++writes;
        failIfAsked();
        values.remove(key);
    }

private:
    void failIfAsked() const
    {
        if (failing)
            throw PreferenceError("preference store unavailable");
    }
};

} // namespace veltaro::test
