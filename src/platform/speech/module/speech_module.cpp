// The speech module: QtTextToSpeech behind SpeechEngine.
#include "platform/speech/speech_engine.h"

#include <QTextToSpeech>

namespace {

using veltaro::SpeechEngine;

class QtSpeechEngine final : public SpeechEngine {
public:
    explicit QtSpeechEngine(const QString& engineName)
    {
        // Returning early leaves tts_ null, the state in which usable() makes setters answer false
        // and the other calls do nothing.
        if (QTextToSpeech::availableEngines().isEmpty())
            return;
        tts_ = std::make_unique<QTextToSpeech>(engineName);
        // An engine already in error after construction is dropped, which leads to the same null
        // state.
        if (tts_->state() == QTextToSpeech::Error)
            tts_.reset();
    }

    bool setLocale(const QLocale& locale) override
    {
        if (!usable())
            return false;
        tts_->setLocale(locale);
        // The state is read again because the call itself may have put the engine into error; the
        // answer reflects that state, not a comparison with the requested value.
        return usable();
    }
    bool setRate(double rate) override
    {
        if (!usable())
            return false;
        tts_->setRate(rate);
        return usable();
    }
    bool setPitch(double pitch) override
    {
        if (!usable())
            return false;
        tts_->setPitch(pitch);
        return usable();
    }
    void stop() override
    {
        if (usable())
            tts_->stop();
    }
    void say(const QString& text) override
    {
        if (usable())
            tts_->say(text);
    }

private:
    bool usable() const { return tts_ && tts_->state() != QTextToSpeech::Error; }

    std::unique_ptr<QTextToSpeech> tts_;
};

} // namespace

// Ownership of the raw pointer passes to the caller; createSystemSpeechEngine() wraps it in a
// unique_ptr at once.
extern "C" Q_DECL_EXPORT SpeechEngine* veltaroCreateSpeechEngine(const QString& engineName)
{
    return new QtSpeechEngine(engineName);
}
