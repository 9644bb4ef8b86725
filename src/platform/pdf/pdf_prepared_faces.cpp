#include "platform/pdf/pdf_prepared_faces.h"

#include "platform/pdf/pdf_fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QPainter>
#include <QRegularExpression>
#include <QResource>
#include <QtEndian>

#include <algorithm>
#include <atomic>
#include <map>

namespace veltaro::pdf {

namespace {

std::atomic<FontEmbedding> embeddingInUse{FontEmbedding::preparedFaces};

quint32 tagOf(const char (&name)[5])
{
    return quint32(uchar(name[0])) << 24 | quint32(uchar(name[1])) << 16 | quint32(uchar(name[2])) << 8 | uchar(name[3]);
}

void put16(QByteArray& out, quint16 v)
{
    out.append(char(v >> 8));
    out.append(char(v & 0xff));
}

void put32(QByteArray& out, quint32 v)
{
    put16(out, quint16(v >> 16));
    put16(out, quint16(v & 0xffff));
}

quint32 checksum(const QByteArray& data)
{
    quint32 sum = 0;
    const qsizetype whole = data.size() / 4 * 4;
    for (qsizetype at = 0; at < whole; at += 4)
        sum += qFromBigEndian<quint32>(data.constData() + at);
    quint32 last = 0;
    for (qsizetype at = whole; at < whole + 4; ++at)
        last = last << 8 | (at < data.size() ? uchar(data[at]) : 0);
    return sum + last;
}

// A character map without subtables: no character has a glyph, and a lookup ends at once.
QByteArray emptyCharacterMap()
{
    QByteArray table;
    put16(table, 0);   // version
    put16(table, 0);   // no subtables
    return table;
}

QByteArray nameTable(const FaceNames& names)
{
    const std::map<quint16, QString> entries{{1, names.family},
                                             {2, names.style},
                                             {4, names.family + QLatin1Char(' ') + names.style},
                                             {6, names.postscriptName}};
    QByteArray strings;
    QByteArray records;
    for (const auto& [id, text] : entries) {
        QByteArray utf16;
        for (const QChar c : text)
            put16(utf16, c.unicode());
        put16(records, 3), put16(records, 1), put16(records, 0x409), put16(records, id);
        put16(records, quint16(utf16.size())), put16(records, quint16(strings.size()));
        strings += utf16;
    }
    QByteArray table;
    put16(table, 0);
    put16(table, quint16(entries.size()));
    put16(table, quint16(6 + records.size()));
    return table + records + strings;
}

QByteArray resourceBytes(const QString& path)
{
    const QResource resource(path);
    if (!resource.isValid())
        return {};
    if (resource.compressionAlgorithm() == QResource::NoCompression)
        return QByteArray::fromRawData(reinterpret_cast<const char*>(resource.data()), resource.size());
    return resource.uncompressedData();
}

QString registerPreparedFaces()
{
    documentFontFamily();   // the document faces' resource is initialised with them
    const QString family = documentFontFamilyName() + QStringLiteral(" PDF");
    const struct {
        const char* resource;
        FaceNames names;
    } faces[] = {
        {":/fonts/NanumGothic.ttf", {family, QStringLiteral("Regular"), QStringLiteral("NanumGothicPDF")}},
        {":/fonts/NanumGothicBold.ttf", {family, QStringLiteral("Bold"), QStringLiteral("NanumGothicPDF-Bold")}},
    };
    for (const auto& face : faces) {
        const QByteArray prepared = preparedFace(resourceBytes(QString::fromLatin1(face.resource)), face.names);
        if (prepared.isEmpty() || QFontDatabase::addApplicationFontFromData(prepared) < 0)
            return {};
    }
    return family;
}

QRawFont preparedRawFont(bool bold, qreal pixelSize)
{
    const QString family = preparedFamily();
    if (family.isEmpty())
        return {};
    QFont font(family);
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::StyleStrategy(QFont::PreferOutline | QFont::NoFontMerging));
    QRawFont raw = QRawFont::fromFont(font);
    if (!raw.isValid() || raw.familyName() != family || (raw.weight() > QFont::Medium) != bold)
        return {};
    raw.setPixelSize(pixelSize);
    return raw;
}

QByteArray hex4(quint32 v)
{
    return QByteArray::number(v, 16).toUpper().rightJustified(4, '0');
}

QByteArray utf16Hex(char32_t c)
{
    const QString text = QString::fromUcs4(&c, 1);
    QByteArray out;
    for (const QChar unit : text)
        out += hex4(unit.unicode());
    return out;
}

} // namespace

FontEmbedding fontEmbedding()
{
    return embeddingInUse.load(std::memory_order_relaxed);
}

void setFontEmbedding(FontEmbedding embedding)
{
    embeddingInUse.store(embedding, std::memory_order_relaxed);
}

QByteArray preparedFace(const QByteArray& font, const FaceNames& names)
{
    const auto read16 = [&font](qsizetype at) { return qFromBigEndian<quint16>(font.constData() + at); };
    const auto read32 = [&font](qsizetype at) { return qFromBigEndian<quint32>(font.constData() + at); };
    if (font.size() < 12 || read32(0) != 0x00010000)
        return {};
    const int count = read16(4);
    if (font.size() < 12 + 16 * qsizetype(count))
        return {};
    std::map<quint32, QByteArray> tables;   // by tag: the directory is sorted by tag
    for (int i = 0; i < count; ++i) {
        const qsizetype record = 12 + 16 * qsizetype(i);
        const quint32 tag = read32(record);
        const qint64 offset = read32(record + 8), length = read32(record + 12);
        if (offset + length > font.size())
            return {};
        if ((tag >> 8) == (tagOf("TSI0") >> 8))   // the glyph editor's sources
            continue;
        tables[tag] = font.mid(offset, length);
    }
    if (!tables.count(tagOf("head")) || tables[tagOf("head")].size() < 12 || !tables.count(tagOf("glyf")))
        return {};
    tables[tagOf("cmap")] = emptyCharacterMap();
    tables[tagOf("name")] = nameTable(names);
    QByteArray& head = tables[tagOf("head")];
    qToBigEndian<quint32>(0, head.data() + 8);   // checkSumAdjustment, set below

    const quint16 n = quint16(tables.size());
    quint16 power = 1, log2 = 0;
    while (power * 2 <= n)
        power *= 2, ++log2;
    QByteArray out;
    put32(out, 0x00010000);
    put16(out, n);
    put16(out, quint16(power * 16));
    put16(out, log2);
    put16(out, quint16(n * 16 - power * 16));
    quint32 offset = 12 + 16 * n;
    qsizetype headAt = 0;
    for (const auto& [tag, data] : tables) {
        put32(out, tag);
        put32(out, checksum(data));
        put32(out, offset);
        put32(out, quint32(data.size()));
        if (tag == tagOf("head"))
            headAt = offset;
        offset += quint32((data.size() + 3) & ~qsizetype(3));
    }
    for (const auto& [tag, data] : tables) {
        out += data;
        out.append((4 - data.size() % 4) % 4, '\0');
    }
    qToBigEndian<quint32>(0xB1B0AFBA - checksum(out), out.data() + headAt + 8);
    return out;
}

QString preparedFamily()
{
    static const QString family = registerPreparedFaces();
    return family;
}

void DocumentGlyphs::draw(QPainter& painter, const QGlyphRun& run, const QPointF& at, const QString& text)
{
    const QRawFont shapedIn = run.rawFont();
    // Qt writes no text without a pen: neither is anything noted then.
    if (shapedIn.familyName() != documentFontFamilyName() || painter.pen().style() == Qt::NoPen) {
        painter.drawGlyphRun(at, run);
        return;
    }
    const bool bold = shapedIn.weight() > QFont::Medium;
    Face& face = faces_[bold ? 1 : 0];
    const qint64 sizeKey = qRound64(shapedIn.pixelSize() * 1000);
    auto prepared = face.sizes.find(sizeKey);
    if (prepared == face.sizes.end())
        prepared = face.sizes.insert(sizeKey, preparedRawFont(bold, shapedIn.pixelSize()));
    if (!prepared->isValid()) {
        painter.drawGlyphRun(at, run);
        return;
    }
    const QList<quint32> glyphs = run.glyphIndexes();
    for (const quint32 glyph : glyphs) {
        if (!face.numbers.contains(glyph)) {
            face.numbers.insert(glyph, int(face.order.size()));
            face.order.append(glyph);
        }
    }
    // The characters: the face's own map, code point by code point (as the writer would have).
    const QList<uint> characters = text.toUcs4();
    const QList<quint32> mapped = shapedIn.glyphIndexesForString(text);
    if (mapped.size() == characters.size()) {
        for (qsizetype i = 0; i < mapped.size(); ++i)
            if (mapped[i] != 0 && !face.characters.contains(mapped[i]))
                face.characters.insert(mapped[i], char32_t(characters[i]));
    }
    QGlyphRun drawn = run;
    drawn.setRawFont(*prepared);
    painter.drawGlyphRun(at, drawn);
}

QByteArray DocumentGlyphs::withUnicodeMaps(QByteArray pdf) const
{
    static const QRegularExpression trailer(QStringLiteral(
        "trailer\\s*<<(?<dict>[^>]*(?:>(?!>)[^>]*)*)>>\\s*startxref\\s*(?<xref>\\d+)\\s*%%EOF\\s*$"));
    static const QRegularExpression size(QStringLiteral("/Size\\s+(\\d+)"));
    static const QRegularExpression root(QStringLiteral("/Root\\s+\\d+\\s+\\d+\\s+R"));
    static const QRegularExpression info(QStringLiteral("/Info\\s+\\d+\\s+\\d+\\s+R"));
    static const QRegularExpression id(QStringLiteral("/ID\\s*\\[[^\\]]*\\]"));

    const QString names[2] = {QStringLiteral("NanumGothicPDF"), QStringLiteral("NanumGothicPDF-Bold")};
    QList<QPair<int, QByteArray>> maps;   // object number, new content
    for (int f = 0; f < 2; ++f) {
        const Face& face = faces_[f];
        if (face.order.size() <= 1)
            continue;
        const QByteArray baseFont = "/BaseFont /" + names[f].toLatin1() + '\n';
        for (qsizetype at = pdf.indexOf(baseFont); at >= 0; at = pdf.indexOf(baseFont, at + 1)) {
            const qsizetype end = pdf.indexOf(">>", at);
            const qsizetype reference = pdf.indexOf("/ToUnicode ", at);
            if (end < 0 || reference < 0 || reference > end)
                continue;
            bool ok = false;
            const int object = pdf.mid(reference + 11, 12).split(' ').value(0).toInt(&ok);
            if (!ok)
                continue;
            QByteArray entries;
            int inBlock = 0;
            QByteArray body;
            for (qsizetype number = 1; number < face.order.size(); ++number) {
                const auto c = face.characters.constFind(face.order[number]);
                if (c == face.characters.cend())
                    continue;
                entries += '<' + hex4(quint32(number)) + "> <" + utf16Hex(*c) + ">\n";
                if (++inBlock == 100) {
                    body += QByteArray::number(inBlock) + " beginbfchar\n" + entries + "endbfchar\n";
                    entries.clear();
                    inBlock = 0;
                }
            }
            if (inBlock > 0)
                body += QByteArray::number(inBlock) + " beginbfchar\n" + entries + "endbfchar\n";
            const QByteArray cmap = "/CIDInit /ProcSet findresource begin\n"
                                    "12 dict begin\n"
                                    "begincmap\n"
                                    "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                                    "/CMapName /Adobe-Identity-UCS def\n"
                                    "/CMapType 2 def\n"
                                    "1 begincodespacerange\n"
                                    "<0000> <FFFF>\n"
                                    "endcodespacerange\n"
                                    + body
                                    + "endcmap\n"
                                      "CMapName currentdict /CMap defineresource pop\n"
                                      "end\n"
                                      "end\n";
            maps.append({object, cmap});
        }
    }
    if (maps.isEmpty())
        return pdf;
    const QString tail = QString::fromLatin1(pdf.right(1024));
    const QRegularExpressionMatch last = trailer.match(tail);
    if (!last.hasMatch())
        return pdf;
    const QString dict = last.captured(QStringLiteral("dict"));
    const QRegularExpressionMatch sizeMatch = size.match(dict), rootMatch = root.match(dict);
    if (!sizeMatch.hasMatch() || !rootMatch.hasMatch())
        return pdf;

    std::sort(maps.begin(), maps.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    if (!pdf.endsWith('\n'))
        pdf += '\n';
    QList<qsizetype> offsets;
    for (const auto& [object, cmap] : maps) {
        offsets.append(pdf.size());
        pdf += QByteArray::number(object) + " 0 obj\n<< /Length " + QByteArray::number(cmap.size()) + " >>\nstream\n"
               + cmap + "\nendstream\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    pdf += "xref\n";
    for (qsizetype i = 0; i < maps.size(); ++i) {
        pdf += QByteArray::number(maps[i].first) + " 1\n";
        pdf += QByteArray::number(offsets[i]).rightJustified(10, '0') + " 00000 n \n";
    }
    QByteArray newTrailer = "trailer\n<<\n/Size " + sizeMatch.captured(1).toLatin1() + "\n/Root "
                            + rootMatch.captured(0).mid(5).trimmed().toLatin1() + '\n';
    if (const QRegularExpressionMatch infoMatch = info.match(dict); infoMatch.hasMatch())
        newTrailer += infoMatch.captured(0).toLatin1() + '\n';
    if (const QRegularExpressionMatch idMatch = id.match(dict); idMatch.hasMatch())
        newTrailer += idMatch.captured(0).toLatin1() + '\n';
    newTrailer += "/Prev " + last.captured(QStringLiteral("xref")).toLatin1() + "\n>>\nstartxref\n"
                  + QByteArray::number(xref) + "\n%%EOF\n";
    pdf += newTrailer;
    return pdf;
}

} // namespace veltaro::pdf
