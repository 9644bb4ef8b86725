#pragma once

#include "models/tbm/tbm.h"
#include "services/tbm/tbm_service.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace veltaro {

struct ArchiveEntry;
struct PhotoSheetItem;

// One attendee line as the editor or the archive holds it.
struct TbmHandAttendee {
    std::optional<QString> signature; // base64 PNG
    std::optional<QString> workType;
    std::optional<QString> name;

    // No signature, no work type and no name (nothing trimmed: a lone space is content).
    bool isEmpty() const;
    static TbmHandAttendee from(const TbmAttendee& attendee);
};

// One potential-hazard line.
struct TbmPotRow {
    QString content;

    static TbmPotRow from(const TbmPotential& potential);
};

// The printed TBM log ("T B M 일 지"): an A4 form flowing over as many pages as it needs,
// then one page per two photos of the log. Stateless and blocking (photos are downloaded),
// so it runs off the UI thread; unreadable photos and signatures are left out, never an error.
class RaTbmPdf {
public:
    static inline const QString photoTitle = QStringLiteral("TBM 사진대지");

    // From the rows the editor holds: blank attendee lines are dropped.
    static QByteArray buildBytesWithHand(const TbmLog& log, const QList<TbmHandAttendee>& attendees,
                                         const QString& execTime, const QList<TbmPair>& pairs,
                                         const QList<TbmPotRow>& potentials);
    // From the stored rows: lines without work type, name and signature are dropped.
    static QByteArray buildBytes(const TbmLog& log, const QList<TbmAttendee>& attendees, const QList<TbmPair>& pairs,
                                 const QList<TbmPotential>& potentials);

    // The archived document of a saved log: its stored rows and its photo rows read at once,
    // built as the editor hands them over. Also what a rebuild of the archive uses.
    static QByteArray buildFromStore(const TbmLog& log);
    // The same from the rows a save stored and the photo rows it read (read now when none).
    static QByteArray buildSaved(const TbmLog& log, const TbmChildren& children,
                                 const std::optional<QList<PhotoSheetItem>>& photos);
    // The archive's title (the work name, else the type) and date (today when undated), for
    // a save and a rebuild alike.
    static ArchiveEntry archiveEntry(const TbmLog& log);

    // "03월 05일 TBM일지.pdf"; today's date when there is none.
    static QString fileName(const std::optional<QDate>& tbmDate);
};

} // namespace veltaro
