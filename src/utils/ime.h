#pragma once

#include <QObject>

#include <functional>

namespace veltaro {

// Commits a half-composed (Korean) syllable into its field, then calls `then`
// 50 ms later on the UI thread, once the committed text has reached the field.
// Editors run it before reading their fields to save. Never blocks; `then` is
// dropped when `context` is destroyed first.
void commitIme(QObject* context, std::function<void()> then);

constexpr int imeCommitDelayMs = 50;

} // namespace veltaro
