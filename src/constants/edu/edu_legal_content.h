#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace veltaro {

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
};

} // namespace veltaro
