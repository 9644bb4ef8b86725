#include "platform/xlsx/xlsx_writer.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <xlsxwriter.h>

namespace veltaro {

namespace {
bool writeCell(lxw_worksheet* sheet, int row, int column, const XlsxWriteCell& cell, lxw_format* bold)
{
    const auto r = static_cast<lxw_row_t>(row);
    const auto c = static_cast<lxw_col_t>(column);
    lxw_format* format = cell.bold ? bold : nullptr;
    if (cell.numeric)
        return worksheet_write_number(sheet, r, c, cell.text.toDouble(), format) == LXW_NO_ERROR;
    const QByteArray text = cell.text.toUtf8();
    return worksheet_write_string(sheet, r, c, text.constData(), format) == LXW_NO_ERROR;
}

bool writeSheet(lxw_workbook* workbook, const XlsxWriteSheet& data, lxw_format* bold)
{
    const QByteArray name = data.name.toUtf8();
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, data.name.isEmpty() ? nullptr : name.constData());
    if (!sheet)
        return false;
    for (int r = 0; r < data.rows.size(); ++r) {
        for (int c = 0; c < data.rows[r].size(); ++c) {
            const XlsxWriteCell& cell = data.rows[r][c];
            if (!cell.text.isEmpty() && !writeCell(sheet, r, c, cell, bold))
                return false;
        }
    }
    return true;
}
} // namespace

QByteArray XlsxWriter::write(const QList<XlsxWriteSheet>& sheets)
{
    // This libxlsxwriter writes only to files: a private temporary folder holds the
    // workbook and the library's own scratch files.
    QTemporaryDir scratch;
    if (!scratch.isValid())
        return {};
    const QByteArray path = QFile::encodeName(QDir(scratch.path()).filePath(QStringLiteral("book.xlsx")));
    QByteArray tmpdir = QFile::encodeName(scratch.path());
    lxw_workbook_options options{};
    options.tmpdir = tmpdir.data();
    lxw_workbook* workbook = workbook_new_opt(path.constData(), &options);
    if (!workbook)
        return {};
    lxw_format* bold = workbook_add_format(workbook);
    format_set_bold(bold);
    bool written = true;
    for (const XlsxWriteSheet& sheet : sheets)
        written = written && writeSheet(workbook, sheet, bold);
    const lxw_error closed = workbook_close(workbook);
    if (!written || closed != LXW_NO_ERROR) {
        qWarning().noquote() << "XlsxWriter.write 실패:" << lxw_strerror(closed);
        return {};
    }
    QFile file(QFile::decodeName(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace veltaro
