#pragma once

#include "models/cost/cost_attachment.h"
#include "platform/async/together.h"

#include <QList>
#include <QString>

namespace veltaro::costpdf {

// What a statement prints besides itself: its lines, evidence files and photos.
template <typename Item>
struct StatementContents {
    QList<Item> items;
    QList<CostProof> proofs;
    QList<CostPhoto> photos;
};

// The contents of the statement `id`, read together: one wave, not three.
template <typename Item, typename Lines, typename Proofs, typename Photos>
StatementContents<Item> readStatementContents(const QString& id)
{
    StatementContents<Item> contents;
    runTogether({[&] { contents.items = Lines::listItems(id); }, [&] { contents.proofs = Proofs::list(id); },
                 [&] { contents.photos = Photos::list(id); }});
    return contents;
}

} // namespace veltaro::costpdf
