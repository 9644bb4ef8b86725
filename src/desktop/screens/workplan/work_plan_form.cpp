/*
 * Converts between a stored work plan row and the form being edited. The headcount is held twice,
 * in the texts map and in the section model: loading copies it from the model into the map, and
 * log() copies it back from the map. Between those points the map's value is the one that counts.
 */
#include "desktop/screens/workplan/work_plan_form.h"

#include "models/sites/site.h"

namespace veltaro {

WorkPlanForm WorkPlanForm::stored(const WorkPlanLog& log, const WorkPlanType& fallback)
{
    WorkPlanForm form;
    const WorkPlanType* known = WorkPlanType::byKey(log.planType);
    // Keeps a pointer, not a copy, so the fallback must outlive the form. A row saved from this
    // form then carries the fallback's key, category and label.
    form.kind = known ? known : &fallback;
    form.takeOverview(log);
    form.model = WpSectionsDoc::read(*form.kind, log.sections);
    // Must follow takeOverview, which replaces the whole map and would drop this entry.
    form.texts.insert(headcount, form.model.headcount);
    return form;
}

WorkPlanForm WorkPlanForm::fresh(const WorkPlanType& kind, const QDateTime& now)
{
    WorkPlanForm form;
    form.kind = &kind;
    form.writeDate = form.consultDate = now;
    form.model = WpSectionsDoc::defaults(kind);
    form.texts.insert(headcount, form.model.headcount);
    return form;
}

void WorkPlanForm::takeOverview(const WorkPlanLog& log)
{
    writeDate = log.writeDate;
    consultDate = log.consultDate;
    texts = {{workName, log.workName.value_or(QString())},
             {workPeriod, log.workPeriod.value_or(QString())},
             {workPlace, log.workPlace.value_or(QString())},
             {workCompany, log.workCompany.value_or(QString())}};
}

void WorkPlanForm::changeKind(const WorkPlanType& next)
{
    kind = &next;
    model = WpSectionsDoc::defaults(next);
    // The defaults just replaced the model, so the headcount is put back from the map, which a
    // change of kind leaves alone.
    model.headcount = texts.value(headcount);
}

void WorkPlanForm::takeCopy(const WorkPlanLog& source)
{
    takeOverview(source);
    // The form's kind stays, even when the source was stored under another one.
    model = WpSectionsDoc::read(*kind, source.sections);
    texts.insert(headcount, model.headcount);
}

WorkPlanLog WorkPlanForm::log(const QString& id, const Site& site) const
{
    WorkPlanLog log;
    log.id = id;
    log.siteId = site.id;
    log.siteName = site.name;
    log.planType = kind->key;
    log.typeCategory = kind->category;
    log.typeLabel = kind->label;
    log.writeDate = writeDate;
    log.consultDate = consultDate;
    log.workName = texts.value(workName).trimmed();
    log.workPeriod = texts.value(workPeriod).trimmed();
    log.workPlace = texts.value(workPlace).trimmed();
    log.workCompany = texts.value(workCompany).trimmed();
    // Works on a copy because log() is const; the headcount goes in as typed, untrimmed.
    WpSectionsDoc doc = model;
    doc.headcount = texts.value(headcount);
    log.sections = doc.write(*kind);
    return log;
}

} // namespace veltaro
