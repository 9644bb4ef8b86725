#pragma once

// A benchmark's backend: a fresh embedded project with an administrator, connected as the
// program's backend and signed in as the program signs in.
#include "platform/backend/backend_connection.h"
#include "platform/config/backend_config.h"
#include "platform/embedded/embedded_project.h"
#include "services/accounts/auth_service.h"

#include <QString>

#include <memory>

namespace veltaro::bench {

// The project of `dataDir`, made by signedInProject(), connected again as the backend and
// signed in (a benchmark going back and forth between projects).
inline std::shared_ptr<EmbeddedProject> reconnectSignedIn(const QString& dataDir)
{
    BackendConfigInputs inputs;
    inputs.dataDirOption = dataDir;
    auto project = connectBackend(resolveBackendConfig(inputs));
    AuthService::signIn(QStringLiteral("bench@veltaro.test"), QStringLiteral("bench-pw"));
    return project;
}

inline std::shared_ptr<EmbeddedProject> signedInProject(const QString& dataDir)
{
    EmbeddedProject::open(dataDir, {embedded::PasswordCost::Minimal, {}})
        ->createFirstAdministrator(QStringLiteral("bench@veltaro.test"), QStringLiteral("bench"),
                                   QStringLiteral("bench-pw"));
    return reconnectSignedIn(dataDir);
}

} // namespace veltaro::bench
