#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

namespace veltaro {

// Which editor, JSON layout and PDF table a work-plan section uses.
enum class WpBlock {
    personCharge,
    inputTable,
    imageBox,
    multiImage,
    liftCapacity,
    checkList,
    itemList,
    attachList,
    routeCapacity,
    installDismantle,
};

// Selects the column titles of the three persons of a personCharge table.
enum class WpPersonKind { operator_, operatorGuide, leader };

// One section recipe of a work-plan kind; what `fields` and `defaults` mean depends on the block.
struct WpSection {
    QString key;
    QString title;
    WpBlock block = WpBlock::itemList;
    WpPersonKind personKind = WpPersonKind::operator_;
    QStringList fields;
    QStringList defaults;
    bool circledNumbering = false;
};

// One of the 25 fixed kinds of work plan; its key also names an equipment kind of the
// site equipment register.
struct WorkPlanType {
    QString key;
    QString category;
    QString label;
    QList<WpSection> sections;

    // The category, " · " and the label.
    QString typeText() const;
    // The fields of the first section keyed "equip"; empty when there is none.
    QStringList equipFields() const;

    // The catalogue in its fixed order, built once.
    static const QList<WorkPlanType>& all();
    // The first kind with exactly this key, or null.
    static const WorkPlanType* byKey(const QString& key);
    // The kinds with spec fields, in catalogue order (20: all but the assembly kinds).
    static QList<const WorkPlanType*> equipTypes();
};

// The column titles c1, c2, c3 of a personCharge table.
QStringList personTitles(WpPersonKind kind);

} // namespace veltaro

Q_DECLARE_METATYPE(veltaro::WorkPlanType)
