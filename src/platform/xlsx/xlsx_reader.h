#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <stdexcept>
#include <utility>

namespace veltaro {

// A workbook that cannot be read; the message is a Korean reason fit to show after
// "엑셀 파일을 열 수 없습니다: ".
class XlsxError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One row of a sheet: its number as the sheet shows it (from 1) and the cells that hold a
// value, by ascending column (from 0). Shared and inline strings read as their text; a
// whole number as its digits; other numbers, booleans ("TRUE"/"FALSE"), errors and
// formula results as their stored text.
struct XlsxRow {
    int number = 0;
    QList<std::pair<int, QString>> cells;

    // The value of column `column`, "" when the cell is absent.
    QString text(int column) const;
    // Every present value, left to right.
    QStringList texts() const;
};

// An .xlsx workbook read from memory (minizip over the bytes, QXmlStreamReader over the
// parts). Only what a sheet of values needs is read: sheet order and names, shared strings
// and one sheet's rows at a time. Every part is limited to maxPartBytes once inflated and a
// sheet to maxRows rows; a workbook beyond them, a damaged zip, XML that is not well formed
// and any DTD fail with XlsxError. So does a sheet whose cells hand out more text than a
// sheet of values holds: a cell longer than maxCellChars (the most a spreadsheet program
// puts in a cell), or more than maxSheetChars over all its cells. A shared string counts
// once per cell that refers to it, because every reader of the rows may copy it per cell.
class XlsxWorkbook {
public:
    static constexpr qint64 maxPartBytes = 20LL * 1024 * 1024;
    static constexpr int maxRows = 100000;
    static constexpr qsizetype maxCellChars = 32767;
    static constexpr qint64 maxSheetChars = 10'000'000;

    static XlsxWorkbook open(const QByteArray& bytes);

    // Sheet names in workbook order.
    QStringList sheetNames() const;
    // The rows of one sheet (index in workbook order) that are present in its XML, in order.
    QList<XlsxRow> rows(int sheetIndex) const;

    ~XlsxWorkbook();
    XlsxWorkbook(XlsxWorkbook&&) noexcept;
    XlsxWorkbook& operator=(XlsxWorkbook&&) noexcept;

private:
    struct State;
    explicit XlsxWorkbook(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

} // namespace veltaro
