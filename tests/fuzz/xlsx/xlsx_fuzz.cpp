// Workbooks come from outside (consultants' files, edited templates): whatever the bytes
// hold, the reader and both imports answer rows or a reason, never a crash or a hang.
// Input that starts like a zip is a whole workbook; anything else is the XML of the first
// sheet, wrapped in a workbook whose parts are stored uncompressed, so mutations reach the
// XML reader instead of dying in inflate.
#include "platform/xlsx/xlsx_reader.h"
#include "services/risk/ra_excel_parser.h"

#include <cstddef>
#include <cstdint>

using namespace veltaro;

namespace {

quint32 crc32(const QByteArray& bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc ^= static_cast<quint8>(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void put16(QByteArray& out, quint32 v) { out.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)); }
void put32(QByteArray& out, quint32 v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// A zip of stored (uncompressed) entries.
QByteArray storedZip(const QList<std::pair<QByteArray, QByteArray>>& entries)
{
    QByteArray body;
    QByteArray directory;
    for (const auto& [name, data] : entries) {
        const quint32 crc = crc32(data);
        const auto offset = static_cast<quint32>(body.size());
        const auto size = static_cast<quint32>(data.size());
        put32(body, 0x04034b50);
        put16(body, 20);
        put16(body, 0);
        put16(body, 0);
        put32(body, 0);
        put32(body, crc);
        put32(body, size);
        put32(body, size);
        put16(body, static_cast<quint32>(name.size()));
        put16(body, 0);
        body += name + data;
        put32(directory, 0x02014b50);
        put16(directory, 20);
        put16(directory, 20);
        put16(directory, 0);
        put16(directory, 0);
        put32(directory, 0);
        put32(directory, crc);
        put32(directory, size);
        put32(directory, size);
        put16(directory, static_cast<quint32>(name.size()));
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0);
        put32(directory, 0);
        put32(directory, offset);
        directory += name;
    }
    QByteArray zip = body + directory;
    put32(zip, 0x06054b50);
    put16(zip, 0);
    put16(zip, 0);
    put16(zip, static_cast<quint32>(entries.size()));
    put16(zip, static_cast<quint32>(entries.size()));
    put32(zip, static_cast<quint32>(directory.size()));
    put32(zip, static_cast<quint32>(body.size()));
    put16(zip, 0);
    return zip;
}

QByteArray workbookAround(const QByteArray& sheetXml)
{
    const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    return storedZip({
        {"xl/workbook.xml",
         "<workbook xmlns:r=\"" + rel + "\"><sheets><sheet name=\"S\" r:id=\"rId1\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels", "<Relationships><Relationship Id=\"rId1\" Type=\"" + rel
                                           + "/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
                                             "</Relationships>"},
        {"xl/worksheets/sheet1.xml", sheetXml},
        {"xl/sharedStrings.xml", "<sst><si><t>위험요인</t></si><si><t>빈도</t></si><si><t>2</t></si></sst>"},
    });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (!bytes.startsWith("PK"))
        bytes = workbookAround(bytes);
    try {
        const XlsxWorkbook book = XlsxWorkbook::open(bytes);
        for (int i = 0; i < book.sheetNames().size(); ++i) {
            for (const XlsxRow& row : book.rows(i))
                row.text(0);
        }
    } catch (const XlsxError&) {
    }
    RaExcelParser::parseLibrary(bytes);
    RaExcelParser::parseInitial(bytes, QStringLiteral("site"));
    return 0;
}
