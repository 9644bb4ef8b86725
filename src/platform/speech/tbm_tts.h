#pragma once

#include "platform/speech/speech_engine.h"

#include <QString>

#include <functional>
#include <memory>

namespace veltaro {

// The process-wide speaker that reads attendees' names aloud while they sign.
// One engine, set up once for Korean; failures stay silent. The engine lives on
// a speech thread of its own: starting a platform engine can take seconds (the
// Linux speech daemon is spawned on first use), and the UI must not wait for it.
class TbmTts {
public:
    // Returns at once. Speaks `text` as given, cutting off whatever is still being
    // spoken; blank text is ignored entirely (no stop either).
    static void say(const QString& text);

    using EngineFactory = std::function<std::unique_ptr<SpeechEngine>()>;
    // Replaces how the engine is made and forgets the current one and its set-up;
    // an empty factory restores the system engine. For tests.
    static void setEngineFactory(EngineFactory factory);
    // Waits until everything asked of the speech thread so far has been handed to
    // the engine. For tests.
    static void waitUntilIdle();

    // Normal speed and pitch on the engine's scale.
    static constexpr double normalRate = 0.0;
    static constexpr double normalPitch = 0.0;
};

} // namespace veltaro
