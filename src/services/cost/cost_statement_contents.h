#pragma once

#include "models/cost/cost_attachment.h"
#include "platform/async/together.h"

#include <QList>
#include <QString>

namespace veltaro::costpdf {

// What a statement prints besides itself: its lines, evidence files and photos.
template <typename Item>
struct StatementParts {
    QList<Item> items;
    QList<CostProof> proofs;
    QList<CostPhoto> photos;
};

// The parts of the statement `id`, read together: one wave, not three.
template <typename Item, typename Lines, typename Proofs, typename Photos>
StatementParts<Item> readStatementParts(const QString& id)
{
    StatementParts<Item> parts;
    runTogether({[&] { parts.items = Lines::listItems(id); }, [&] { parts.proofs = Proofs::list(id); },
                 [&] { parts.photos = Photos::list(id); }});
    return parts;
}

} // namespace veltaro::costpdf
