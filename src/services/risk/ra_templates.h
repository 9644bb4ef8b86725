#pragma once

#include <QByteArray>
#include <QString>

namespace veltaro {

// The workbook handed out for the hazard-library upload: a bold header row and one example.
class RaLibraryTemplate {
public:
    static inline const QString fileName = QStringLiteral("위험요인_라이브러리_템플릿.xlsx");
    // Empty bytes when the workbook could not be written.
    static QByteArray buildBytes();
};

// The nine-column initial-assessment form ("9컬럼 양식").
class RaInitialTemplate {
public:
    static inline const QString fileName = QStringLiteral("최초위험성평가_양식.xlsx");
    static QByteArray buildBytes();
};

} // namespace veltaro
