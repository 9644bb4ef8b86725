#pragma once

#include "models/edu/education_log.h"

#include <QDate>
#include <QStringList>
#include <QTime>

#include <functional>
#include <optional>

namespace veltaro {

// What the education log editor holds, free of widgets: the one copy of the form. The
// editor's inputs write into it as they change and are drawn from it; every write of the page
// stores log(). Each change says which part it touched, so the editor redraws only that.
class EducationLogForm {
public:
    static inline const QString defaultPlace = QStringLiteral("안전교육장");

    enum class Part { site, date, kind, docNo, hours, methods, signature, text };
    // Runs after each change below (not after fill).
    std::function<void(Part)> onChanged;

    std::optional<QString> siteId;
    QDate date;
    std::optional<QString> kind;
    std::optional<int> specialNo;
    int docNo = 1;
    std::optional<QTime> start;
    std::optional<QTime> end;
    QString hours;
    QStringList methods;
    QString count;
    QString place = defaultPlace;
    QString instructor;
    QString workType;
    QString company;
    QString session;
    QString reviewerSafety;
    QString reviewerManager;
    std::optional<QString> sealSafety;
    std::optional<QString> sealManager;
    std::optional<QString> signature;

    // "09:00 ~ 10:30 (총 1시간 30분)"; no total unless the end is later; "" without both.
    static QString hoursText(const std::optional<QTime>& start, const std::optional<QTime>& end);
    // The first "h:mm ~ h:mm" of a stored hours text, unchecked; none without one.
    static std::optional<std::pair<QTime, QTime>> parseHours(const QString& text);

    // Takes a stored log as it is: a kind that is no longer offered is none, a blank place the
    // default, the hours' times read back from their text.
    void fill(const EducationLog& log);
    // The log as it is stored: texts trimmed, a blank place the default, the special work only
    // for the special kind.
    EducationLog log(const QString& id) const;

    void setSite(const QString& id);
    void setDate(const QDate& day);
    // None changes nothing; another kind than the special one forgets the special work.
    void setKind(const std::optional<QString>& code);
    void setSpecialWork(int no);
    // Below 1 is 1.
    void setDocNo(int no);
    void setStart(const QTime& time);
    void setEnd(const QTime& time);
    void setMethod(const QString& method, bool on);
    void setSignature(const std::optional<QString>& base64);
    // A typed text or a seal: `field` is one of the form's members.
    void setText(QString EducationLogForm::*field, const QString& text);
    void setSeal(std::optional<QString> EducationLogForm::*seal, const std::optional<QString>& base64);

private:
    void changed(Part part);
};

} // namespace veltaro
