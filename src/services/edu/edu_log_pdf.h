#pragma once

#include "models/edu/education_log.h"

#include <QByteArray>
#include <QSet>
#include <QString>

#include <optional>

namespace veltaro {

// The education record ("안전보건교육일지") of one log as an A4 PDF: the main page, the MSDS
// page, the attendees' sign sheets and, per attendee, a pledge page and evidence pages.
// Blocking (the site name, photos, attendees and their pictures are read one by one) and
// safe off the UI thread. Failed reads and pictures are left out; the build still succeeds.
class EduLogPdf {
public:
    // Only section 0 has a meaning: without it the document is one page saying so, and
    // neither photos nor attendees are read. Photos and attendees are read only with a log id.
    static QByteArray buildBytes(const EducationLog& log, const std::optional<QString>& logId,
                                 const QSet<int>& sections = {0, 1});
    // Writes the document into the Downloads folder (the documents folder when there is
    // none) under fileName(log), replacing a file of that name; answers the path.
    static QString saveToFile(const EducationLog& log, const std::optional<QString>& logId,
                              const QSet<int>& sections = {0});
    // "<date> <kind label without blanks>[(제N호)] 문서<doc no>.pdf" without the characters a
    // file name cannot hold; today when the log has no date, "교육일지" without a kind.
    static QString fileName(const EducationLog& log);
};

} // namespace veltaro
