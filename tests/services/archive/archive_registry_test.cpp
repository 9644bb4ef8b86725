// What every area registers with the archive, checked together: a registration left out
// shows here as a number, a type or a photo owner without its entry.
#include "models/photosheet/photo_owner_type.h"
#include "services/archive/archive_registry.h"
#include "services/archive/document_archive_service.h"
#include "services/archive/stored_archive.h"

#include <gtest/gtest.h>

#include <QSet>

namespace veltaro {
namespace {

// Walks the lists ArchiveRegistry hands out and holds them against what the archive must cover.
// Block numbers are gathered in list order and compared with 1 to 16, so a gap, a duplicate or two
// swapped blocks breaks the equality. The second test collects the refreshable types first, then
// maps each photo owner to its type and looks that type up in the collected set.
TEST(ArchiveRegistryTest, RebuildBlocksRunInTheOrderOfTheirNumbersOnePerNumber)
{
    QList<int> numbers;
    for (const RebuildBlock& block : ArchiveRegistry::rebuildBlocks())
        numbers.append(block.number);
    QList<int> expected;
    for (int n = 1; n <= 16; ++n)
        expected.append(n);
    EXPECT_EQ(numbers, expected);
}

TEST(ArchiveRegistryTest, EachPhotoOwnerIsPrintedByOneArchiveTypeRefreshedFromTheStore)
{
    QSet<QString> types;
    for (const StoredRefresh& refresh : ArchiveRegistry::storedRefreshes()) {
        EXPECT_TRUE(DocumentArchiveService::docTypes().contains(refresh.docType)) << refresh.docType.toStdString();
        // Checked before the insert below, since afterwards the set would hold the type and hide a
        // duplicate.
        EXPECT_FALSE(types.contains(refresh.docType)) << "one refresh per type";
        EXPECT_TRUE(refresh.archive);
        types.insert(refresh.docType);
    }

    QSet<QString> printing;
    for (const QString& owner : {PhotoOwnerType::independent, PhotoOwnerType::heatIndex, PhotoOwnerType::meeting,
                                 PhotoOwnerType::tbm, PhotoOwnerType::safetyCouncil, PhotoOwnerType::workPlan}) {
        const QString type = StoredArchive::docTypeOfPhotoOwner(owner);
        EXPECT_TRUE(types.contains(type)) << owner.toStdString();
        printing.insert(type);
    }
    // Six owners giving six distinct types means no two owners share one.
    EXPECT_EQ(printing.size(), 6);
    // An unknown or null owner gives an empty type instead of falling back to a real one.
    EXPECT_EQ(StoredArchive::docTypeOfPhotoOwner(QStringLiteral("unknown")), QString());
    EXPECT_EQ(StoredArchive::docTypeOfPhotoOwner(QString()), QString());
}

} // namespace
} // namespace veltaro
