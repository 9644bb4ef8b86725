#pragma once

#include <QList>
#include <QString>

namespace veltaro {

enum class ChecklistCategory { equipment, work, self };
enum class ChecklistCheckType { properAdequate, yesNo };

// A safety checklist the public web forms let a worker fill in. This program knows only
// which checklists exist; their items are the web forms' business.
struct ChecklistTemplate {
    QString key;
    QString title;
    ChecklistCategory category;
    ChecklistCheckType checkType;
};

// Every checklist, in the order the common board shows them.
const QList<ChecklistTemplate>& checklistTemplates();

// A fixed fill-in item of the common board; its key is what a form card and a submission
// store as form_key.
struct QrCommonFixed {
    QString key;
    QString title;
};

// The checklists, then the three registers ("hazard_register", "improvement_register",
// "suggestion").
extern const QList<QrCommonFixed> kQrCommonFixed;

// True for the keys of the three registers; anything else is a checklist.
bool isQrRegisterKey(const QString& formKey);

} // namespace veltaro
