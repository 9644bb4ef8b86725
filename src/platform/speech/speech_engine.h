#pragma once

#include <QLocale>
#include <QString>

#include <memory>

namespace veltaro {

// A text-to-speech engine. Setters answer whether the engine accepted the value.
// Rate and pitch are on Qt's scale: -1.0 .. 1.0, 0.0 being normal.
class SpeechEngine {
public:
    virtual ~SpeechEngine() = default;
    virtual bool setLocale(const QLocale& locale) = 0;
    virtual bool setRate(double rate) = 0;
    virtual bool setPitch(double pitch) = 0;
    virtual void stop() = 0;
    virtual void say(const QString& text) = 0;
};

// The platform's engine (QtTextToSpeech, in the speech module, loaded on first use).
// Without the module or any engine installed, or when the engine fails to start, every
// call does nothing and setters answer false.
std::unique_ptr<SpeechEngine> createSystemSpeechEngine(const QString& engineName = {});

// The speech module's one entry point: a new engine, never null.
using CreateSpeechEngine = SpeechEngine* (*)(const QString& engineName);
inline constexpr char speechModuleName[] = "veltaro_speech";
inline constexpr char createSpeechEngineEntry[] = "veltaroCreateSpeechEngine";

} // namespace veltaro
