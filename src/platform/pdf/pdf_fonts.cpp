#include "platform/pdf/pdf_fonts.h"

#include <QDebug>
#include <QFile>
#include <QFontDatabase>
#include <QResource>
#include <QStringList>

#include <optional>
#include <stdexcept>

#if __has_include(<dlfcn.h>)
#include <dlfcn.h>
#define VELTARO_HAS_DLSYM 1
#endif

// Q_INIT_RESOURCE names a global function, so it cannot be called inside a namespace.
static void initFontResource() { Q_INIT_RESOURCE(veltaro_fonts); }

namespace veltaro::pdf {

namespace {

// The fonts are stored uncompressed in the program: registering them straight from the
// program's own pages costs no copy, and FreeType reads only the tables it needs. (By file
// name, Qt would read the whole 4.6 MB file into memory once to register it and once
// more for each face it opens.)
int registerFont(const QString& path)
{
    const QResource resource(path);
    if (!resource.isValid())
        return -1;
    const QByteArray bytes =
        resource.compressionAlgorithm() == QResource::NoCompression
            ? QByteArray::fromRawData(reinterpret_cast<const char*>(resource.data()), resource.size())
            : resource.uncompressedData();
    return QFontDatabase::addApplicationFontFromData(bytes);
}

bool installedAlready(const QString& path);

QString registerFonts()
{
    initFontResource();
    const QString regularPath = QStringLiteral(":/fonts/NanumGothic.ttf");
    const QString boldPath = QStringLiteral(":/fonts/NanumGothicBold.ttf");
    // Where the system has these very files installed (the fonts-nanum package the program
    // takes them from), fontconfig lists them from its cache: registering them once more
    // would only have fontconfig scan every glyph of both again, a good part of a start.
    if (installedAlready(regularPath) && installedAlready(boldPath))
        return documentFontFamilyName();
    const int regular = registerFont(regularPath);
    const int bold = registerFont(boldPath);
    if (regular < 0 || bold < 0)
        throw std::runtime_error("문서 글꼴(나눔고딕)을 불러오지 못했습니다");
    const QStringList families = QFontDatabase::applicationFontFamilies(regular);
    if (families.value(0) != documentFontFamilyName())
        qWarning().noquote() << "문서 글꼴의 이름이 다릅니다:" << families.value(0);
    return documentFontFamilyName();
}

} // namespace

QString documentFontFamilyName() { return QStringLiteral("NanumGothic"); }

QString documentFontFamily()
{
    // A function-local static is initialised once even when several builds start together.
    static const QString family = registerFonts();
    return family;
}

#ifdef VELTARO_HAS_DLSYM
namespace {

// The few fontconfig calls used here. Fontconfig comes with the GUI library, so it is
// looked up rather than linked; these are its C interface's own signatures.
namespace fc {
struct Config;
struct Pattern;
struct LangSet;
struct FontSet {
    int nfont;
    int sfont;
    Pattern** fonts;
};
enum SetName { systemSet = 0, applicationSet = 1 };
constexpr int resultMatch = 0;

template <typename Function>
Function* find(const char* name)
{
    return reinterpret_cast<Function*>(dlsym(RTLD_DEFAULT, name));
}
} // namespace fc

// Fontconfig leaves "en" out of the Nanum faces' languages (they lack a few accented
// letters), so Qt takes the family for one without Latin, and then loads each face again
// for every script in a text: a Korean label and its digits load the same face twice, each
// time with a fontconfig match. The system's faces of the family are listed once more, "en"
// among their languages, before Qt reads the font list: one face then serves every script.
// Only the languages differ; the files, and so the glyphs, are the same.
void declareLatinCoverage(const QByteArray& family)
{
    const auto getFonts = fc::find<fc::FontSet*(fc::Config*, fc::SetName)>("FcConfigGetFonts");
    const auto addAppFontFile = fc::find<int(fc::Config*, const unsigned char*)>("FcConfigAppFontAddFile");
    const auto getString = fc::find<int(const fc::Pattern*, const char*, int, unsigned char**)>("FcPatternGetString");
    const auto getLangSet = fc::find<int(const fc::Pattern*, const char*, int, fc::LangSet**)>("FcPatternGetLangSet");
    const auto duplicate = fc::find<fc::Pattern*(const fc::Pattern*)>("FcPatternDuplicate");
    const auto copyLangSet = fc::find<fc::LangSet*(const fc::LangSet*)>("FcLangSetCopy");
    const auto addLang = fc::find<int(fc::LangSet*, const unsigned char*)>("FcLangSetAdd");
    const auto destroyLangSet = fc::find<void(fc::LangSet*)>("FcLangSetDestroy");
    const auto removeObject = fc::find<int(fc::Pattern*, const char*)>("FcPatternDel");
    const auto addLangSet = fc::find<int(fc::Pattern*, const char*, const fc::LangSet*)>("FcPatternAddLangSet");
    const auto addToSet = fc::find<int(fc::FontSet*, fc::Pattern*)>("FcFontSetAdd");
    const auto destroy = fc::find<void(fc::Pattern*)>("FcPatternDestroy");
    if (!getFonts || !addAppFontFile || !getString || !getLangSet || !duplicate || !copyLangSet || !addLang
        || !destroyLangSet || !removeObject || !addLangSet || !addToSet || !destroy)
        return;
    const fc::FontSet* system = getFonts(nullptr, fc::systemSet);
    if (!system)
        return;
    QList<fc::Pattern*> faces;
    for (int i = 0; i < system->nfont; ++i) {
        unsigned char* name = nullptr;
        fc::LangSet* languages = nullptr;
        if (getString(system->fonts[i], "family", 0, &name) != fc::resultMatch
            || family != reinterpret_cast<char*>(name)
            || getLangSet(system->fonts[i], "lang", 0, &languages) != fc::resultMatch)
            continue;
        fc::LangSet* withLatin = copyLangSet(languages);
        addLang(withLatin, reinterpret_cast<const unsigned char*>("en"));
        fc::Pattern* face = duplicate(system->fonts[i]);
        removeObject(face, "lang");
        addLangSet(face, "lang", withLatin);
        destroyLangSet(withLatin);
        faces << face;
    }
    if (faces.isEmpty())
        return;
    // The application set exists once a font was added to it; Qt makes it the same way.
    fc::FontSet* application = getFonts(nullptr, fc::applicationSet);
    if (!application) {
        addAppFontFile(nullptr, reinterpret_cast<const unsigned char*>(":/non-existent"));
        application = getFonts(nullptr, fc::applicationSet);
    }
    for (fc::Pattern* face : faces)
        if (!application || !addToSet(application, face))
            destroy(face);
}

// The font's whole-file checksum adjustment (in its "head" table) and its size: two
// files alike in both are the same font file.
struct FontIdentity {
    qint64 size = -1;
    quint32 checksum = 0;
    bool operator==(const FontIdentity&) const = default;
};

quint32 bigEndian32(const char* at)
{
    const auto* b = reinterpret_cast<const unsigned char*>(at);
    return quint32(b[0]) << 24 | quint32(b[1]) << 16 | quint32(b[2]) << 8 | b[3];
}

// Reads only the table directory and one field: `read(offset, length)` answers the bytes.
template <typename Read>
std::optional<FontIdentity> identityOf(qint64 size, Read read)
{
    const QByteArray header = read(0, 12);
    if (header.size() < 12)
        return std::nullopt;
    const int tables = (uchar(header[4]) << 8) | uchar(header[5]);
    const QByteArray directory = read(12, qint64(tables) * 16);
    if (directory.size() < tables * 16)
        return std::nullopt;
    for (int i = 0; i < tables; ++i) {
        const char* record = directory.constData() + i * 16;
        if (QByteArray(record, 4) != "head")
            continue;
        const QByteArray field = read(qint64(bigEndian32(record + 8)) + 8, 4);
        if (field.size() < 4)
            return std::nullopt;
        return FontIdentity{size, bigEndian32(field.constData())};
    }
    return std::nullopt;
}

std::optional<FontIdentity> identityOfFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return identityOf(file.size(), [&file](qint64 offset, qint64 length) {
        return file.seek(offset) ? file.read(length) : QByteArray();
    });
}

std::optional<FontIdentity> identityOfResource(const QString& path)
{
    const QResource resource(path);
    if (!resource.isValid())
        return std::nullopt;
    const QByteArray bytes =
        resource.compressionAlgorithm() == QResource::NoCompression
            ? QByteArray::fromRawData(reinterpret_cast<const char*>(resource.data()), resource.size())
            : resource.uncompressedData();
    return identityOf(bytes.size(), [&bytes](qint64 offset, qint64 length) { return bytes.mid(offset, length); });
}

// Whether fontconfig lists, under the document family, a file that is the resource's font.
bool installedAlready(const QString& resourcePath)
{
    const auto init = fc::find<int()>("FcInit");
    const auto getFonts = fc::find<fc::FontSet*(fc::Config*, fc::SetName)>("FcConfigGetFonts");
    const auto getString = fc::find<int(const fc::Pattern*, const char*, int, unsigned char**)>("FcPatternGetString");
    if (!init || !getFonts || !getString || !init())
        return false;
    const fc::FontSet* system = getFonts(nullptr, fc::systemSet);
    const std::optional<FontIdentity> bundled = identityOfResource(resourcePath);
    if (!system || !bundled)
        return false;
    const QByteArray family = documentFontFamilyName().toUtf8();
    for (int i = 0; i < system->nfont; ++i) {
        unsigned char* name = nullptr;
        unsigned char* file = nullptr;
        if (getString(system->fonts[i], "family", 0, &name) != fc::resultMatch
            || family != reinterpret_cast<char*>(name)
            || getString(system->fonts[i], "file", 0, &file) != fc::resultMatch)
            continue;
        if (identityOfFile(QString::fromUtf8(reinterpret_cast<char*>(file))) == bundled)
            return true;
    }
    return false;
}

} // namespace
#else
namespace {
bool installedAlready(const QString&) { return false; }
} // namespace
#endif

void prepareFontLookup()
{
#ifdef VELTARO_HAS_DLSYM
    if (const auto init = fc::find<int()>("FcInit"))
        init();
    declareLatinCoverage(documentFontFamilyName().toUtf8());
#endif
}

} // namespace veltaro::pdf
