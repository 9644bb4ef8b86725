#pragma once

#include "platform/config/backend_config.h"

#include <memory>

namespace veltaro {

class EmbeddedProject;

// Start-up's backend step: builds the one client for the configured project and makes
// it Backend::client(). For the embedded project it opens the data folder and routes its
// origin in-process; the project is returned so the sign-in page can offer the first run.
// Throws when the embedded project cannot be opened.
std::shared_ptr<EmbeddedProject> connectBackend(const BackendConfig& config);

// Where the sign-in of one project is kept between runs (owner-only file).
QString sessionFileFor(const BackendConfig& config);
// Where the archive runs one project still owes are kept between runs, beside its sign-in.
QString owedArchivesFileFor(const BackendConfig& config);

} // namespace veltaro
