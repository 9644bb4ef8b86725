/*
 * Checks how .env text is parsed and how a backend is chosen from the files and settings found at
 * start. Each test lays out its own temporary folder, points the inputs at paths in it with
 * inputsIn(), writes the files it needs, and calls resolveBackendConfig(), which reads the disk
 * anew on every call. A complete URL and key select the hosted project and neither of them the
 * embedded one, while one without the other is an error.
 */
#include "platform/config/backend_config.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace veltaro;

namespace {
// The folder has to exist already, since opening a file creates none. WriteOnly empties an
// existing file, so a test can rewrite the same path, and the file is closed on return, before the
// next resolve reads it. A failed assertion leaves only this helper, not the calling test.
void writeFile(const QString& path, const QByteArray& text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// Only fills in paths and creates nothing on disk. The paths that outrank these defaults stay
// unset, so a test sets just the one it is about.
BackendConfigInputs inputsIn(const test::TempDir& dir)
{
    BackendConfigInputs in;
    in.besideExePath = dir.file("exe/.env");
    in.userConfigPath = dir.file("config/.env");
    in.defaultDataDir = dir.file("appdata");
    return in;
}
} // namespace

TEST(EnvFile, ParsesPairsCommentsBlankLinesAndQuotes)
{
    // The text mixes spaces around the equals sign, both kinds of quotes and a CRLF line end. The
    // value k=1 shows that a line is split at its first equals sign only.
    const EnvFile env =
        EnvFile::parse("# backend\n\nSUPABASE_URL = \"https://x.example\"\r\nSUPABASE_KEY='k=1'\nEMPTY=\n", "a/.env");
    EXPECT_EQ(env.value("SUPABASE_URL"), "https://x.example");
    EXPECT_EQ(env.value("SUPABASE_KEY"), "k=1");
    EXPECT_TRUE(env.contains("EMPTY"));
}

TEST(EnvFile, MalformedLineNamesFileAndLine)
{
    try {
        EnvFile::parse("SUPABASE_URL=x\njust words\n", "/etc/veltaro/.env");
        FAIL() << "expected EnvFileError";
    } catch (const EnvFileError& e) {
        const QString message = QString::fromUtf8(e.what());
        EXPECT_TRUE(message.contains("/etc/veltaro/.env"));
        EXPECT_TRUE(message.contains("2번째 줄"));
    }
}

TEST(BackendConfig, NoEnvFileSelectsEmbeddedProjectInDefaultDataDir)
{
    test::TempDir dir;
    const BackendConfig config = resolveBackendConfig(inputsIn(dir));
    EXPECT_EQ(config.kind, BackendConfig::Kind::Embedded);
    EXPECT_EQ(config.dataDir, dir.file("appdata"));
}

TEST(BackendConfig, DataDirOptionWinsOverEnvironmentAndDefault)
{
    test::TempDir dir;
    BackendConfigInputs in = inputsIn(dir);
    in.dataDirEnv = dir.file("from-env");
    EXPECT_EQ(resolveBackendConfig(in).dataDir, dir.file("from-env"));
    in.dataDirOption = dir.file("from-option");
    EXPECT_EQ(resolveBackendConfig(in).dataDir, dir.file("from-option"));
}

TEST(BackendConfig, EnvFileIsLookedUpInOrder)
{
    test::TempDir dir;
    QDir().mkpath(dir.file("exe"));
    QDir().mkpath(dir.file("config"));
    // The files are added from the weakest place to the strongest, and each new one has to win
    // while the earlier ones still exist: config, then beside the program, then the path named by
    // the variable.
    writeFile(dir.file("config/.env"), "SUPABASE_URL=https://config\nSUPABASE_KEY=c\n");
    BackendConfigInputs in = inputsIn(dir);
    EXPECT_EQ(resolveBackendConfig(in).url, "https://config");

    writeFile(dir.file("exe/.env"), "SUPABASE_URL=https://beside\nSUPABASE_KEY=b\n");
    EXPECT_EQ(resolveBackendConfig(in).url, "https://beside");

    writeFile(dir.file("named.env"), "SUPABASE_URL=https://named\nSUPABASE_KEY=n\n");
    in.envVarPath = dir.file("named.env");
    const BackendConfig config = resolveBackendConfig(in);
    EXPECT_EQ(config.kind, BackendConfig::Kind::Hosted);
    EXPECT_EQ(config.url, "https://named");
    EXPECT_EQ(config.anonKey, "n");
}

TEST(BackendConfig, EnvFileWithoutKeyIsRefusedNamingFileAndKey)
{
    test::TempDir dir;
    QDir().mkpath(dir.file("exe"));
    writeFile(dir.file("exe/.env"), "SUPABASE_URL=https://x\n");
    try {
        resolveBackendConfig(inputsIn(dir));
        FAIL() << "a .env without SUPABASE_KEY must not fall back to the embedded project";
    } catch (const EnvFileError& e) {
        const QString message = QString::fromUtf8(e.what());
        EXPECT_TRUE(message.contains("SUPABASE_KEY"));
        EXPECT_TRUE(message.contains(dir.file("exe/.env")));
    }
}

TEST(BackendConfig, NamedEnvFileThatDoesNotExistIsAnError)
{
    test::TempDir dir;
    BackendConfigInputs in = inputsIn(dir);
    in.envVarPath = dir.file("missing.env");
    EXPECT_THROW(resolveBackendConfig(in), EnvFileError);
}

TEST(BackendConfig, EnvFileWithOnlyThisComputersSettingsKeepsTheEmbeddedProject)
{
    test::TempDir dir;
    QDir().mkpath(dir.file("config"));
    BackendConfigInputs in = inputsIn(dir);
    // No .env exists yet, and envPath still names the file in the config folder.
    EXPECT_EQ(resolveBackendConfig(in).envPath, dir.file("config/.env")) << "where the settings would go";

    writeFile(dir.file("config/.env"), "# 웹폼\nVELTARO_QR_WEBFORM_URL=https://qr.site.kr\n"
                                       "VELTARO_WORKER_REG_URL=https://reg.site.kr\n");
    const BackendConfig config = resolveBackendConfig(in);
    EXPECT_EQ(config.kind, BackendConfig::Kind::Embedded);
    EXPECT_EQ(config.dataDir, dir.file("appdata"));
    EXPECT_EQ(config.setting("VELTARO_QR_WEBFORM_URL"), "https://qr.site.kr");
    EXPECT_EQ(config.setting("VELTARO_WORKER_REG_URL"), "https://reg.site.kr");
    EXPECT_EQ(config.envPath, dir.file("config/.env"));

    // Half a project, or a line that is no setting, still stops the start with the file named.
    const struct {
        QByteArray text;
        // Text the message must contain: the key that is absent or empty, or the number of the bad
        // line. An empty SUPABASE_URL counts as not given.
        const char* named;
    } refused[] = {
        {"VELTARO_QR_WEBFORM_URL=https://qr.site.kr\nSUPABASE_URL=https://x\n", "SUPABASE_KEY"},
        {"SUPABASE_KEY=k\n", "SUPABASE_URL"},
        {"SUPABASE_URL=\nSUPABASE_KEY=k\n", "SUPABASE_URL"},
        {"VELTARO_QR_WEBFORM_URL https://qr.site.kr\n", "1번째 줄"},
    };
    for (const auto& c : refused) {
        writeFile(dir.file("config/.env"), c.text);
        try {
            resolveBackendConfig(in);
            ADD_FAILURE() << c.text.toStdString();
        } catch (const EnvFileError& e) {
            const QString message = QString::fromUtf8(e.what());
            EXPECT_TRUE(message.contains(QString::fromUtf8(c.named))) << message.toStdString();
            EXPECT_TRUE(message.contains(dir.file("config/.env"))) << message.toStdString();
        }
    }
}
