/*
 * Creates a speech engine from the separately loaded module, or a silent substitute when its entry
 * point is not found, so callers get an object either way and need no null check.
 */
#include "platform/speech/speech_engine.h"

#include "platform/program_module.h"

namespace veltaro {

namespace {

// Stands in when the speech module cannot be loaded.
class SilentSpeechEngine final : public SpeechEngine {
public:
    bool setLocale(const QLocale&) override { return false; }
    bool setRate(double) override { return false; }
    bool setPitch(double) override { return false; }
    void stop() override {}
    void say(const QString&) override {}
};

CreateSpeechEngine speechModule()
{
    // The lookup runs once per process and a null result is kept too, so a missing module is not
    // searched for again.
    static const CreateSpeechEngine create =
        programModuleFunction<CreateSpeechEngine>(speechModuleName, createSpeechEngineEntry);
    return create;
}

} // namespace

std::unique_ptr<SpeechEngine> createSystemSpeechEngine(const QString& engineName)
{
    if (const CreateSpeechEngine create = speechModule())
        return std::unique_ptr<SpeechEngine>(create(engineName));
    return std::make_unique<SilentSpeechEngine>();
}

} // namespace veltaro
