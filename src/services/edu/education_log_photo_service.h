#pragma once

#include "models/edu/education_log_photo.h"

#include <QByteArray>
#include <QList>

namespace veltaro {

// The photos of an education log. Blocking and thread-safe; errors reach the caller, but
// for the object removal of a delete.
class EducationLogPhotoService {
public:
    // By sort_order, then created_at, both ascending.
    static QList<EducationLogPhoto> list(const QString& logId);
    // Stores the bytes under a fresh key, inserts the row and answers it as stored.
    static EducationLogPhoto upload(const QString& logId, const QString& fileName, const QByteArray& bytes,
                                    int sortOrder);
    // The object (a failure only logged), then the row.
    static void remove(const EducationLogPhoto& photo);
    static void updateCaption(const QString& photoId, const QString& caption);

    // The photo page's actions, one call each: the write above, then the log archived again
    // from what is stored when it is a saved log (StoredArchive::refreshSoon; its failure is
    // owed and retried, never the write's).
    static EducationLogPhoto addPhoto(const QString& logId, const QString& fileName, const QByteArray& bytes,
                                      int sortOrder);
    static void removePhoto(const QString& logId, const EducationLogPhoto& photo);
    static void changeCaption(const QString& logId, const QString& photoId, const QString& caption);
};

} // namespace veltaro
