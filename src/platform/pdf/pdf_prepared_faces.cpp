/*
 * Draws PDF text in hollow copies of the two document faces and writes the real glyphs and Unicode
 * maps into the finished PDF afterwards. The hollow faces are built and registered once per
 * process; DocumentGlyphs::draw swaps them in run by run and notes the glyphs and characters used,
 * and withFaces turns those notes into font subsets appended to the file. Both font builders take
 * a TrueType file apart with readTables and reassemble it with writeFont. The noted glyph order
 * has to match the numbering in the PDF's page content, so runs must be noted in the order they
 * are painted.
 */
#include "platform/pdf/pdf_prepared_faces.h"

#include "platform/pdf/pdf_fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QMap>
#include <QPainter>
#include <QRegularExpression>
#include <QResource>
#include <QtEndian>

#include <algorithm>
#include <atomic>
#include <map>

namespace veltaro::pdf {

namespace {

// The two faces registered for drawing, and the document faces whose glyphs go into each PDF.
struct PreparedFaces {
    QString family; // "" when they could not be registered
    // Index 0 is regular and 1 bold, here as in DocumentGlyphs::faces_. withFaces searches the PDF
    // for these names to find each face's objects.
    QString postscriptNames[2];
    QByteArray documentFaces[2];
};

PreparedFaces registerPreparedFaces();
const PreparedFaces& preparedFaces();

// The flag publishes no other data, so relaxed loads and stores are enough. Neither draw nor
// withFaces consults it.
std::atomic<FontEmbedding> embeddingInUse{FontEmbedding::preparedFaces};

// "glyf" -> its table tag.
quint32 tagOf(const char* name)
{
    // "glyf" gives 0x676C7966. The casts to uchar prevent sign extension, and shorter tags need
    // their trailing space, as in "cvt ".
    return quint32(uchar(name[0])) << 24 | quint32(uchar(name[1])) << 16 | quint32(uchar(name[2])) << 8
           | uchar(name[3]);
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

// Adds up big-endian 32-bit words, wrapping modulo 2^32, with the tail padded by zero bytes: 01 02
// 03 04 05 gives 0x01020304 + 0x05000000 = 0x06020304.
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

using FontTables = QMap<quint32, QByteArray>; // by tag: a font's directory is sorted by tag

// The tables of a TrueType file, glyph-editor sources left out; empty when it is none. The
// tables are views into `font` (no copy of its 4 MB of glyphs for each document): they
// must not outlive it.
FontTables readTables(const QByteArray& font)
{
    // The version word admits only TrueType outlines: a font starting with "OTTO" or a collection
    // starting with "ttcf" is turned away here.
    if (font.size() < 12 || qFromBigEndian<quint32>(font.constData()) != 0x00010000)
        return {};
    const int count = qFromBigEndian<quint16>(font.constData() + 4);
    // The directory takes 16 bytes per table, so ten tables need 172 bytes with the header. After
    // this check the loop can read each record without a further one.
    if (font.size() < 12 + 16 * qsizetype(count))
        return {};
    FontTables tables;
    for (int i = 0; i < count; ++i) {
        const char* record = font.constData() + 12 + 16 * i;
        const quint32 tag = qFromBigEndian<quint32>(record);
        // Held in 64 bits so that the sum of two large 32-bit values cannot wrap and slip past the
        // bounds check.
        const qint64 offset = qFromBigEndian<quint32>(record + 8), length = qFromBigEndian<quint32>(record + 12);
        if (offset + length > font.size())
            return {};
        // Only the first three letters are compared, which leaves out each table whose tag starts
        // with "TSI".
        if ((tag >> 8) != (tagOf("TSI0") >> 8))
            tables.insert(tag, QByteArray::fromRawData(font.constData() + offset, length));
    }
    return tables;
}

// Needs a head table of at least 12 bytes; both callers check for 54. The map is taken by value
// and data() detaches, so zeroing the field writes to a copy and not to the font that readTables
// only views.
QByteArray writeFont(FontTables tables)
{
    if (!tables.contains(tagOf("head")))
        return {};
    qToBigEndian<quint32>(0, tables[tagOf("head")].data() + 8); // checkSumAdjustment, set below
    const quint16 n = quint16(tables.size());
    quint16 power = 1, log2 = 0;
    // Finds the largest power of two not above n for the header's search fields: ten tables give
    // power 8 and log2 3, so the fields are 128, 3 and 32.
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
    for (auto it = tables.cbegin(); it != tables.cend(); ++it) {
        put32(out, it.key());
        put32(out, checksum(it.value()));
        put32(out, offset);
        put32(out, quint32(it.value().size()));
        if (it.key() == tagOf("head"))
            headAt = offset;
        // Offsets advance by the padded size while the directory keeps the true length: a table of
        // 54 bytes takes up 56. The padding in the next loop must agree with this.
        offset += quint32((it.value().size() + 3) & ~qsizetype(3));
    }
    // Walks the map in the same sorted order as the directory loop, which is what makes the
    // offsets written there correct.
    for (const QByteArray& data : tables) {
        out += data;
        out.append((4 - data.size() % 4) % 4, '\0');
    }
    // The sum is taken over the whole file while the adjustment field is still zero; storing the
    // difference makes the file's total come to 0xB1B0AFBA, as the format asks.
    qToBigEndian<quint32>(0xB1B0AFBA - checksum(out), out.data() + headAt + 8);
    return out;
}

// A character map without subtables: no character has a glyph, and a lookup ends at once.
QByteArray emptyCharacterMap()
{
    QByteArray table;
    put16(table, 0); // version
    put16(table, 0); // no subtables
    return table;
}

// Layout is a 6-byte header, 12-byte records, then the strings, so four entries put the strings at
// byte 54. The ids are 1 family, 2 style, 4 full name and 6 PostScript name; std::map keeps them
// ascending, as the records must be.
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
        // Windows platform, Unicode encoding, US English; this goes with the big-endian UTF-16
        // text built above.
        put16(records, 3), put16(records, 1), put16(records, 0x409), put16(records, id);
        // The offset counts from the start of the strings and is taken before this one is
        // appended. With a two-letter family, its 4 bytes lie at 0, "Regular" at 4 and the full
        // name at 18.
        put16(records, quint16(utf16.size())), put16(records, quint16(strings.size()));
        strings += utf16;
    }
    QByteArray table;
    put16(table, 0);
    put16(table, quint16(entries.size()));
    put16(table, quint16(6 + records.size()));
    return table + records + strings;
}

// An uncompressed resource is viewed in place without a copy, so the result depends on the
// resource staying registered; a compressed one is unpacked into memory of its own.
QByteArray resourceBytes(const QString& path)
{
    const QResource resource(path);
    if (!resource.isValid())
        return {};
    if (resource.compressionAlgorithm() == QResource::NoCompression)
        return QByteArray::fromRawData(reinterpret_cast<const char*>(resource.data()), resource.size());
    return resource.uncompressedData();
}

PreparedFaces registerPreparedFaces()
{
    documentFontFamily(); // the document faces' resource is initialised with them
    // A family name of its own keeps the hollow faces from being picked when text is shaped in the
    // document family.
    const QString family = documentFontFamilyName() + QStringLiteral(" PDF");
    PreparedFaces faces{{}, {QStringLiteral("NanumGothicPDF"), QStringLiteral("NanumGothicPDF-Bold")}, {}};
    const char* resources[2] = {":/fonts/NanumGothic.ttf", ":/fonts/NanumGothicBold.ttf"};
    const QString styles[2] = {QStringLiteral("Regular"), QStringLiteral("Bold")};
    for (int f = 0; f < 2; ++f) {
        faces.documentFaces[f] = resourceBytes(QString::fromLatin1(resources[f]));
        const QByteArray prepared = preparedFace(faces.documentFaces[f], {family, styles[f], faces.postscriptNames[f]});
        // One failing face gives up both: the empty family returned here makes preparedRawFont
        // yield invalid fonts, and draw then leaves runs in their own font.
        if (prepared.isEmpty() || QFontDatabase::addApplicationFontFromData(prepared) < 0)
            return {};
    }
    faces.family = family;
    return faces;
}

const PreparedFaces& preparedFaces()
{
    // The language runs this initialiser once and makes concurrent first callers wait. A failed
    // registration is kept as well and not tried again.
    static const PreparedFaces faces = registerPreparedFaces();
    return faces;
}

QRawFont preparedRawFont(bool bold, qreal pixelSize)
{
    const QString family = preparedFamily();
    if (family.isEmpty())
        return {};
    QFont font(family);
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    font.setHintingPreference(QFont::PreferNoHinting);
    // Without NoFontMerging Qt could bring in other fonts for missing characters, and with an
    // empty character map all of them are missing.
    font.setStyleStrategy(QFont::StyleStrategy(QFont::PreferOutline | QFont::NoFontMerging));
    QRawFont raw = QRawFont::fromFont(font);
    // Qt may answer a request with a substitute font, so family and weight are checked. Anything
    // above Medium counts as bold, the same boundary draw uses.
    if (!raw.isValid() || raw.familyName() != family || (raw.weight() > QFont::Medium) != bold)
        return {};
    raw.setPixelSize(pixelSize);
    return raw;
}

// Pads but never shortens: 0x41 becomes "0041".
QByteArray hex4(quint32 v) { return QByteArray::number(v, 16).toUpper().rightJustified(4, '0'); }

// A character beyond U+FFFF becomes a surrogate pair: U+AC00 gives "AC00", U+1F600 gives
// "D83DDE00".
QByteArray utf16Hex(char32_t c)
{
    const QString text = QString::fromUcs4(&c, 1);
    QByteArray out;
    for (const QChar unit : text)
        out += hex4(unit.unicode());
    return out;
}

} // namespace

FontEmbedding fontEmbedding() { return embeddingInUse.load(std::memory_order_relaxed); }

void setFontEmbedding(FontEmbedding embedding) { embeddingInUse.store(embedding, std::memory_order_relaxed); }

// Tables not replaced or removed here, such as hmtx with the advance widths, pass through
// unchanged. Glyph numbers and widths therefore stay those of the source, which lets draw swap the
// font under an already shaped run.
QByteArray preparedFace(const QByteArray& font, const FaceNames& names)
{
    FontTables tables = readTables(font);
    const QByteArray head = tables.value(tagOf("head")), maxp = tables.value(tagOf("maxp"));
    // 54 bytes is a complete head table, which covers the offset format at byte 50; 6 bytes of
    // maxp reach to the end of the glyph count.
    if (head.size() < 54 || maxp.size() < 6 || !tables.contains(tagOf("hmtx")) || !tables.contains(tagOf("glyf")))
        return {};
    const quint16 glyphs = qFromBigEndian<quint16>(maxp.constData() + 4);
    for (const char* hinting : {"fpgm", "prep", "cvt "})
        tables.remove(tagOf(hinting));
    tables.insert(tagOf("cmap"), emptyCharacterMap());
    tables.insert(tagOf("name"), nameTable(names));
    tables.insert(tagOf("glyf"), QByteArray(4, '\0'));
    // There is one entry more than there are glyphs, since a glyph ends where the next begins:
    // three glyphs take 8 bytes. Each starts and ends at 0, so none refers to the four bytes of
    // glyf.
    tables.insert(tagOf("loca"), QByteArray(2 * (qsizetype(glyphs) + 1), '\0')); // every glyph empty
    QByteArray& newHead = tables[tagOf("head")];
    // Has to agree with the two-byte loca entries above, whatever format the source used.
    qToBigEndian<qint16>(0, newHead.data() + 50); // short offsets
    return writeFont(tables);
}

QByteArray documentSubset(const QByteArray& font, const QList<quint32>& glyphs)
{
    const FontTables tables = readTables(font);
    const QByteArray head = tables.value(tagOf("head")), hhea = tables.value(tagOf("hhea")),
                     maxp = tables.value(tagOf("maxp")), hmtx = tables.value(tagOf("hmtx")),
                     loca = tables.value(tagOf("loca")), glyf = tables.value(tagOf("glyf"));
    if (head.size() < 54 || hhea.size() < 36 || maxp.size() < 6 || glyphs.isEmpty())
        return {};
    const bool longOffsets = qFromBigEndian<qint16>(head.constData() + 50) != 0;
    const quint32 count = qFromBigEndian<quint16>(maxp.constData() + 4);
    // The number of full hmtx records, each an advance and a bearing. Glyphs after them share the
    // last advance and store only a bearing.
    const quint32 metrics = qFromBigEndian<quint16>(hhea.constData() + 34);
    // These bounds cover the unchecked hmtx and loca reads below for each glyph under count. Five
    // glyphs with three full records need 12 + 4 = 16 bytes of hmtx.
    if (metrics == 0 || metrics > count || hmtx.size() < 4 * qsizetype(metrics) + 2 * qsizetype(count - metrics)
        || loca.size() < (longOffsets ? 4 : 2) * (qsizetype(count) + 1))
        return {};
    // Short entries hold half the offset, so a stored 50 means byte 100. Also called with g + 1,
    // which the extra loca entry allows.
    const auto offsetOf = [&](quint32 g) -> qsizetype {
        return longOffsets ? qsizetype(qFromBigEndian<quint32>(loca.constData() + 4 * g))
                           : 2 * qsizetype(qFromBigEndian<quint16>(loca.constData() + 2 * g));
    };

    QList<quint32> order = glyphs; // the document's glyphs keep their numbers; components follow
    QHash<quint32, quint32> numbers;
    for (qsizetype i = 0; i < order.size(); ++i)
        numbers.insert(order[i], quint32(i));
    QByteArray newGlyf, newLoca, newHmtx;
    // The list grows while it is walked: parts of composites are appended and reached later by
    // this same loop, so composites within composites are resolved too. An index is used because
    // appending may move the elements.
    for (qsizetype i = 0; i < order.size(); ++i) {
        // A number the font does not have is written as glyph 0 rather than skipped; skipping
        // would shift the numbers of the glyphs after it.
        const quint32 g = order[i] < count ? order[i] : 0;
        const qsizetype from = offsetOf(g), to = offsetOf(g + 1);
        // Equal offsets mean a glyph without an outline, such as a space. A range outside the
        // table is treated the same way.
        QByteArray data = (from < to && to <= glyf.size()) ? glyf.mid(from, to - from) : QByteArray();
        // Positive is a simple glyph and negative a composite. Data too short for the 10-byte
        // glyph header counts as 0 and gets neither treatment.
        const qint16 contours = data.size() >= 10 ? qFromBigEndian<qint16>(data.constData()) : 0;
        if (contours < 0) {
            // A composite names its parts by glyph: they come along, under their new numbers.
            qsizetype at = 10;
            while (at + 4 <= data.size()) {
                const qsizetype flagsAt = at;
                const quint16 flags = qFromBigEndian<quint16>(data.constData() + at);
                const quint16 part = qFromBigEndian<quint16>(data.constData() + at + 2);
                // The new number is the list's size before the append: with 40 glyphs listed, the
                // next part becomes 40. A part already listed keeps its number and is not embedded
                // twice.
                if (!numbers.contains(part)) {
                    numbers.insert(part, quint32(order.size()));
                    order.append(part);
                }
                qToBigEndian<quint16>(quint16(numbers.value(part)), data.data() + at + 2);
                // Steps over the part's arguments (words or bytes) and then its optional scale:
                // one value, two, or a 2 by 2 matrix. Flags 0x0021 mean word arguments and no
                // scale, so the next part starts 8 bytes on.
                at += 4 + ((flags & 0x0001) ? 4 : 2);
                at += (flags & 0x0008) ? 2 : (flags & 0x0040) ? 4 : (flags & 0x0080) ? 8 : 0;
                if (!(flags & 0x0020)) {
                    // The flag must be cleared along with the cut, or a reader would look for
                    // instructions after the last part.
                    if (flags & 0x0100) { // its instructions go, as a simple glyph's do
                        qToBigEndian<quint16>(flags & ~0x0100, data.data() + flagsAt);
                        data.truncate(std::min(at, data.size()));
                    }
                    break;
                }
            }
        } else if (contours > 0 && data.size() >= 12 + 2 * qsizetype(contours)) {
            // Drawn unhinted, as Qt's own subsets are: the hinting programs stay behind.
            const qsizetype lengthAt = 10 + 2 * qsizetype(contours);
            // The length word follows the contour end points: with two contours it is at byte 14.
            // It stays in place as 0 once the instructions are removed, because the format expects
            // it.
            const qsizetype instructions = qFromBigEndian<quint16>(data.constData() + lengthAt);
            if (lengthAt + 2 + instructions <= data.size()) {
                data.remove(lengthAt + 2, instructions);
                qToBigEndian<quint16>(0, data.data() + lengthAt);
            }
        }
        // The start is noted before the glyph is added. Padding keeps each start on a multiple of
        // four, so a glyph of 30 bytes takes up 32.
        put32(newLoca, quint32(newGlyf.size()));
        newGlyf += data;
        newGlyf.append((4 - newGlyf.size() % 4) % 4, '\0');
        // With three full records, glyph 4 takes its advance from record 2 and its bearing from
        // byte 12 + 2 * 1 = 14.
        const quint32 m = std::min(g, metrics - 1);
        put16(newHmtx, qFromBigEndian<quint16>(hmtx.constData() + 4 * m));
        put16(newHmtx, g < metrics ? qFromBigEndian<quint16>(hmtx.constData() + 4 * g + 2)
                                   : qFromBigEndian<quint16>(hmtx.constData() + 4 * metrics + 2 * (g - metrics)));
        // The glyph count is a 16-bit field in maxp and hhea. Testing on each pass also catches
        // growth through composite parts.
        if (order.size() > 0xffff)
            return {};
    }
    // The closing entry, which gives the last glyph its end.
    put32(newLoca, quint32(newGlyf.size()));

    FontTables subset;
    // No character map, names or hinting tables go in: the PDF refers to glyphs by number and
    // withFaces writes the Unicode map separately.
    for (const char* kept : {"OS/2"})
        if (tables.contains(tagOf(kept)))
            subset.insert(tagOf(kept), tables.value(tagOf(kept)));
    QByteArray newHead = head, newHhea = hhea, newMaxp = maxp;
    // newLoca was written with 32-bit offsets, whatever the source font used.
    qToBigEndian<qint16>(1, newHead.data() + 50);
    // newHmtx holds a full record for each glyph, so the metrics count equals the glyph count.
    qToBigEndian<quint16>(quint16(order.size()), newHhea.data() + 34);
    qToBigEndian<quint16>(quint16(order.size()), newMaxp.data() + 4);
    subset.insert(tagOf("head"), newHead);
    subset.insert(tagOf("hhea"), newHhea);
    subset.insert(tagOf("maxp"), newMaxp);
    subset.insert(tagOf("hmtx"), newHmtx);
    subset.insert(tagOf("loca"), newLoca);
    subset.insert(tagOf("glyf"), newGlyf);
    return writeFont(subset);
}

QString preparedFamily() { return preparedFaces().family; }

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
    // Thousandths of a pixel as an integer, so sizes that differ only by rounding noise share a
    // font: 13.33333 becomes 13333.
    const qint64 sizeKey = qRound64(shapedIn.pixelSize() * 1000);
    // An invalid font is stored too, so a size that failed once is not looked up again for each
    // run.
    auto prepared = face.sizes.find(sizeKey);
    if (prepared == face.sizes.end())
        prepared = face.sizes.insert(sizeKey, preparedRawFont(bold, shapedIn.pixelSize()));
    // Nothing has been noted up to here, so a run drawn in its own font leaves the subset
    // numbering untouched.
    if (!prepared->isValid()) {
        painter.drawGlyphRun(at, run);
        return;
    }
    const QList<quint32> glyphs = run.glyphIndexes();
    for (const quint32 glyph : glyphs) {
        // At least doubles, so that rising glyph numbers do not resize each time: from size 1,
        // glyph 500 makes it 501 and glyph 501 then makes it 1002. New bits are clear.
        if (glyph >= face.used.size())
            face.used.resize(std::max<qsizetype>(glyph + 1, 2 * face.used.size()));
        // The position in the order is the glyph's number in the subset. Glyph 0 is there from the
        // start, so the first other glyph becomes 1.
        if (!face.used.testBit(glyph)) {
            face.used.setBit(glyph);
            face.order.append(glyph);
        }
    }
    // The characters: the face's own map, code point by code point (as the writer would have).
    const QList<uint> characters = text.toUcs4();
    // This looks characters up without shaping, so a glyph that only shaping produces, such as a
    // ligature, gets no character from here.
    const QList<quint32> mapped = shapedIn.glyphIndexesForString(text);
    // Characters and glyphs can be paired by position only when the counts agree; otherwise the
    // run is still drawn but adds no characters.
    if (mapped.size() == characters.size()) {
        for (qsizetype i = 0; i < mapped.size(); ++i) {
            const quint32 glyph = mapped[i];
            if (glyph == 0)
                continue;
            if (glyph >= face.characters.size())
                face.characters.resize(std::max<qsizetype>(glyph + 1, 2 * face.characters.size()));
            // The first character wins when several share a glyph, since the map written later
            // holds one character per glyph.
            if (face.characters[glyph] == 0)
                face.characters[glyph] = char32_t(characters[i]);
        }
    }
    QGlyphRun drawn = run;
    drawn.setRawFont(*prepared);
    painter.drawGlyphRun(at, drawn);
}

std::optional<QByteArray> DocumentGlyphs::withFaces(QByteArray pdf) const
{
    // Anchored to the end of the file so that it finds the last trailer. The dictionary may
    // contain a single ">", as the hex strings in /ID do, but ends at ">>".
    static const QRegularExpression trailer(
        QStringLiteral("trailer\\s*<<(?<dict>[^>]*(?:>(?!>)[^>]*)*)>>\\s*startxref\\s*(?<xref>\\d+)\\s*%%EOF\\s*$"));
    static const QRegularExpression size(QStringLiteral("/Size\\s+(\\d+)"));
    static const QRegularExpression root(QStringLiteral("/Root\\s+\\d+\\s+\\d+\\s+R"));
    static const QRegularExpression info(QStringLiteral("/Info\\s+\\d+\\s+\\d+\\s+R"));
    static const QRegularExpression id(QStringLiteral("/ID\\s*\\[[^\\]]*\\]"));

    // The object a dictionary opened by `key` names after `field` ("/ToUnicode 15 0 R"), or 0.
    const auto referenceAfter = [&pdf](const QByteArray& key, const QByteArray& field) {
        const qsizetype at = pdf.indexOf(key);
        if (at < 0 || pdf.indexOf(key, at + 1) >= 0)
            return 0; // none, or more than one: not the writer's layout
        // The field must come before the first ">>" after the key, or it could belong to a later
        // object.
        const qsizetype end = pdf.indexOf(">>", at), reference = pdf.indexOf(field, at);
        if (end < 0 || reference < 0 || reference > end)
            return 0;
        // From "15 0 R" this takes 15; text that is not a number becomes 0, which callers treat as
        // not found.
        return pdf.mid(reference + field.size(), 12).split(' ').value(0).toInt();
    };

    const PreparedFaces& prepared = preparedFaces();
    QList<QPair<int, QByteArray>> objects; // number, the whole new object after "N 0 obj\n"
    for (int f = 0; f < 2; ++f) {
        const Face& face = faces_[f];
        // Only the initial glyph 0 is listed, so the document drew nothing in this face.
        if (face.order.size() <= 1)
            continue;
        const QByteArray name = prepared.postscriptNames[f].toLatin1();
        // The text after the name is part of both keys because the regular name is also the
        // beginning of the bold one; without it a search for regular would match bold too. The
        // second key starts at the "+" that ends a subset prefix.
        const int toUnicode = referenceAfter("/BaseFont /" + name + "\n/Encoding", "/ToUnicode ");
        const int fontFile = referenceAfter("+" + name + "\n", "/FontFile2 ");
        if (toUnicode <= 0 || fontFile <= 0)
            return std::nullopt;

        QByteArray entries, body;
        int inBlock = 0;
        // Starts after glyph 0, which stands for no character. value() gives 0 beyond the end of
        // the list, so glyphs without a noted character are left out.
        for (qsizetype number = 1; number < face.order.size(); ++number) {
            const char32_t c = face.characters.value(face.order[number]);
            if (c == 0)
                continue;
            entries += '<' + hex4(quint32(number)) + "> <" + utf16Hex(c) + ">\n";
            // A bfchar block may hold at most 100 entries: 250 characters make blocks of 100, 100
            // and 50.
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
        objects.append({toUnicode, "<< /Length " + QByteArray::number(cmap.size()) + " >>\nstream\n" + cmap
                                       + "\nendstream\nendobj\n"});

        const QByteArray subset = documentSubset(prepared.documentFaces[f], face.order);
        if (subset.isEmpty())
            return std::nullopt;
        const QByteArray packed = qCompress(subset).mid(4); // the zlib stream, without Qt's length
        // /Length1 is the size of the unpacked font, /Length that of the compressed stream.
        objects.append({fontFile, "<<\n/Length1 " + QByteArray::number(subset.size()) + "\n/Length "
                                      + QByteArray::number(packed.size()) + "\n/Filter /FlateDecode\n>>\nstream\n"
                                      + packed + "\nendstream\nendobj\n"});
    }
    if (objects.isEmpty())
        return pdf;
    // Latin-1 maps each byte to one character, so binary data near the end cannot upset the match.
    const QRegularExpressionMatch last = trailer.match(QString::fromLatin1(pdf.right(1024)));
    if (!last.hasMatch())
        return std::nullopt;
    const QString dict = last.captured(QStringLiteral("dict"));
    const QRegularExpressionMatch sizeMatch = size.match(dict), rootMatch = root.match(dict);
    if (!sizeMatch.hasMatch() || !rootMatch.hasMatch())
        return std::nullopt;

    // The cross-reference sections below are to run in ascending object number, and offsets is
    // filled in this same order.
    std::sort(objects.begin(), objects.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    if (!pdf.endsWith('\n'))
        pdf += '\n';
    QList<qsizetype> offsets;
    for (const auto& [number, object] : objects) {
        // Offsets count from the start of the whole file. The objects reuse existing numbers, so
        // these versions replace the earlier ones and the old /Size remains right.
        offsets.append(pdf.size());
        pdf += QByteArray::number(number) + " 0 obj\n" + object;
    }
    const qsizetype xref = pdf.size();
    pdf += "xref\n";
    for (qsizetype i = 0; i < objects.size(); ++i) {
        pdf += QByteArray::number(objects[i].first) + " 1\n";
        // An entry must be exactly 20 bytes: ten digits, a space, five digits, a space, "n", and a
        // two-byte line end, here a space and a newline.
        pdf += QByteArray::number(offsets[i]).rightJustified(10, '0') + " 00000 n \n";
    }
    pdf += "trailer\n<<\n/Size " + sizeMatch.captured(1).toLatin1() + '\n' + rootMatch.captured(0).toLatin1() + '\n';
    // Readers go by the newest trailer, so /Info and /ID are carried over when the old one has
    // them.
    if (const QRegularExpressionMatch infoMatch = info.match(dict); infoMatch.hasMatch())
        pdf += infoMatch.captured(0).toLatin1() + '\n';
    if (const QRegularExpressionMatch idMatch = id.match(dict); idMatch.hasMatch())
        pdf += idMatch.captured(0).toLatin1() + '\n';
    // /Prev leads to the earlier cross-reference table, through which the objects not replaced
    // here are still found.
    pdf += "/Prev " + last.captured(QStringLiteral("xref")).toLatin1() + "\n>>\nstartxref\n" + QByteArray::number(xref)
           + "\n%%EOF\n";
    return pdf;
}

} // namespace veltaro::pdf
