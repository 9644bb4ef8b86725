#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

class QFrame;
class QLabel;
class QVBoxLayout;

// The pieces the heat-index editor's form, round table and photo section share.
namespace veltaro {

// The text trimmed; none when nothing is left.
std::optional<QString> heatTextOrNone(const QString& text);
// A label of `role`, aligned.
QLabel* heatLabel(const QString& text, const char* role, Qt::Alignment align = Qt::AlignCenter);
// A label of `role` that wraps.
QLabel* heatWrappedLabel(const QString& text, const char* role);
// A bordered card: its name, a grey note, then what `body` receives.
QFrame* heatCard(const QString& name, const QString& note, QVBoxLayout*& body);

} // namespace veltaro
