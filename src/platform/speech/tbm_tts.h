#pragma once

#include "platform/speech/speech_engine.h"

#include <QString>

#include <functional>
#include <memory>

namespace veltaro {

// The process-wide speaker that reads attendees' names aloud while they sign.
// UI thread only. One engine, set up once for Korean; failures stay silent.
class TbmTts {
public:
    // Speaks `text` as given, cutting off whatever is still being spoken.
    // Blank text is ignored entirely (no stop either).
    static void say(const QString& text);

    using EngineFactory = std::function<std::unique_ptr<SpeechEngine>()>;
    // Replaces how the engine is made and forgets the current one and its set-up;
    // an empty factory restores the system engine. For tests.
    static void setEngineFactory(EngineFactory factory);

    // Normal speed and pitch on the engine's scale.
    static constexpr double normalRate = 0.0;
    static constexpr double normalPitch = 0.0;

private:
    static void ensureInit();
};

} // namespace veltaro
