/*
 * Turns sheets of cells into .xlsx bytes by way of a file on disk. XlsxWriter::write takes the
 * library's functions from xlsxwriter(), creates a workbook with one bold format, has writeSheet
 * and writeCell fill it, then closes it and reads the file back. Library calls go through the
 * resolved pointers, so the table must be loaded before anything else happens.
 */
#include "platform/xlsx/xlsx_writer.h"

#include "platform/lazy_library.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <stdexcept>

namespace veltaro {

namespace {

// libxlsxwriter and the crypto library under it are opened on the first workbook written,
// not at start-up.
struct XlsxwriterApi {
    // decltype takes only the types from the header's declarations, so the pointers match the
    // library's signatures without linking its symbols.
    decltype(&workbook_new_opt) workbookNew;
    decltype(&workbook_add_worksheet) addWorksheet;
    decltype(&workbook_add_format) addFormat;
    decltype(&workbook_close) close;
    decltype(&format_set_bold) setBold;
    decltype(&worksheet_write_number) writeNumber;
    decltype(&worksheet_write_string) writeString;
    decltype(&lxw_strerror) strerror;
};

XlsxwriterApi loadXlsxwriter()
{
    LazyLibrary library(QStringLiteral("xlsxwriter"), 4);
    XlsxwriterApi api{};
    library.resolve("workbook_new_opt", api.workbookNew)
        .resolve("workbook_add_worksheet", api.addWorksheet)
        .resolve("workbook_add_format", api.addFormat)
        .resolve("workbook_close", api.close)
        .resolve("format_set_bold", api.setBold)
        .resolve("worksheet_write_number", api.writeNumber)
        .resolve("worksheet_write_string", api.writeString)
        .resolve("lxw_strerror", api.strerror);
    if (!library.ok())
        throw std::runtime_error(library.errorString().toStdString());
    return api;
}

// Loaded once, from any thread; null when the library is missing (tried again next time).
const XlsxwriterApi* xlsxwriter()
{
    try {
        // An initialiser that throws leaves the static uninitialised, which is what makes the next
        // call load again; threads arriving during a load wait for it.
        static const XlsxwriterApi api = loadXlsxwriter();
        return &api;
    } catch (const std::runtime_error& error) {
        qWarning().noquote() << "libxlsxwriter:" << error.what();
        return nullptr;
    }
}

bool writeCell(const XlsxwriterApi& lxw, lxw_worksheet* sheet, int row, int column, const XlsxWriteCell& cell,
               lxw_format* bold)
{
    const auto r = static_cast<lxw_row_t>(row);
    const auto c = static_cast<lxw_col_t>(column);
    lxw_format* format = cell.bold ? bold : nullptr;
    if (cell.numeric)
        return lxw.writeNumber(sheet, r, c, cell.text.toDouble(), format) == LXW_NO_ERROR;
    const QByteArray text = cell.text.toUtf8();
    return lxw.writeString(sheet, r, c, text.constData(), format) == LXW_NO_ERROR;
}

bool writeSheet(const XlsxwriterApi& lxw, lxw_workbook* workbook, const XlsxWriteSheet& data, lxw_format* bold)
{
    const QByteArray name = data.name.toUtf8();
    // A null name makes the library pick the default; a name it rejects, such as a duplicate,
    // gives a null sheet.
    lxw_worksheet* sheet = lxw.addWorksheet(workbook, data.name.isEmpty() ? nullptr : name.constData());
    if (!sheet)
        return false;
    for (int r = 0; r < data.rows.size(); ++r) {
        for (int c = 0; c < data.rows[r].size(); ++c) {
            const XlsxWriteCell& cell = data.rows[r][c];
            // A skipped cell keeps its place, as positions come from the indexes: "A", "", "C"
            // fills columns A and C.
            if (!cell.text.isEmpty() && !writeCell(lxw, sheet, r, c, cell, bold))
                return false;
        }
    }
    return true;
}
} // namespace

QByteArray XlsxWriter::write(const QList<XlsxWriteSheet>& sheets)
{
    const XlsxwriterApi* lxw = xlsxwriter();
    if (!lxw)
        return {};
    // This libxlsxwriter writes only to files: a private temporary folder holds the
    // workbook and the library's own scratch files.
    QTemporaryDir scratch;
    if (!scratch.isValid())
        return {};
    const QByteArray path = QFile::encodeName(QDir(scratch.path()).filePath(QStringLiteral("book.xlsx")));
    QByteArray tmpdir = QFile::encodeName(scratch.path());
    lxw_workbook_options options{};
    // The option is a plain char*, hence the non-const array.
    options.tmpdir = tmpdir.data();
    lxw_workbook* workbook = lxw->workbookNew(path.constData(), &options);
    if (!workbook)
        return {};
    lxw_format* bold = lxw->addFormat(workbook);
    lxw->setBold(bold);
    bool written = true;
    // After the first failure the short circuit skips the remaining sheets.
    for (const XlsxWriteSheet& sheet : sheets)
        written = written && writeSheet(*lxw, workbook, sheet, bold);
    // Closing writes the file and frees the workbook with its sheets and formats, so it runs even
    // after a failed write.
    const lxw_error closed = lxw->close(workbook);
    if (!written || closed != LXW_NO_ERROR) {
        qWarning().noquote() << "XlsxWriter.write 실패:" << lxw->strerror(closed);
        return {};
    }
    QFile file(QFile::decodeName(path));
    // The bytes are read here because the folder is deleted when `scratch` goes out of scope.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace veltaro
