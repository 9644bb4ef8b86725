/*
 * Makes small workbook archives for tests to open. `workbookParts` lays out the parts of a
 * one-sheet workbook as name and content pairs, and `zipBytes` writes such pairs in list order and
 * returns the finished archive as bytes. The pairs stay an ordinary list between the two calls, so
 * a test can change, add or drop a part before zipping.
 */
#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <minizip/zip.h>

#include <utility>

namespace veltaro::test {

// A zip of the given entries (deflated), built in memory for tests that need workbooks a
// spreadsheet program would never write.
inline QByteArray zipBytes(const QList<std::pair<QString, QByteArray>>& entries)
{
    // minizip opens the archive by path, so it is written to a real file; the directory and the
    // file go away with `dir` on return, after the bytes were read.
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath("book.zip"));
    zipFile zip = zipOpen64(path.constData(), APPEND_STATUS_CREATE);
    for (const auto& [name, bytes] : entries) {
        const QByteArray entry = name.toUtf8();
        zip_fileinfo info{};
        zipOpenNewFileInZip64(zip, entry.constData(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                              Z_DEFAULT_COMPRESSION, bytes.size() > 0xFFFFFFFFLL);
        zipWriteInFileInZip(zip, bytes.constData(), static_cast<unsigned>(bytes.size()));
        zipCloseFileInZip(zip);
    }
    // The zip's central directory is written on closing, so the file must not be read back before
    // this.
    zipClose(zip, nullptr);
    QFile file(QFile::decodeName(path));
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// The parts of a one-sheet workbook around `sheetXml` (the <sheetData> content) and an
// optional shared-strings table (the <si> items).
inline QList<std::pair<QString, QByteArray>> workbookParts(const QByteArray& sheetData,
                                                           const QByteArray& sharedItems = {})
{
    const QByteArray ns = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
    const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    // The sheet is found by its id: `r:id="rId1"` in the workbook part matches rId1 in the
    // workbook's relationships, whose target is relative to `xl/`. Both arguments are inserted
    // unescaped, so they must already be well-formed XML. Without `sharedItems` the shared-strings
    // part is still there, as an empty table.
    return {
        {"[Content_Types].xml", "<?xml version=\"1.0\"?><Types/>"},
        {"_rels/.rels", "<Relationships><Relationship Id=\"rId1\" Type=\"" + rel
                            + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
        {"xl/workbook.xml", "<workbook " + ns + " xmlns:r=\"" + rel
                                + "\"><sheets><sheet name=\"시트\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels",
         "<Relationships><Relationship Id=\"rId1\" Type=\"" + rel
             + "/worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\"" + rel
             + "/sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>"},
        {"xl/worksheets/sheet1.xml", "<worksheet " + ns + "><sheetData>" + sheetData + "</sheetData></worksheet>"},
        {"xl/sharedStrings.xml", "<sst " + ns + ">" + sharedItems + "</sst>"},
    };
}

} // namespace veltaro::test
