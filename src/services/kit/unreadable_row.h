#pragma once

#include <QJsonObject>
#include <QString>

namespace veltaro {

// A stored row a list could not read (a field of the wrong shape, written over REST or by an
// older version): the list shows it marked, so the rows beside it stay reachable. What the
// lists' screens hold of it, apart from the readers that set it aside (unreadable_rows.h).
struct UnreadableRow {
    QString id;      // empty when even the id is not text
    QString field;   // the field that could not be read; empty when not known
    QJsonObject row; // as stored, for what can still be read of it (its date)
};

} // namespace veltaro
