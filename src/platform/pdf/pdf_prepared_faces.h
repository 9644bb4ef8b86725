#pragma once

// Text of documents is drawn in faces prepared once per process: the document faces' metrics
// under another family, with an empty character map and no outlines. For each document, Qt's
// PDF writer maps every code point of each face back to its glyphs (65,536 lookups in the
// face's map and a search of the document's glyphs for each mapped one) and rebuilds every
// glyph it embeds from its outline, hinted: together most of a document's cost. In these faces
// each lookup ends at once and every glyph is empty. Text is still shaped in the document
// faces, so the glyphs and their places are the same; `DocumentGlyphs` then writes each face's
// glyphs (copied from the document face's file) and what the text says into the PDF.

#include <QBitArray>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QRawFont>
#include <QString>

#include <optional>

class QGlyphRun;
class QPainter;
class QPointF;

namespace veltaro::pdf {

// How the document faces go into a PDF. `perDocument` draws with the document family itself
// and leaves the subsets and their Unicode maps to Qt (the way before the prepared faces; the
// rebuild benchmark's baseline). Process-wide; `preparedFaces` unless set.
enum class FontEmbedding { preparedFaces, perDocument };
FontEmbedding fontEmbedding();
void setFontEmbedding(FontEmbedding embedding);

// The names a prepared face carries in its name table.
struct FaceNames {
    QString family;
    QString style;          // "Regular", "Bold"
    QString postscriptName; // what a PDF's font list shows
};

// `font` (a TrueType file) under `names`, with its metrics, an empty character map and every
// glyph empty. Empty when `font` is not a TrueType file this can read.
QByteArray preparedFace(const QByteArray& font, const FaceNames& names);

// The TrueType file a PDF embeds for `glyphs` of `font`: glyph i of the subset is glyphs[i]
// (the PDF numbers them so), the parts of composite glyphs after them. Empty when `font` is
// not a TrueType file this can read.
QByteArray documentSubset(const QByteArray& font, const QList<quint32>& glyphs);

// The prepared family's name, "" when its faces could not be registered (documents then
// draw with the document family). Registers the two faces on the first call (any thread).
QString preparedFamily();

// One document's use of the prepared faces: draws shaped runs of the document family in the
// prepared face of the same weight and size, keeps the glyphs in the order Qt numbers them in
// its subset (first use, after glyph 0) and the characters each glyph was shaped from.
class DocumentGlyphs {
public:
    // Draws `run` (shaped from `text`) at `at`; a run of another family is drawn as it is.
    void draw(QPainter& painter, const QGlyphRun& run, const QPointF& at, const QString& text);

    // `pdf` with the glyphs and the Unicode map of each prepared face it uses written in, as
    // an incremental update at its end (the rest stays byte for byte); unchanged when it
    // uses none. None when the writer's objects or trailer are not found: the document must
    // then be written without the prepared faces.
    std::optional<QByteArray> withFaces(QByteArray pdf) const;

private:
    // Looked up for every glyph drawn: flat tables by glyph, not hashes.
    struct Face {
        QList<quint32> order{0};       // subset number -> glyph
        QBitArray used{1, true};       // by glyph: in `order`
        QList<char32_t> characters;    // by glyph: the character it was shaped from, 0: none
        QHash<qint64, QRawFont> sizes; // prepared raw font per pixel size (x 1000)
    };
    Face faces_[2]; // regular, bold
};

} // namespace veltaro::pdf
