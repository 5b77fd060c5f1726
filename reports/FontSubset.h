#pragma once

#include <QByteArray>
#include <QRawFont>

#include <map>
#include <vector>

// A TrueType font cut down to the glyphs a document draws, for embedding in a PDF file. The
// subset numbers its glyphs in the order of their first use (0 stays the font's .notdef), so the
// drawing can name each glyph by its subset number as soon as it is drawn; the glyphs a composite
// glyph is built of are added when the file is made, after those. The file keeps the outlines,
// metrics and hinting of the glyphs kept; it has no character map, as a PDF font that names its
// glyphs directly needs none (the PDF file's own map gives each glyph its character).
//
//   FontSubset subset(QRawFont::fromFont(font));
//   const quint16 g = subset.glyphFor(fontGlyph);   // drawn as g
//   ...
//   const QByteArray ttf = subset.file();            // embedded as FontFile2
namespace zav::reports {

class FontSubset {
public:
    explicit FontSubset(const QRawFont& font);

    // The subset's number of the font's glyph `glyph`, given it at its first use.
    quint16 glyphFor(quint32 glyph);
    // The font's glyph of each subset number, in order.
    const std::vector<quint32>& glyphs() const { return m_glyphs; }
    // A tag of six capitals, the same for the same glyphs, that names the subset in the file
    // ("ABCDEF+Name").
    QByteArray tag() const;

    // The TrueType file of the subset; empty when the font's tables cannot be read.
    QByteArray file() const;

private:
    QRawFont m_font;
    std::vector<quint32> m_glyphs{0};
    std::map<quint32, quint16> m_numbers{{0, 0}};
};

}  // namespace zav::reports
