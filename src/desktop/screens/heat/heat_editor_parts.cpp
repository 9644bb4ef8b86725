/*
 * Builds the small pieces the heat-index editor's form is put together from: blank-aware text
 * reading, labels with a role, and a titled card that the caller fills through a layout it gets
 * back.
 */
#include "desktop/screens/heat/heat_editor_parts.h"

#include "theme/theme_roles.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace veltaro {

std::optional<QString> heatTextOrNone(const QString& text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

QLabel* heatLabel(const QString& text, const char* role, Qt::Alignment align)
{
    QLabel* l = styledLabel(text, role);
    l->setAlignment(align);
    return l;
}

QLabel* heatWrappedLabel(const QString& text, const char* role)
{
    QLabel* l = styledLabel(text, role);
    l->setWordWrap(true);
    return l;
}

// `body` is overwritten with a new layout already placed inside the card, so callers add to it
// afterwards. The frame has no parent until the caller puts it in a layout.
QFrame* heatCard(const QString& name, const QString& note, QVBoxLayout*& body)
{
    auto* frame = new QFrame;
    frame->setObjectName(QStringLiteral("heatCard"));
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(8);
    auto* heading = new QHBoxLayout;
    heading->setSpacing(6);
    heading->addWidget(styledLabel(name, "heatCardTitle"));
    heading->addWidget(styledLabel(note, "heatCardNote"), 1);
    column->addLayout(heading);
    body = new QVBoxLayout;
    body->setSpacing(8);
    column->addLayout(body);
    return frame;
}

} // namespace veltaro
