#pragma once

#include <QString>

#include <memory>

namespace veltaro {

class BackendClient;

// The one process-wide client, set once at start-up.
class Backend {
public:
    static void initialize(std::shared_ptr<BackendClient> client);
    // Throws BackendNotInitializedError before initialize().
    static BackendClient& client();
    static bool isInitialized();
    // The data folder of the embedded project the client speaks to; empty for a hosted
    // project (and until set: initialize() clears it).
    static void setEmbeddedDataDir(const QString& folder);
    static QString embeddedDataDir();
};

} // namespace veltaro
