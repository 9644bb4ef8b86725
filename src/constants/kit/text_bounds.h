#pragma once

namespace veltaro::TextBounds {

// The most characters the server takes in one typed value (access.text_limits), so that a
// field stops a person there and says so rather than the save failing.
// What the worker app and the public forms write: reports, heat-index days and rounds,
// profiles, the hazard library.
constexpr int formText = 10000;
// What the desktop's documents and settings keep. A one-line field holds as much
// (QLineEdit's own maximum), so only text areas need a stop.
constexpr int documentText = 32767;

} // namespace veltaro::TextBounds
