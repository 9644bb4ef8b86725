/*
 * Gathers candidate paths from the environment, the command line and the standard folders, then
 * turns them into one backend configuration. The two steps are separate, so the decision rests on
 * the gathered inputs and the files they name. The data folder is settled first because both kinds
 * of backend carry it; the .env then decides between hosted and embedded.
 */
#include "platform/config/backend_config.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace veltaro {

namespace {
// Accepts "--data DIR" and "--data=DIR"; the first match wins. Index 0 is skipped as the program
// name, and a trailing "--data" without a value yields an empty string.
QString optionValue(const QStringList& arguments, const QString& name)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == name && i + 1 < arguments.size())
            return arguments[i + 1];
        if (arguments[i].startsWith(name + u'='))
            return arguments[i].mid(name.size() + 1);
    }
    return {};
}

// Before the application object exists Qt cannot say where the program lies.
QString programDir()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // This link exists on Linux; where it is missing the result is empty and the candidate beside
    // the program is skipped.
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    return self.isEmpty() ? QString() : QFileInfo(self).absolutePath();
}
} // namespace

BackendConfigInputs BackendConfigInputs::fromProcess(const QStringList& arguments)
{
    BackendConfigInputs in;
    in.envVarPath = qEnvironmentVariable("VELTARO_ENV");
    const QString dir = programDir();
    in.besideExePath = dir.isEmpty() ? QString() : QDir(dir).filePath(QStringLiteral(".env"));
    in.userConfigPath =
        QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)).filePath(QStringLiteral(".env"));
    in.dataDirOption = optionValue(arguments, QStringLiteral("--data"));
    in.dataDirEnv = qEnvironmentVariable("VELTARO_DATA_DIR");
    in.defaultDataDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return in;
}

BackendConfig resolveBackendConfig(const BackendConfigInputs& in)
{
    BackendConfig config;
    config.dataDir = !in.dataDirOption.isEmpty() ? in.dataDirOption
                     : !in.dataDirEnv.isEmpty()  ? in.dataDirEnv
                                                 : in.defaultDataDir;
    // A relative folder is resolved against the current directory now, so a later change of
    // directory cannot move it.
    config.dataDir = QDir::cleanPath(QDir(config.dataDir).absolutePath());

    QString envPath;
    if (!in.envVarPath.isEmpty()) {
        envPath = in.envVarPath; // named explicitly: it must exist
    } else {
        for (const QString& candidate : {in.besideExePath, in.userConfigPath}) {
            if (!candidate.isEmpty() && QFileInfo::exists(candidate)) {
                envPath = candidate;
                break;
            }
        }
    }
    config.envPath = envPath.isEmpty() ? in.userConfigPath : envPath;
    if (envPath.isEmpty())
        return config;

    EnvFile env = EnvFile::load(envPath);
    const QStringList projectKeys{QStringLiteral("SUPABASE_URL"), QStringLiteral("SUPABASE_KEY")};
    // contains() also counts an empty value, so "SUPABASE_URL=" goes on to require() and throws
    // instead of selecting the embedded project.
    if (!env.contains(projectKeys[0]) && !env.contains(projectKeys[1])) {
        config.env = std::move(env); // the embedded project, with this computer's settings
        return config;
    }
    env.require(projectKeys);
    config.kind = BackendConfig::Kind::Hosted;
    config.url = env.value(QStringLiteral("SUPABASE_URL"));
    config.anonKey = env.value(QStringLiteral("SUPABASE_KEY"));
    // Moved last, because url and anonKey are read from it above.
    config.env = std::move(env);
    return config;
}

} // namespace veltaro
