#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace veltaro {

// One of the 16 kinds of work a permit allows. The key is what `work_permit_logs.work_types`
// stores; the position in all() is the kind's number on the form (1 to 16).
struct WorkPermitType {
    QString key;
    QString label;

    static const QList<WorkPermitType>& all();
    // "" when no kind has that key.
    static QString labelOf(const QString& key);
    // 1-based position in all(); 0 when no kind has that key.
    static int numberOf(const QString& key);
    // The kinds of `keys` that exist, in catalogue order (not the order of `keys`), once each.
    static QList<WorkPermitType> chosenInOrder(const QStringList& keys);
    // The chosen kinds as the title block lists them: number, two blanks, label, in
    // catalogue order.
    static QStringList titleLines(const QStringList& keys);

    // The nine safety checks of the form's last section, in their printed order. The editor
    // and the PDF match stored checks to them by exact label.
    static const QStringList& checkLabels();
};

} // namespace veltaro
