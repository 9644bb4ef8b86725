#include "platform/speech/tbm_tts.h"

namespace veltaro {

namespace {
struct Speaker {
    TbmTts::EngineFactory factory;
    std::unique_ptr<SpeechEngine> engine;
    bool initialised = false;

    SpeechEngine& get()
    {
        if (!engine)
            engine = factory ? factory() : createSystemSpeechEngine();
        return *engine;
    }
};

Speaker& speaker()
{
    static Speaker instance;
    return instance;
}
} // namespace

void TbmTts::setEngineFactory(EngineFactory factory)
{
    Speaker& s = speaker();
    s.factory = std::move(factory);
    s.engine.reset();
    s.initialised = false;
}

void TbmTts::ensureInit()
{
    Speaker& s = speaker();
    if (s.initialised)
        return;
    s.initialised = true;  // attempted once per process, whatever the outcome
    SpeechEngine& engine = s.get();
    // Each step only when the previous one was accepted.
    if (engine.setLocale(QLocale(QLocale::Korean, QLocale::SouthKorea)) && engine.setRate(normalRate))
        engine.setPitch(normalPitch);
}

void TbmTts::say(const QString& text)
{
    if (text.trimmed().isEmpty())
        return;
    try {
        ensureInit();
        SpeechEngine& engine = speaker().get();
        engine.stop();
        engine.say(text);
    } catch (...) {
        // Speech is a courtesy; a broken engine must never disturb signing.
    }
}

} // namespace veltaro
