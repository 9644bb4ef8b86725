/*
 * Turns a Schema into bytes and back. writeSchemaCache encodes the schema as a payload and wraps
 * it with a layout mark, a digest and a keyed hash; readSchemaCache compares all three before
 * readSchemaPayload rebuilds the schema through its own add and declare methods. Writing goes
 * through QDataStream but reading through CacheReader, so the two sides share only the order and
 * width of the fields: a change to one needs the same change in the other and a new kMagic. A
 * cache that fails to write comes back empty, and one that fails to read as nullopt.
 */
#include "platform/embedded/schema_cache.h"

#include <QDataStream>
#include <QIODevice>
#include <QtEndian>

#include <sodium.h>

#include <bit>
#include <stdexcept>
#include <type_traits>

namespace veltaro::embedded {

namespace {

// Written first; a cache of another layout is not read. Raise it when the schema's
// structures change.
const QByteArray kMagic = QByteArrayLiteral("VELTARO schema cache 3");
// Pinned so that a newer Qt still writes the encoding CacheReader decodes by hand.
constexpr auto kStreamVersion = QDataStream::Qt_6_4;
// More entries than any list of the schema holds: a count beyond it is a damaged file.
constexpr quint32 kMostEntries = 10000;

// libsodium's generic hash at its default length, keyed when a key is given.
QByteArray hashOf(QByteArrayView bytes, const QByteArray& key = {})
{
    QByteArray hash(crypto_generichash_BYTES, '\0');
    // The library refuses keys above its maximum, so a longer one counts by its leading bytes
    // only.
    const QByteArray usedKey = key.left(crypto_generichash_KEYBYTES_MAX);
    crypto_generichash(reinterpret_cast<unsigned char*>(hash.data()), size_t(hash.size()),
                       reinterpret_cast<const unsigned char*>(bytes.constData()), size_t(bytes.size()),
                       usedKey.isEmpty() ? nullptr : reinterpret_cast<const unsigned char*>(usedKey.constData()),
                       size_t(usedKey.size()));
    return hash;
}

// A literal default as its kind and value; false for a kind the cache does not hold.
bool writeLiteral(QDataStream& out, const QVariant& value)
{
    // The tags 0 to 4 are matched by CacheReader::literal. Types are taken exactly: a QVariant
    // holding an int rather than a qint64 lands in the default and makes the whole cache fail to
    // write.
    switch (value.typeId()) {
    case QMetaType::UnknownType: out << quint8(0); return true;
    case QMetaType::QString: out << quint8(1) << value.toString(); return true;
    case QMetaType::LongLong: out << quint8(2) << value.toLongLong(); return true;
    case QMetaType::Double: out << quint8(3) << value.toDouble(); return true;
    case QMetaType::Bool: out << quint8(4) << value.toBool(); return true;
    default: return false;
    }
}

void writeList(QDataStream& out, const QStringList& list)
{
    out << quint32(list.size());
    for (const QString& s : list)
        out << s;
}

// Fields go out in the order CacheReader::table reads them. On false the stream holds half a
// table, so the caller has to drop it.
bool writeTable(QDataStream& out, const Table& table)
{
    out << table.name << table.viewOf;
    writeList(out, table.viewReads);
    out << quint32(table.columns.size());
    for (const Column& c : table.columns) {
        // The enums are stored by number, so reordering their values changes the meaning of caches
        // already written and calls for a new kMagic.
        out << c.name << quint8(c.type) << c.notNull << quint8(c.defaultValue.kind) << c.stampedByServer;
        if (!writeLiteral(out, c.defaultValue.literal))
            return false;
    }
    writeList(out, table.primaryKey);
    out << quint32(table.uniqueKeys.size());
    for (const QStringList& key : table.uniqueKeys)
        writeList(out, key);
    out << quint32(table.foreignKeys.size());
    for (const ForeignKey& key : table.foreignKeys) {
        out << key.name;
        writeList(out, key.columns);
        out << key.refTable;
        writeList(out, key.refColumns);
        out << key.onDelete;
    }
    return true;
}

// Reads what writeSchemaCache wrote, straight from the bytes rather than through QDataStream,
// whose per-value cost was most of a start's read: numbers big-endian, a bool one byte, a
// string as its UTF-16BE byte count (0xffffffff: null) and units. Any fault ends the read
// (`ok` false) and every value after it is empty.
class CacheReader {
public:
    // Keeps a view, not a copy: the bytes must outlive the reader.
    explicit CacheReader(QByteArrayView bytes) : bytes_(bytes) {}

    bool ok() const { return ok_; }
    bool atEnd() const { return at_ == bytes_.size(); }

    template <typename T>
    T value()
    {
        // Each type is reduced to a big-endian integer: a double is read as the 64 bits of its
        // pattern, a bool as one byte where anything but zero is true.
        if constexpr (std::is_same_v<T, QString>)
            return string();
        else if constexpr (std::is_same_v<T, bool>)
            return value<quint8>() != 0;
        else if constexpr (std::is_same_v<T, double>)
            return std::bit_cast<double>(value<quint64>());
        else {
            // take() returns null after a fault, so ok_ has to be tested before the pointer is
            // read.
            const char* at = take(sizeof(T));
            return ok_ ? qFromBigEndian<T>(at) : T{};
        }
    }
    // Returns a view into the reader's own bytes without copying them. The null marker gives an
    // empty view and is not a fault.
    QByteArrayView bytes()
    {
        const quint32 size = value<quint32>();
        if (size == 0xffffffff)
            return {};
        const char* at = take(size);
        return ok_ ? QByteArrayView(at, size) : QByteArrayView();
    }
    quint32 count()
    {
        // A count above the bound is a fault and comes back as 0, so the caller's loop does not
        // start.
        const auto n = value<quint32>();
        if (n > kMostEntries)
            ok_ = false;
        return ok() ? n : 0;
    }
    QStringList list()
    {
        QStringList out;
        // Testing ok() on each round ends the loop at the first fault instead of adding empty
        // entries up to the count.
        for (quint32 i = count(); i > 0 && ok(); --i)
            out << value<QString>();
        return out;
    }
    // `last` must be the highest value of the enum. A larger byte is a fault, but is still cast
    // and returned, so callers must look at ok() before they use the result.
    template <typename Enum>
    Enum oneOf(Enum last)
    {
        const auto v = value<quint8>();
        if (v > quint8(last))
            ok_ = false;
        return Enum(v);
    }
    // Gives back the same QVariant types writeLiteral accepted, so a schema read from a cache can
    // be written again. An unknown tag is a fault, since the length of what follows it is not
    // known.
    QVariant literal()
    {
        switch (value<quint8>()) {
        case 0: return {};
        case 1: return value<QString>();
        case 2: return value<qint64>();
        case 3: return value<double>();
        case 4: return value<bool>();
        default: ok_ = false; return {};
        }
    }

    Table table()
    {
        Table t;
        t.name = value<QString>();
        t.viewOf = value<QString>();
        t.viewReads = list();
        for (quint32 i = count(); i > 0 && ok(); --i) {
            Column c;
            c.name = value<QString>();
            // A type added after Jsonb, or a default kind added after CurrentUser below, must be
            // named here instead, or caches that use it are refused.
            c.type = oneOf(ColumnType::Jsonb);
            c.notNull = value<bool>();
            c.defaultValue.kind = oneOf(ColumnDefault::Kind::CurrentUser);
            c.stampedByServer = value<bool>();
            c.defaultValue.literal = literal();
            t.columns << c;
        }
        t.primaryKey = list();
        for (quint32 i = count(); i > 0 && ok(); --i)
            t.uniqueKeys << list();
        for (quint32 i = count(); i > 0 && ok(); --i) {
            ForeignKey k;
            k.name = value<QString>();
            k.columns = list();
            k.refTable = value<QString>();
            k.refColumns = list();
            k.onDelete = value<QString>();
            t.foreignKeys << k;
        }
        return t;
    }

private:
    // The next `size` bytes; past the end, a fault.
    const char* take(qsizetype size)
    {
        // Compares with what is left rather than adding to at_, so a huge size from a damaged file
        // cannot overflow the sum.
        if (!ok_ || size > bytes_.size() - at_) {
            ok_ = false;
            return nullptr;
        }
        const char* at = bytes_.data() + at_;
        at_ += size;
        return at;
    }
    // The name "id" is stored as 00 00 00 04 00 69 00 64: four bytes, then two units.
    QString string()
    {
        const quint32 size = value<quint32>();
        if (!ok_ || size == 0xffffffff)
            return {};
        // Each UTF-16 unit takes two bytes, so an odd count cannot be a string.
        if (size % 2 != 0) {
            ok_ = false;
            return {};
        }
        const char* at = take(size);
        if (!ok_)
            return {};
        // The buffer may start uninitialized because the conversion below fills every unit of it.
        QString out(size / 2, Qt::Uninitialized);
        qFromBigEndian<char16_t>(at, size / 2, out.data());
        return out;
    }

    QByteArrayView bytes_;
    // Moves only in take(), and never past the end of bytes_.
    qsizetype at_ = 0;
    // Once false it is not set back, so one check after a run of reads covers them all.
    bool ok_ = true;
};

} // namespace

// Each migration goes in as name, size and content with zero bytes between, so moving text from
// one to the next changes the digest: ("a", "bc") and ("ab", "c") differ. The order of the list
// counts too, and starting from kMagic makes a new layout change every digest.
QByteArray migrationsDigest(const QList<QPair<QString, QByteArray>>& migrations)
{
    QByteArray all = kMagic;
    for (const auto& [name, bytes] : migrations)
        all += name.toUtf8() + '\0' + QByteArray::number(bytes.size()) + '\0' + bytes;
    return hashOf(all);
}

// Hashes a fixed label under the secret, so the cache is keyed with a derived value and not with
// the secret itself. The result has the hash's length, which meets the minimum both cache
// functions ask for.
QByteArray schemaCacheKey(const QByteArray& secret)
{
    return hashOf(QByteArrayLiteral("veltaro schema cache"), secret.isEmpty() ? QByteArray(1, '\0') : secret);
}

QByteArray writeSchemaCache(const Schema& schema, const QByteArray& digest, const QByteArray& key)
{
    QByteArray payload;
    {
        // The block confines this stream to the payload, which must be complete before it is
        // hashed below.
        QDataStream out(&payload, QIODevice::WriteOnly);
        out.setVersion(kStreamVersion);
        out << quint32(schema.tables().size());
        for (const Table& table : schema.tables())
            if (!writeTable(out, table))
                return {};
        out << quint32(schema.views().size());
        for (const Table& view : schema.views())
            if (!writeTable(out, view))
                return {};
        const QList<Bucket> buckets = schema.buckets();
        out << quint32(buckets.size());
        for (const Bucket& bucket : buckets)
            out << bucket.id << bucket.isPublic;
        // Rules are written before links because reading declares them in this order, and
        // declareSiteLink needs the rules to find the site of a child table.
        out << quint32(schema.declaredRules().size());
        for (const DeclaredRule& rule : schema.declaredRules())
            out << rule.target << rule.text << rule.source;
        out << quint32(schema.siteLinks().size());
        for (const SiteLink& link : schema.siteLinks())
            out << link.table << link.column << link.target << link.source << link.missingOk;
        out << quint32(schema.jsonLimits().size());
        for (const JsonLimit& limit : schema.jsonLimits())
            out << limit.table << limit.column << limit.maxBytes << limit.listKey << limit.maxItems;
        out << quint32(schema.textLimits().size());
        for (const TextLimit& limit : schema.textLimits())
            out << limit.table << limit.maxChars << limit.column;
        out << quint32(schema.unboundedText().size());
        for (const UnboundedText& named : schema.unboundedText())
            out << named.table << named.column << named.reason;
        // QDataStream keeps its first error, so a single check at the end covers all writes above.
        if (out.status() != QDataStream::Ok)
            return {};
    }
    QByteArray cache;
    QDataStream out(&cache, QIODevice::WriteOnly);
    out.setVersion(kStreamVersion);
    if (key.size() < crypto_generichash_KEYBYTES_MIN)
        return {};
    // Each of the four goes out as a length and its bytes, the form CacheReader::bytes expects.
    out << kMagic << digest << hashOf(payload, key) << payload;
    return cache;
}

// Nothing of the payload is decoded until the layout, the digest and the keyed hash all match. The
// caller passes the digest of the migrations it has now, so a cache written for others is refused.
std::optional<Schema> readSchemaCache(const QByteArray& cache, const QByteArray& digest, const QByteArray& key)
{
    CacheReader reader(cache);
    // These are views into `cache`, so even a large payload is hashed and decoded in place.
    const QByteArrayView magic = reader.bytes();
    const QByteArrayView written = reader.bytes();
    const QByteArrayView hash = reader.bytes();
    const QByteArrayView payload = reader.bytes();
    // The comparisons run from left to right and the hash comes last, so a stale cache is turned
    // down without hashing its payload. An empty digest is refused even if the cache holds an
    // empty one too.
    if (!reader.ok() || !reader.atEnd() || magic != kMagic || written != digest || digest.isEmpty()
        || key.size() < crypto_generichash_KEYBYTES_MIN || hash != hashOf(payload, key))
        return std::nullopt;
    return readSchemaPayload(payload);
}

// Decodes the bare payload without looking at a hash or digest; those are readSchemaCache's part.
// The sections must be read in the order they were written, as they carry no names.
std::optional<Schema> readSchemaPayload(QByteArrayView payload)
{
    CacheReader reader(payload);
    Schema schema;
    try {
        for (quint32 i = reader.count(); i > 0 && reader.ok(); --i) {
            const Table table = reader.table();
            // A fault inside the table leaves it incomplete, so it is not added.
            if (reader.ok())
                schema.addTable(table);
        }
        for (quint32 i = reader.count(); i > 0 && reader.ok(); --i) {
            const Table view = reader.table();
            if (reader.ok())
                schema.setView(view);
        }
        for (quint32 i = reader.count(); i > 0 && reader.ok(); --i) {
            Bucket bucket;
            bucket.id = reader.value<QString>();
            bucket.isPublic = reader.value<bool>();
            // Needs no ok() test: setBucket and declareRule accept any value, and after a fault
            // the whole schema is dropped at the end.
            schema.setBucket(bucket);
        }
        for (quint32 i = reader.count(); i > 0 && reader.ok(); --i) {
            DeclaredRule rule;
            rule.target = reader.value<QString>();
            rule.text = reader.value<QString>();
            rule.source = reader.value<QString>();
            schema.declareRule(rule);
        }
        for (quint32 i = reader.count(); i > 0 && reader.ok(); --i) {
            SiteLink link;
            link.table = reader.value<QString>();
            link.column = reader.value<QString>();
            link.target = reader.value<QString>();
            link.source = reader.value<QString>();
            link.missingOk = reader.value<bool>();
            // After a fault the fields are empty, and declareSiteLink would throw on them. An
            // intact link is checked again here against the tables and rules just read.
            if (reader.ok())
                schema.declareSiteLink(link);
        }
        for (quint32 i = reader.count(); i > 0 && reader.ok(); --i) {
            JsonLimit limit;
            limit.table = reader.value<QString>();
            limit.column = reader.value<QString>();
            limit.maxBytes = reader.value<qint64>();
            limit.listKey = reader.value<QString>();
            limit.maxItems = reader.value<qint64>();
            if (reader.ok())
                schema.declareJsonLimit(limit);
        }
        for (quint32 i = reader.count(); i > 0 && reader.ok(); --i) {
            TextLimit limit;
            limit.table = reader.value<QString>();
            limit.maxChars = reader.value<qint64>();
            limit.column = reader.value<QString>();
            if (reader.ok())
                schema.declareTextLimit(limit);
        }
        for (quint32 i = reader.count(); i > 0 && reader.ok(); --i) {
            UnboundedText named;
            named.table = reader.value<QString>();
            named.column = reader.value<QString>();
            named.reason = reader.value<QString>();
            if (reader.ok())
                schema.declareUnboundedText(named);
        }
    } catch (const std::runtime_error&) { // a link or limit the tables do not allow
        return std::nullopt;
    }
    // Bytes left over mean the payload does not have the expected layout, even if every read
    // succeeded.
    if (!reader.ok() || !reader.atEnd())
        return std::nullopt;
    return schema;
}

} // namespace veltaro::embedded
