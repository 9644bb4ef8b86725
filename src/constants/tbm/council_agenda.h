#pragma once

#include <QString>

#include <array>

namespace veltaro {

// One of the five agenda items the law prescribes for a safety council meeting. The texts
// belong to the form (shown by the editor, printed by the PDF) and are never stored.
struct CouncilAgendaItem {
    QString number; // "①"
    QString title;
    QString matters;
};

// The statutory agenda in order; entry i of a set of minutes' `statutory` answers item i.
const std::array<CouncilAgendaItem, 5>& councilAgenda();

} // namespace veltaro
