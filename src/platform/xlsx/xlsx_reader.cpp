/*
 * Reads an xlsx workbook from bytes in memory: the zip is indexed by lower-cased entry name, parts
 * are inflated when asked for, and cells become text. XlsxWorkbook::open follows the relationships
 * from the package to the workbook, its worksheets and the shared strings, and keeps the archive
 * open in State. Each call of rows then inflates and parses one sheet against those strings.
 * Limits on entries, part size, rows and characters bound what one file can cost, and failures
 * leave through fail as XlsxError.
 */
#include "platform/xlsx/xlsx_reader.h"

#include "platform/lazy_library.h"

#include <QDebug>
#include <QDir>
#include <QHash>
#include <QLocale>
#include <QXmlStreamReader>

#include <minizip/unzip.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace veltaro {

namespace {

[[noreturn]] void fail(const QString& reason) { throw XlsxError(reason.toStdString()); }

// --- the zip container, read from memory ------------------------------------------------

// minizip is opened on the first workbook read, not at start-up.
struct MinizipApi {
    // The types come from minizip's own header through decltype, so a pointer cannot drift from
    // the function it is resolved to.
    decltype(&unzOpen2_64) open;
    decltype(&unzClose) close;
    decltype(&unzGoToFirstFile) goToFirstFile;
    decltype(&unzGoToNextFile) goToNextFile;
    decltype(&unzGetFilePos64) getFilePos;
    decltype(&unzGoToFilePos64) goToFilePos;
    decltype(&unzGetCurrentFileInfo64) getCurrentFileInfo;
    decltype(&unzOpenCurrentFile) openCurrentFile;
    decltype(&unzReadCurrentFile) readCurrentFile;
    decltype(&unzCloseCurrentFile) closeCurrentFile;
};

MinizipApi loadMinizip()
{
    LazyLibrary library(QStringLiteral("minizip"), 1);
    MinizipApi api{};
    library.resolve("unzOpen2_64", api.open)
        .resolve("unzClose", api.close)
        .resolve("unzGoToFirstFile", api.goToFirstFile)
        .resolve("unzGoToNextFile", api.goToNextFile)
        .resolve("unzGetFilePos64", api.getFilePos)
        .resolve("unzGoToFilePos64", api.goToFilePos)
        .resolve("unzGetCurrentFileInfo64", api.getCurrentFileInfo)
        .resolve("unzOpenCurrentFile", api.openCurrentFile)
        .resolve("unzReadCurrentFile", api.readCurrentFile)
        .resolve("unzCloseCurrentFile", api.closeCurrentFile);
    if (!library.ok()) {
        qWarning().noquote() << "minizip:" << library.errorString();
        fail(QStringLiteral("압축을 풀 라이브러리(minizip)를 찾을 수 없습니다"));
    }
    return api;
}

// Loaded once, from any thread; a failed load is tried again next time.
const MinizipApi& minizip()
{
    static const MinizipApi api = loadMinizip();
    return api;
}

// What minizip's stream pointer really points to. The position stays between 0 and the size of the
// bytes, end included.
struct MemoryFile {
    const QByteArray* bytes = nullptr;
    ZPOS64_T position = 0;
};

// There is only one stream, so the file name is ignored and the MemoryFile given as `opaque` comes
// back as the stream the other callbacks receive. Modes other than plain reading are refused.
voidpf ZCALLBACK memOpen(voidpf opaque, const void*, int mode)
{
    if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ)
        return nullptr;
    return opaque;
}

uLong ZCALLBACK memRead(voidpf, voidpf stream, void* buffer, uLong size)
{
    auto* file = static_cast<MemoryFile*>(stream);
    const auto total = static_cast<ZPOS64_T>(file->bytes->size());
    if (file->position >= total)
        return 0;
    // A read across the end is cut short: with 100 bytes, position 90 and size 64, it copies 10
    // bytes, and the next read answers 0.
    const ZPOS64_T count = std::min<ZPOS64_T>(size, total - file->position);
    std::memcpy(buffer, file->bytes->constData() + file->position, count);
    file->position += count;
    return static_cast<uLong>(count);
}

uLong ZCALLBACK memWrite(voidpf, voidpf, const void*, uLong) { return 0; }
ZPOS64_T ZCALLBACK memTell(voidpf, voidpf stream) { return static_cast<MemoryFile*>(stream)->position; }

long ZCALLBACK memSeek(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    auto* file = static_cast<MemoryFile*>(stream);
    const auto total = static_cast<ZPOS64_T>(file->bytes->size());
    ZPOS64_T base = 0;
    switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET: base = 0; break;
    case ZLIB_FILEFUNC_SEEK_CUR: base = file->position; break;
    case ZLIB_FILEFUNC_SEEK_END: base = total; break;
    default: return -1;
    }
    // Written with a subtraction because base + offset could wrap around; the first test keeps
    // total - offset from wrapping too. With total 100 and base 60, offset 40 lands on the end and
    // is allowed, 50 is refused.
    if (offset > total || base > total - offset)
        return -1;
    file->position = base + offset;
    return 0;
}

// Nothing to free: the MemoryFile is a member of the ZipArchive that opened it.
int ZCALLBACK memClose(voidpf, voidpf) { return 0; }
int ZCALLBACK memError(voidpf, voidpf) { return 0; }

// Owns the minizip handle and the bytes it reads. The handle points at file_ and file_ at bytes_,
// so the object must stay where it was built: it cannot be copied, and State holds it by pointer.
// The handle has one current entry, so reads must not overlap.
class ZipArchive {
public:
    explicit ZipArchive(const QByteArray& bytes) : unz_(minizip()), bytes_(bytes)
    {
        // Points at the member, not the parameter, which may be gone when a later read needs the
        // bytes.
        file_.bytes = &bytes_;
        zlib_filefunc64_def io{memOpen, memRead, memWrite, memTell, memSeek, memClose, memError, &file_};
        zip_ = unz_.open("memory", &io);
        if (!zip_)
            fail(QStringLiteral("xlsx(zip) 형식이 아닙니다"));
        try {
            indexEntries();
        } catch (...) {
            // No destructor runs for a constructor that throws.
            unz_.close(zip_);
            throw;
        }
    }
    ~ZipArchive() { unz_.close(zip_); }
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    bool contains(const QString& name) const { return entries_.contains(name.toLower()); }

    // The inflated part; nothing when the zip has no such part.
    std::optional<QByteArray> read(const QString& name)
    {
        // Names are compared without case: a relationship to "xl/SharedStrings.xml" finds the
        // entry "xl/sharedStrings.xml".
        const auto found = entries_.constFind(name.toLower());
        if (found == entries_.cend())
            return std::nullopt;
        unz64_file_pos position = *found;
        if (unz_.goToFilePos(zip_, &position) != UNZ_OK)
            fail(QStringLiteral("압축이 손상되었습니다 (%1)").arg(name));
        unz_file_info64 info{};
        if (unz_.getCurrentFileInfo(zip_, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
            fail(QStringLiteral("압축이 손상되었습니다 (%1)").arg(name));
        // Bit 0 of a zip entry's flags marks it as encrypted.
        if (info.flag & 1U)
            fail(QStringLiteral("암호가 걸린 파일은 읽을 수 없습니다"));
        // Must precede the reserve below, which takes its size from the header: an entry claiming
        // gigabytes is refused before memory is set aside for it.
        if (info.uncompressed_size > static_cast<ZPOS64_T>(XlsxWorkbook::maxPartBytes))
            fail(tooLarge(name));
        if (unz_.openCurrentFile(zip_) != UNZ_OK)
            fail(QStringLiteral("압축을 풀 수 없습니다 (%1)").arg(name));
        QByteArray out;
        out.reserve(static_cast<qsizetype>(info.uncompressed_size));
        char buffer[64 * 1024];
        for (;;) {
            // A positive count is data, 0 the end of the entry and a negative count an error.
            const int count = unz_.readCurrentFile(zip_, buffer, sizeof buffer);
            if (count < 0) {
                unz_.closeCurrentFile(zip_);
                fail(QStringLiteral("압축이 손상되었습니다 (%1)").arg(name));
            }
            if (count == 0)
                break;
            // The size in the header may lie: count what actually comes out.
            if (out.size() + count > XlsxWorkbook::maxPartBytes) {
                unz_.closeCurrentFile(zip_);
                fail(tooLarge(name));
            }
            out.append(buffer, count);
        }
        // minizip compares the checksum when a fully read entry is closed, so damaged data that
        // still inflates is caught only here.
        if (unz_.closeCurrentFile(zip_) != UNZ_OK)
            fail(QStringLiteral("압축이 손상되었습니다 (%1)").arg(name));
        return out;
    }

private:
    static constexpr int maxEntries = 10000;

    static QString tooLarge(const QString& name)
    {
        return QStringLiteral("압축을 푼 크기가 20MB를 넘습니다 (%1)").arg(name);
    }

    // Walks the zip's directory once and notes each entry's position, so that read can jump
    // straight to it. Of two entries whose names differ only in case, the later one wins.
    void indexEntries()
    {
        int status = unz_.goToFirstFile(zip_);
        while (status == UNZ_OK) {
            if (entries_.size() >= maxEntries)
                fail(QStringLiteral("압축 안의 파일이 너무 많습니다"));
            char name[1024];
            unz_file_info64 info{};
            if (unz_.getCurrentFileInfo(zip_, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK)
                fail(QStringLiteral("압축이 손상되었습니다"));
            unz64_file_pos position{};
            unz_.getFilePos(zip_, &position);
            // A name that fills the buffer has no terminating zero, hence strnlen; a longer one is
            // indexed by its first 1024 bytes.
            const QString key = QString::fromUtf8(name, static_cast<qsizetype>(strnlen(name, sizeof name))).toLower();
            entries_.insert(key, position);
            status = unz_.goToNextFile(zip_);
        }
        // The loop should stop only at the end of the list; another status means the directory
        // could not be followed.
        if (status != UNZ_END_OF_LIST_OF_FILE)
            fail(QStringLiteral("압축이 손상되었습니다"));
    }

    const MinizipApi& unz_;
    QByteArray bytes_;
    MemoryFile file_;
    unzFile zip_ = nullptr;
    QHash<QString, unz64_file_pos> entries_;
};

// --- XML -------------------------------------------------------------------------------

// Reads a part's XML; workbooks never carry a DTD, so one is refused before any entity
// it declares could be expanded.
class PartXml {
public:
    // The part name is used only in error messages.
    PartXml(const QByteArray& xml, QString part) : reader_(xml), part_(std::move(part)) {}

    // The next start element's local name, or nothing at the end of the part.
    std::optional<QStringView> nextStart()
    {
        // Goes through the elements at every depth, in document order. The name answered is a view
        // into the reader and holds only until the reader moves on, so compare it before the next
        // read.
        while (!reader_.atEnd()) {
            const QXmlStreamReader::TokenType token = reader_.readNext();
            // A DTD can stand only before the root element, so nextChild, used inside elements,
            // need not look for one.
            if (token == QXmlStreamReader::DTD)
                fail(QStringLiteral("XML에 DTD가 있습니다 (%1)").arg(part_));
            if (token == QXmlStreamReader::StartElement)
                return reader_.name();
        }
        checkError();
        return std::nullopt;
    }

    // Moves on within the current element; answers the next child start element's name,
    // or nothing once the element ends.
    std::optional<QStringView> nextChild()
    {
        // The caller must use up each child before asking again, with text, skip or a nextChild
        // loop run to its end. Otherwise the child's end element would be taken for the parent's,
        // and the parent's remaining children would be lost.
        while (!reader_.atEnd()) {
            const QXmlStreamReader::TokenType token = reader_.readNext();
            if (token == QXmlStreamReader::StartElement)
                return reader_.name();
            if (token == QXmlStreamReader::EndElement)
                return std::nullopt;
        }
        checkError();
        // The part ended inside an open element.
        fail(QStringLiteral("XML 형식이 잘못되었습니다 (%1)").arg(part_));
    }

    QString text()
    {
        // Leaves the reader on the element's end, as nextChild needs. Elements nested in the text
        // are passed over instead of raising an error.
        const QString value = reader_.readElementText(QXmlStreamReader::SkipChildElements);
        checkError();
        return value;
    }
    void skip()
    {
        reader_.skipCurrentElement();
        checkError();
    }
    // Matches the name as written, prefix included; a missing attribute reads as "", like an empty
    // one.
    QString attribute(QLatin1StringView name) const { return reader_.attributes().value(name).toString(); }
    // An attribute by local name whatever its prefix (r:id).
    QString attributeLocal(QLatin1StringView name) const
    {
        for (const QXmlStreamAttribute& a : reader_.attributes()) {
            if (a.name() == name)
                return a.value().toString();
        }
        return {};
    }

private:
    void checkError() const
    {
        if (reader_.hasError())
            fail(QStringLiteral("XML 형식이 잘못되었습니다 (%1, %2행)").arg(part_).arg(reader_.lineNumber()));
    }

    QXmlStreamReader reader_;
    QString part_;
};

// The text of a string item (<si> or <is>): its <t>, or its runs' <t>, without phonetic runs.
QString stringItem(PartXml& xml)
{
    // Called with the reader on the item's start element, and returns once its end is read. Runs
    // "Ab" and "c" give "Abc"; a phonetic run is skipped whole, so the <t> inside it never mixes
    // with the text.
    QString text;
    while (const auto child = xml.nextChild()) {
        if (*child == u"t") {
            text += xml.text();
        } else if (*child == u"r") {
            while (const auto run = xml.nextChild()) {
                if (*run == u"t")
                    text += xml.text();
                else
                    xml.skip();
            }
        } else {
            xml.skip();
        }
    }
    return text;
}

// "B12" -> column 1; nothing when the reference is not a cell reference.
std::optional<int> columnOf(const QString& reference)
{
    int column = 0;
    int letters = 0;
    for (const QChar c : reference) {
        if (c >= u'A' && c <= u'Z') {
            // Capping the letters at three keeps the sum at 18278 (ZZZ) or less, so a long word
            // cannot overflow the int.
            if (++letters > 3)
                return std::nullopt;
            // Base 26 with A as 1, not 0: "AB" is 1 * 26 + 2 = 28, answered as 27. The last
            // column, XFD, comes to 16384, answered as 16383.
            column = column * 26 + (c.unicode() - u'A' + 1);
        } else if (c >= u'a' && c <= u'z') {
            if (++letters > 3)
                return std::nullopt;
            column = column * 26 + (c.unicode() - u'a' + 1);
        } else {
            // The row digits are not looked at; a reference that starts with one has no letters
            // and is refused below.
            break;
        }
    }
    if (letters == 0 || column > 16384)
        return std::nullopt;
    return column - 1;
}

QString numberText(const QString& raw)
{
    bool ok = false;
    const double value = raw.trimmed().toDouble(&ok);
    // Whole numbers lose their notation: "12.0" becomes "12" and "1E3" becomes "1000". Fractions,
    // text and values from 1e15 up stay as written; the bound keeps the cast in range and the
    // integer exact.
    if (ok && std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15)
        return QString::number(static_cast<qint64>(value));
    return raw;
}

// Cells come left to right; a row written otherwise is sorted, the last of a column kept.
void putInColumnOrder(QList<std::pair<int, QString>>& cells)
{
    const auto byColumn = [](const auto& a, const auto& b) { return a.first < b.first; };
    // A row already in strict column order, the usual case, returns here without being moved.
    if (std::is_sorted(cells.cbegin(), cells.cend(), byColumn)
        && std::adjacent_find(cells.cbegin(), cells.cend(), [](const auto& a, const auto& b) {
               return a.first == b.first;
           }) == cells.cend())
        return;
    // The sort must be stable, for file order is what makes the last cell of a column win: columns
    // 2, 0, 2 holding x, y, z end as 0: y, 2: z.
    std::stable_sort(cells.begin(), cells.end(), byColumn);
    QList<std::pair<int, QString>> unique;
    for (auto& cell : cells) {
        if (!unique.isEmpty() && unique.last().first == cell.first)
            unique.last() = std::move(cell);
        else
            unique.append(std::move(cell));
    }
    cells = std::move(unique);
}

QString resolveTarget(const QString& sourcePart, const QString& target)
{
    // A leading slash counts from the package root, while zip entry names carry none: "/xl/a.xml"
    // becomes "xl/a.xml".
    if (target.startsWith(QLatin1Char('/')))
        return QDir::cleanPath(target.mid(1));
    const qsizetype slash = sourcePart.lastIndexOf(QLatin1Char('/'));
    const QString folder = slash < 0 ? QString() : sourcePart.left(slash + 1);
    // Other targets are relative to the source part's folder: "worksheets/sheet1.xml" named by
    // "xl/workbook.xml" becomes "xl/worksheets/sheet1.xml".
    QString resolved = QDir::cleanPath(folder + target);
    // Nothing lies above the package root, so steps beyond it are dropped: "../../a.xml" from
    // "xl/workbook.xml" cleans to "../a.xml" and ends as "a.xml".
    while (resolved.startsWith(QLatin1String("../")))
        resolved = resolved.mid(3);
    return resolved;
}

QString relsPartOf(const QString& part)
{
    const qsizetype slash = part.lastIndexOf(QLatin1Char('/'));
    // "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels". Without a slash the index is -1, so
    // the folder is empty and the whole name is kept.
    return part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
}

struct Relationship {
    QString type;
    QString target;
};

// The relationships of `part` ("" for the package itself), targets resolved to part names.
QHash<QString, Relationship> readRelationships(ZipArchive& zip, const QString& part)
{
    QHash<QString, Relationship> rels;
    const QString relsPart = part.isEmpty() ? QStringLiteral("_rels/.rels") : relsPartOf(part);
    const std::optional<QByteArray> xml = zip.read(relsPart);
    // A part without relationships is normal: the answer is empty, not an error.
    if (!xml)
        return rels;
    PartXml reader(*xml, relsPart);
    while (const auto name = reader.nextStart()) {
        // External targets are addresses outside the package and must not be resolved as part
        // names.
        if (*name != u"Relationship" || reader.attribute(QLatin1StringView("TargetMode")) == QLatin1String("External"))
            continue;
        rels.insert(reader.attribute(QLatin1StringView("Id")),
                    {reader.attribute(QLatin1StringView("Type")),
                     resolveTarget(part, reader.attribute(QLatin1StringView("Target")))});
    }
    return rels;
}

QString mainPart(ZipArchive& zip)
{
    for (const Relationship& rel : readRelationships(zip, QString())) {
        // Only the ending is compared, since the strict and transitional forms of the format put
        // different namespaces before it.
        if (rel.type.endsWith(QLatin1String("/officeDocument")))
            return rel.target;
    }
    return QStringLiteral("xl/workbook.xml");
}

} // namespace

// --- rows ------------------------------------------------------------------------------

QString XlsxRow::text(int column) const
{
    // The binary search needs cells sorted by column with no column twice, as putInColumnOrder
    // leaves them. A column without a cell reads as "", like an empty one.
    const auto found = std::lower_bound(cells.cbegin(), cells.cend(), column,
                                        [](const std::pair<int, QString>& cell, int c) { return cell.first < c; });
    return found != cells.cend() && found->first == column ? found->second : QString();
}

QStringList XlsxRow::texts() const
{
    // Gaps are not filled: cells in columns 0 and 3 give two strings, so a position here is not a
    // column number.
    QStringList out;
    for (const auto& cell : cells)
        out << cell.second;
    return out;
}

// --- workbook --------------------------------------------------------------------------

struct XlsxWorkbook::State {
    // Stays open for the workbook's life because rows reads from it later.
    std::unique_ptr<ZipArchive> zip;
    QStringList sheetNames;
    // Runs parallel to sheetNames: one sheet index serves both.
    QStringList sheetParts;
    QStringList sharedStrings;

    // An index outside the table reads as an empty cell.
    QString sharedString(const QString& index) const
    {
        bool ok = false;
        const int at = index.trimmed().toInt(&ok);
        return ok ? sharedStrings.value(at) : QString();
    }
};

XlsxWorkbook::XlsxWorkbook(std::unique_ptr<State> state) : state_(std::move(state)) {}
// Defined here, where State is complete, because destroying the unique_ptr needs its full type.
XlsxWorkbook::~XlsxWorkbook() = default;
XlsxWorkbook::XlsxWorkbook(XlsxWorkbook&&) noexcept = default;
XlsxWorkbook& XlsxWorkbook::operator=(XlsxWorkbook&&) noexcept = default;

XlsxWorkbook XlsxWorkbook::open(const QByteArray& bytes)
{
    auto state = std::make_unique<State>();
    state->zip = std::make_unique<ZipArchive>(bytes);
    ZipArchive& zip = *state->zip;

    const QString workbookPart = mainPart(zip);
    const std::optional<QByteArray> workbookXml = zip.read(workbookPart);
    if (!workbookXml)
        fail(QStringLiteral("통합 문서(workbook.xml)가 없습니다"));
    const QHash<QString, Relationship> rels = readRelationships(zip, workbookPart);

    PartXml workbook(*workbookXml, workbookPart);
    while (const auto name = workbook.nextStart()) {
        if (*name != u"sheet")
            continue;
        // An unknown id gives an empty relationship, so such a sheet is dropped by the type test
        // below.
        const Relationship rel = rels.value(workbook.attributeLocal(QLatin1StringView("id")));
        // Chart sheets and dialog sheets hold no cells.
        if (!rel.type.endsWith(QLatin1String("/worksheet")))
            continue;
        state->sheetNames << workbook.attribute(QLatin1StringView("name"));
        state->sheetParts << rel.target;
    }

    // The usual name serves when no relationship names the part. With no such part at all the
    // table stays empty, as in a workbook that stores its texts in the cells.
    QString stringsPart = QStringLiteral("xl/sharedStrings.xml");
    for (const Relationship& rel : rels) {
        if (rel.type.endsWith(QLatin1String("/sharedStrings")))
            stringsPart = rel.target;
    }
    if (const std::optional<QByteArray> stringsXml = zip.read(stringsPart)) {
        PartXml strings(*stringsXml, stringsPart);
        while (const auto name = strings.nextStart()) {
            // An item without text is added as "" too: cells refer to strings by position, so
            // leaving one out would shift all that follow.
            if (*name == u"si")
                state->sharedStrings << stringItem(strings);
        }
    }
    return XlsxWorkbook(std::move(state));
}

QStringList XlsxWorkbook::sheetNames() const { return state_->sheetNames; }

QList<XlsxRow> XlsxWorkbook::rows(int sheetIndex) const
{
    // An index outside the list, negative ones included, gives "" and ends in the failure below.
    const QString part = state_->sheetParts.value(sheetIndex);
    const std::optional<QByteArray> xml = part.isEmpty() ? std::nullopt : state_->zip->read(part);
    if (!xml)
        fail(QStringLiteral("시트를 찾을 수 없습니다 (%1)").arg(state_->sheetNames.value(sheetIndex)));

    QList<XlsxRow> rows;
    qint64 handedOut = 0;
    PartXml sheet(*xml, part);
    while (const auto name = sheet.nextStart()) {
        if (*name != u"row")
            continue;
        if (rows.size() >= maxRows)
            fail(QStringLiteral("행이 %1개를 넘습니다").arg(QLocale(QLocale::Korean).toString(maxRows)));
        XlsxRow row;
        bool ok = false;
        const int number = sheet.attribute(QLatin1StringView("r")).toInt(&ok);
        // A missing or impossible row number continues from the row before: after row 5 it becomes
        // 6, and a first row becomes 1.
        row.number = ok && number >= 1 && number <= 1048576 ? number : (rows.isEmpty() ? 1 : rows.last().number + 1);
        int nextColumn = 0;
        while (const auto child = sheet.nextChild()) {
            if (*child != u"c") {
                sheet.skip();
                continue;
            }
            // A cell without a usable reference takes the column after the previous cell:
            // following "C4" it lands in column 3. The attributes must be read before nextChild
            // moves the reader off the cell.
            const int column = columnOf(sheet.attribute(QLatin1StringView("r"))).value_or(nextColumn);
            const QString type = sheet.attribute(QLatin1StringView("t"));
            // Stays unset for a cell with no value, which is left out of the row; a cell holding
            // an empty string is kept.
            std::optional<QString> value;
            while (const auto piece = sheet.nextChild()) {
                if (*piece == u"v") {
                    const QString raw = sheet.text();
                    if (type == QLatin1String("s"))
                        value = state_->sharedString(raw);
                    else if (type == QLatin1String("b"))
                        value = raw.trimmed() == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
                    else if (type.isEmpty() || type == QLatin1String("n"))
                        value = numberText(raw);
                    else
                        value = raw;
                } else if (*piece == u"is") {
                    value = stringItem(sheet);
                } else {
                    // Formulas are passed over here; the result saved beside one in <v> is what
                    // the cell reads as.
                    sheet.skip();
                }
            }
            // Set before the empty-cell test, since a blank cell still takes up its column for the
            // ones after it.
            nextColumn = column + 1;
            if (!value)
                continue;
            if (value->size() > maxCellChars)
                fail(QStringLiteral("%1행의 셀 글자가 %2자를 넘습니다")
                         .arg(row.number)
                         .arg(QLocale(QLocale::Korean).toString(qlonglong(maxCellChars))));
            // Counted for each cell, not each stored string: one shared string of 1,000 characters
            // used by 500 cells counts as 500,000, so a small file cannot grow without limit
            // through repetition.
            handedOut += value->size();
            if (handedOut > maxSheetChars)
                fail(QStringLiteral("시트의 글자가 모두 %1자를 넘습니다")
                         .arg(QLocale(QLocale::Korean).toString(maxSheetChars)));
            row.cells.append({column, std::move(*value)});
        }
        putInColumnOrder(row.cells);
        rows.append(std::move(row));
    }
    return rows;
}

} // namespace veltaro
