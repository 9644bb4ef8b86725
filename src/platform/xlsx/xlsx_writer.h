#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace veltaro {

// A cell to write: text, or a number when `numeric` is set (its text read as a number).
struct XlsxWriteCell {
    QString text;
    bool bold = false;
    bool numeric = false;
};

struct XlsxWriteSheet {
    QString name;                     // "" for the default name ("Sheet1", "Sheet2", ...)
    QList<QList<XlsxWriteCell>> rows; // from row 1 and column A
};

// Writes small workbooks of values (libxlsxwriter).
class XlsxWriter {
public:
    // The sheets in order; empty cells are left out. Answers the .xlsx bytes, or empty
    // bytes when the workbook could not be written.
    static QByteArray write(const QList<XlsxWriteSheet>& sheets);
};

} // namespace veltaro
