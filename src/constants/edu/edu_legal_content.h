#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace veltaro {

// The statutory entry of one general education kind (or "msds"): its basis, content lines
// and the sentence on its hours. Kinds that share a content list share the constant.
struct EduLegalItem {
    QString code;
    QString title;
    QString basis;
    QStringList contents;
    QString hoursText;
};

// One of the 39 kinds of hazardous work that call for special education.
// Names 9, 10 and 31 run over several lines; later lines start with two blanks.
struct EduSpecialWork {
    int no = 0;
    QString name;
    QStringList contents;
};

// The program's fixed copy of the statutory education contents.
class EduContentStd1 {
public:
    // The 39 works in the order of their numbers: a work's position is its number - 1.
    static const QList<EduSpecialWork>& specialWorks();
    // The work of that number, or null.
    static const EduSpecialWork* special(int no);
    static QString specialName(int no);
    static QStringList specialContents(int no);

    // hire, change, supervisor, regular_worker, regular_manager, msds, stw.
    static const QList<EduLegalItem>& legalItems();
    // The entry of a kind code (older codes as their kind); empty for no kind, for
    // "special" (whose content is made per work) and for "msds", which is no kind.
    static QString legalBasis(const std::optional<QString>& kindCode);
    static QStringList legalContents(const std::optional<QString>& kindCode);
    static QString legalHours(const std::optional<QString>& kindCode);

    // The common part of a special education: the lines of the hire education.
    static QStringList specialCommon();
    static QString msdsBasis();
    static QStringList msdsContents();
    static QString msdsHours();

private:
    static const EduLegalItem* general(const QString& code);
    static const EduLegalItem* kindItem(const std::optional<QString>& kindCode);
};

} // namespace veltaro
