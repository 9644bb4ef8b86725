#pragma once

#include "platform/config/env_file.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace veltaro {

// Which backend the program talks to: the hosted project named in a .env file, or the
// embedded local project in a data folder when there is no .env or it names no project
// (only settings of this computer, such as the web-form addresses).
struct BackendConfig {
    enum class Kind { Hosted, Embedded };
    Kind kind = Kind::Embedded;
    QString url;                // Hosted: SUPABASE_URL
    QString anonKey;            // Hosted: SUPABASE_KEY
    QString dataDir;            // Embedded: the project's folder; always where local state lives
    std::optional<EnvFile> env; // the .env that was read, if any
    QString envPath;            // that file, else where one is looked for last: the user's config folder

    QString setting(const QString& key, const QString& fallback = {}) const
    {
        return env ? env->value(key, fallback) : fallback;
    }
};

struct BackendConfigInputs {
    QString envVarPath;     // VELTARO_ENV
    QString besideExePath;  // <dir of executable>/.env
    QString userConfigPath; // <user config dir>/.env
    QString dataDirOption;  // --data DIR
    QString dataDirEnv;     // VELTARO_DATA_DIR
    QString defaultDataDir; // the platform's application data directory

    // Reads the real environment, command line and standard locations; may run before the
    // application object exists (the application's identity set).
    static BackendConfigInputs fromProcess(const QStringList& arguments);
};

// Throws EnvFileError when a .env exists but cannot be used: a malformed line, or
// SUPABASE_URL without SUPABASE_KEY (or the reverse). A .env that names a project never falls
// back to the embedded one.
BackendConfig resolveBackendConfig(const BackendConfigInputs& inputs);

} // namespace veltaro
