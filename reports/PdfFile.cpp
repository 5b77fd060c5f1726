/*
 * Drawing calls turn into PDF operators in a single content buffer, which endPage() compresses and
 * writes to the device, so only the current page is held in memory. Fonts and pictures gather over
 * the whole document and are written by finish(), since a font's subset and widths are settled
 * only after the last text. Objects get their numbers from reserve() before they are written,
 * which lets a page refer to resources that come later; m_offsets notes where each one begins, for
 * the closing table. The order is beginPage(), drawing, endPage() for each page, then finish()
 * once; drawing outside a page is ignored.
 */
#include "reports/PdfFile.h"

#include <QDateTime>
#include <QIODevice>
#include <QPainter>
#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace zav::reports {

namespace {

// A4 as the general PDF painter gives it, in points; a twip is a twentieth of a point.
constexpr int kPageWidthPoints = 595;
constexpr int kPageHeightPoints = 842;

// A number in the file's form: a dot, at most two decimals, whatever the locale.
void appendNumber(QByteArray& out, double value) {
    // Rounding once to whole hundredths lets the carry reach the integer part: 1.999 gives 200 and
    // prints "2", while 3.07 gives 307 and prints "3.07".
    const qint64 hundredths = std::llround(value * 100);
    const qint64 whole = hundredths / 100;
    qint64 part = std::llabs(hundredths % 100);
    // For -0.25 the whole part is 0, which prints without a sign, so the minus is added here.
    if (hundredths < 0 && whole == 0) out.append('-');
    out.append(QByteArray::number(whole));
    if (part != 0) {
        out.append('.');
        out.append(char('0' + part / 10));
        part %= 10;
        if (part != 0) out.append(char('0' + part));
    }
}

// Writes just the low 16 bits, so a character above the basic plane must be split into two units
// first.
void appendHex4(QByteArray& out, quint32 value) {
    static const char digits[] = "0123456789ABCDEF";
    out.append(digits[(value >> 12) & 15]).append(digits[(value >> 8) & 15]);
    out.append(digits[(value >> 4) & 15]).append(digits[value & 15]);
}

// A text of the document information: UTF-16 with its byte order mark, in hexadecimal.
QByteArray infoText(const QString& text) {
    QByteArray out("<FEFF");
    for (const QChar c : text) appendHex4(out, c.unicode());
    return out + '>';
}

QByteArray reference(int object) { return QByteArray::number(object) + " 0 R"; }

QByteArray compressed(const QByteArray& data) {
    return qCompress(data).mid(4);  // the zlib stream without Qt's length in front
}

// The font's PostScript name (its name table's sixth name), or one made of its family and style.
QByteArray postScriptName(const QRawFont& font) {
    // A PDF name ends at a space or a delimiter and '#' starts an escape in it, so those are
    // dropped along with non-ASCII characters: "Open Sans" becomes "OpenSans".
    auto clean = [](const QString& text) {
        QByteArray name;
        for (const QChar c : text)
            if (c.unicode() > 32 && c.unicode() < 127 && !QByteArray("()<>[]{}/%#").contains(char(c.unicode())))
                name.append(char(c.unicode()));
        return name;
    };
    const QByteArray table = font.fontTable("name");
    if (table.size() >= 6) {
        const auto at16 = [&](qsizetype offset) { return qFromBigEndian<quint16>(table.constData() + offset); };
        const int count = at16(2);
        const qsizetype strings = at16(4);
        // at16() checks no bounds itself. The table starts with a 6-byte header followed by
        // 12-byte records, and this condition keeps the whole record inside the table before it is
        // read.
        for (int i = 0; i < count && 6 + 12 * (i + 1) <= table.size(); ++i) {
            const qsizetype record = 6 + 12 * i;
            const quint16 platform = at16(record), id = at16(record + 6), length = at16(record + 8);
            const qsizetype offset = strings + at16(record + 10);
            if (id != 6 || offset + length > table.size()) continue;
            QString text;
            // Platforms 0 and 3 hold their names in big-endian UTF-16, two bytes a unit; names of
            // the others are read as one byte a character.
            if (platform == 3 || platform == 0) {
                for (qsizetype k = 0; k + 1 < length; k += 2) text.append(QChar(at16(offset + k)));
            } else {
                text = QString::fromLatin1(table.constData() + offset, length);
            }
            const QByteArray name = clean(text);
            // A name that cleans to nothing does not end the search; the next record is tried.
            if (!name.isEmpty()) return name;
        }
    }
    QByteArray name = clean(font.familyName());
    const QString style = font.styleName();
    if (!style.isEmpty() && style.compare(QLatin1String("Regular"), Qt::CaseInsensitive) != 0)
        name += '-' + clean(style);
    return name.isEmpty() ? QByteArray("Font") : name;
}


// A font at the size of its em, and its design units as the thousandths of the em a PDF font
// is measured in.
struct FontUnits {
    // With the pixel size equal to the em, the metrics Qt returns are in design units. For an em
    // of 2048, an advance of 1024 becomes 500 thousandths. A font that reports no em gets 1000,
    // which also avoids a division by zero.
    explicit FontUnits(const QRawFont& raw)
        : design(raw), em(raw.unitsPerEm() > 0 ? raw.unitsPerEm() : 1000) {
        design.setPixelSize(em);
    }
    QByteArray of(qreal designUnits) const { return QByteArray::number(qRound(designUnits * 1000 / em)); }

    QRawFont design;
    qreal em;
};

// The /W array: each glyph used (by its subset number) with its advance.
QByteArray glyphWidths(const std::map<quint16, char32_t>& used, const FontSubset& subset, const FontUnits& units) {
    QByteArray widths("[");
    for (const auto& entry : used) {
        QPointF advance;
        // The raw font knows only its own glyph numbers, so the subset number is turned back
        // before the advance is asked for; the array is still keyed by the subset number.
        quint32 g = subset.glyphs().at(entry.first);
        units.design.advancesForGlyphIndexes(&g, &advance, 1);
        widths += QByteArray::number(entry.first) + " [" + units.of(advance.x()) + "] ";
    }
    return widths + ']';
}

// The font's box from its head table, or the whole em when the table is short.
QByteArray fontBox(const QRawFont& raw, const FontUnits& units) {
    const QByteArray head = raw.fontTable("head");
    if (head.size() < 54) return "[0 0 1000 1000]";
    // The four corners are read as signed 16-bit values, since a font's box usually reaches below
    // the baseline and so has negative coordinates.
    auto at = [&](int offset) { return qreal(qFromBigEndian<qint16>(head.constData() + offset)); };
    return '[' + units.of(at(36)) + ' ' + units.of(at(38)) + ' ' + units.of(at(40)) + ' ' + units.of(at(42)) + ']';
}

// One glyph's line of the map: the glyph and its character in UTF-16 (a surrogate pair above the
// basic plane).
void appendGlyphCharacter(QByteArray& pairs, quint32 glyph, char32_t character) {
    appendHex4(pairs.append('<'), glyph);
    pairs.append("> <");
    if (character > 0xFFFF) {
        // For U+1F600, v is 0xF600: the top ten bits give D83D and the low ten give DE00.
        const char32_t v = character - 0x10000;
        appendHex4(pairs, 0xD800 + (v >> 10));
        appendHex4(pairs, 0xDC00 + (v & 0x3FF));
    } else {
        appendHex4(pairs, quint32(character));
    }
    pairs.append(">\n");
}

// The map from the glyphs used back to their characters, which lets a reader copy and search
// the text; in blocks of at most 100, the most a block may hold.
QByteArray toUnicodeMap(const std::map<quint16, char32_t>& used) {
    QByteArray cmap;
    QByteArray pairs;
    int inBlock = 0;
    for (const auto& [glyph, character] : used) {
        appendGlyphCharacter(pairs, glyph, character);
        // 250 glyphs make two full blocks and one of 50. With exactly 100 the counter is back at
        // 0, so no empty block follows.
        if (++inBlock == 100) {
            cmap += "100 beginbfchar\n" + pairs + "endbfchar\n";
            pairs.clear();
            inBlock = 0;
        }
    }
    if (inBlock > 0) cmap += QByteArray::number(inBlock) + " beginbfchar\n" + pairs + "endbfchar\n";
    return "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
           "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
           "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
           "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n" +
           cmap + "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
}

}  // namespace

PdfFile::PdfFile(QIODevice& out, const QString& title, const QString& creator)
    : m_out(out), m_title(title), m_creator(creator) {
    write("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n");
    // This must stay the first reservation: finish() writes the catalogue as object 1 and the
    // trailer names it by that number.
    reserve();  // 1: the catalogue
    m_pages = reserve();
    m_resources = reserve();
    m_content.reserve(64 * 1024);
}

// Writes nothing: without a call to finish() the file has no fonts, page tree or cross-reference
// table.
PdfFile::~PdfFile() = default;

// Numbers start at 1, so object n has its offset at index n - 1. The 0 stands until beginObject()
// fills it in, so each number handed out has to be written before finish() builds the table.
int PdfFile::reserve() {
    m_offsets.push_back(0);
    return int(m_offsets.size());
}

void PdfFile::write(const QByteArray& bytes) {
    // The first short write stops all later output, and m_ok stays false. Callers can therefore
    // chain writes and look at the result once.
    if (!m_ok) return;
    if (m_out.write(bytes) != bytes.size()) m_ok = false;
    // Bytes are counted here from the header on rather than asked of the device, so the offsets
    // also hold on a sequential one.
    m_position += bytes.size();
}

bool PdfFile::beginObject(int object) {
    // Noted before the header is written, because the cross-reference table must point at the
    // object's number itself.
    m_offsets[size_t(object - 1)] = m_position;
    write(QByteArray::number(object) + " 0 obj\n");
    return m_ok;
}

bool PdfFile::writeStream(int object, const QByteArray& dictionary, const QByteArray& data, bool compress) {
    // The length goes in the dictionary ahead of the data, so the body is compressed first.
    // /Length covers those bytes alone, not the newline before "endstream".
    const QByteArray body = compress ? compressed(data) : data;
    beginObject(object);
    write("<<" + dictionary + (compress ? " /Filter /FlateDecode" : "") + " /Length " +
          QByteArray::number(body.size()) + " >>\nstream\n");
    write(body);
    write("\nendstream\nendobj\n");
    return m_ok;
}

// The matrix written here divides twips by 20 and flips the y axis: y 0 lands at 842 points, the
// sheet's top edge, and y 16840 at 0.
void PdfFile::beginPage() {
    m_content.resize(0);
    // Twips from the top left corner, as the canvas has them; rules three quarters of a point.
    m_content.append("0.05 0 0 -0.05 0 ").append(QByteArray::number(kPageHeightPoints)).append(" cm\n");
    m_content.append(QByteArray::number(PainterCanvas::kRuleWidth)).append(" w 0 J 0 g 0 G\n");
    m_inPage = true;
    m_lastFont = nullptr;
}

bool PdfFile::endPage() {
    if (!m_inPage) return false;
    // Content ending in "Tj" means placeText() left its text block open; it has to be closed
    // before the stream ends.
    if (m_content.endsWith("Tj\n")) m_content.append("ET\n");
    m_inPage = false;
    const int content = reserve();
    const int page = reserve();
    m_pageObjects.push_back(page);
    writeStream(content, QByteArray(), m_content, true);
    beginObject(page);
    write("<< /Type /Page /Parent " + reference(m_pages) + " /MediaBox [0 0 " +
          QByteArray::number(kPageWidthPoints) + ' ' + QByteArray::number(kPageHeightPoints) + "] /Resources " +
          reference(m_resources) + " /Contents " + reference(content) + " >>\nendobj\n");
    return m_ok;
}

PdfFile::Font& PdfFile::fontFor(const QFont& font) {
    if (m_lastFont && font == m_lastQFont) return *m_lastFont;
    // The size is not in the key, so a family at 10 and at 14 pixels shares one embedded font and
    // one subset; placeText() gives the size with each text.
    const QString key = font.family() + QLatin1Char('|') + QString::number(font.weight()) + QLatin1Char('|') +
                        QString::number(int(font.style()));
    Font*& found = m_fontByKey[key];
    if (!found) {
        auto made = std::make_unique<Font>(QRawFont::fromFont(font));
        made->number = int(m_fonts.size()) + 1;
        made->object = reserve();
        // writeFont() finds these four by adding 1 to 4 to the font's object number, so no other
        // reservation may come between them.
        for (int part = 0; part < 4; ++part) reserve();  // CID font, descriptor, file, characters
        found = made.get();
        // The fonts are held by pointer, so those kept in m_fontByKey and m_lastFont stay valid
        // when the vector grows.
        m_fonts.push_back(std::move(made));
    }
    m_lastQFont = font;
    m_lastFont = found;
    return *found;
}

void PdfFile::drawText(const QRect& box, int flags, const QString& text, const QFont& font) {
    qreal x = box.left();
    if (flags & (Qt::AlignHCenter | Qt::AlignRight)) {
        // In a box 2000 wide, a text of 1500 leaves 500: right-aligned it moves by 500, centred by
        // 250. A text wider than its box makes this negative and sticks out on the left, or on
        // both sides when centred.
        const qreal spare = box.width() - textAdvance(font, text);
        x += (flags & Qt::AlignRight) ? spare : spare / 2;
    }
    placeText(x, box.top() + textAscent(font), 1.0, text, font);
}

void PdfFile::drawCondensedText(const QRect& box, const QString& text, const QFont& font, qreal scaleX) {
    // Condensed, the text fills its box from edge to edge whatever its alignment.
    placeText(box.left(), box.top() + textAscent(font), scaleX, text, font);
}

void PdfFile::placeText(qreal x, qreal baseline, qreal scaleX, const QString& text, const QFont& font) {
    if (text.isEmpty() || !m_inPage) return;
    Font& f = fontFor(font);
    quint32 glyphs[256];
    std::vector<quint32> many;
    quint32* g = glyphs;
    if (text.size() > 256) {
        many.resize(size_t(text.size()));
        g = many.data();
    }
    // On the way in this is the room in the buffer, on the way out the number of glyphs. A failure
    // returns before anything is appended, so the page's content stays well formed.
    int count = int(text.size());
    if (!f.raw.glyphIndexesForChars(text.constData(), int(text.size()), g, &count)) return;
    // The character of each glyph, for the text's search and copy.
    const bool plain = count == text.size();
    // Fewer glyphs than UTF-16 units points to surrogate pairs, so the text is taken by code point
    // to match glyphs again: a letter and an emoji are three units but two glyphs.
    const QList<uint> points = plain ? QList<uint>() : text.toUcs4();
    for (int i = 0; i < count; ++i) {
        g[i] = f.subset.glyphFor(g[i]);
        // The first character drawn with a glyph is the one kept, so two characters sharing a
        // glyph are both copied out as the first.
        if (f.used.find(quint16(g[i])) != f.used.end()) continue;
        f.used.emplace(quint16(g[i]), plain ? char32_t(text.at(i).unicode()) : char32_t(points.value(i)));
    }

    // Texts in a row share one text block, and the "Tj" ending is the only mark that it is open.
    // Any new operator that may follow a text must first close it, as drawLine() does.
    if (!m_content.endsWith("Tj\n")) m_content.append("BT\n");
    m_content.append("/F").append(QByteArray::number(f.number)).append(' ');
    // The font must be sized in pixels, which count as twips here; QFont gives -1 for one sized in
    // points.
    m_content.append(QByteArray::number(font.pixelSize())).append(" Tf ");
    if (scaleX < 1.0) {
        m_content.append(QByteArray::number(scaleX, 'f', 4)).append(" 0 0 -1 ");
    } else {
        // The -1 turns the glyphs upright again, as the page's matrix flips the y axis. A scale of
        // 1 or more is drawn at natural width.
        m_content.append("1 0 0 -1 ");
    }
    appendNumber(m_content, x);
    m_content.append(' ');
    appendNumber(m_content, baseline);
    m_content.append(" Tm <");
    for (int i = 0; i < count; ++i) appendHex4(m_content, g[i]);
    m_content.append("> Tj\n");
}

void PdfFile::drawLine(const QPoint& from, const QPoint& to) {
    if (!m_inPage) return;
    // Path operators are not allowed inside a text block.
    if (m_content.endsWith("Tj\n")) m_content.append("ET\n");
    m_content.append(QByteArray::number(from.x())).append(' ').append(QByteArray::number(from.y())).append(" m ");
    m_content.append(QByteArray::number(to.x())).append(' ').append(QByteArray::number(to.y())).append(" l S\n");
}

void PdfFile::fillRect(const QRect& box, const QColor& color) {
    if (!m_inPage) return;
    if (m_content.endsWith("Tj\n")) m_content.append("ET\n");
    // In its own graphics state, so the text after it stays black.
    m_content.append("q ").append(QByteArray::number(color.redF(), 'f', 3)).append(' ');
    m_content.append(QByteArray::number(color.greenF(), 'f', 3)).append(' ');
    m_content.append(QByteArray::number(color.blueF(), 'f', 3)).append(" rg ");
    m_content.append(QByteArray::number(box.left())).append(' ').append(QByteArray::number(box.top())).append(' ');
    m_content.append(QByteArray::number(box.width())).append(' ').append(QByteArray::number(box.height()));
    m_content.append(" re f Q\n");
}

void PdfFile::drawImage(const QRect& box, const QImage& image) {
    if (!m_inPage || image.isNull()) return;
    if (m_content.endsWith("Tj\n")) m_content.append("ET\n");
    // Copies of a QImage that share their pixels have the same cache key, so a logo repeated on
    // every page is embedded once.
    auto found = std::find_if(m_pictures.begin(), m_pictures.end(),
                              [&](const Picture& p) { return p.image.cacheKey() == image.cacheKey(); });
    if (found == m_pictures.end()) {
        m_pictures.push_back({int(m_pictures.size()) + 1, reserve(), image});
        // push_back() may move the vector's storage, so the iterator is taken afresh.
        found = m_pictures.end() - 1;
    }
    // PDF draws an image in a unit square with y upwards, hence the negative height and the shift
    // to the bottom edge. A 300 by 400 box at (100, 200) gives "300 0 0 -400 100 600", which puts
    // the image's top at 600 - 400 = 200.
    m_content.append("q ").append(QByteArray::number(box.width())).append(" 0 0 ");
    m_content.append(QByteArray::number(-box.height())).append(' ').append(QByteArray::number(box.left()));
    m_content.append(' ').append(QByteArray::number(box.top() + box.height()));
    m_content.append(" cm /Im").append(QByteArray::number(found->number)).append(" Do Q\n");
}

bool PdfFile::writePicture(const Picture& picture) {
    // On white, as it shows on paper.
    QImage rgb(picture.image.size(), QImage::Format_RGB888);
    // The RGB format has no alpha, so transparent parts take on this white.
    rgb.fill(Qt::white);
    {
        // The inner block ends the painter before the pixels are read.
        QPainter painter(&rgb);
        painter.drawImage(0, 0, picture.image);
    }
    QByteArray data;
    data.reserve(qsizetype(rgb.width()) * rgb.height() * 3);
    // Copied line by line because QImage pads lines to four bytes: a row 5 pixels wide takes 16
    // bytes, of which 15 belong in the stream.
    for (int y = 0; y < rgb.height(); ++y)
        data.append(reinterpret_cast<const char*>(rgb.constScanLine(y)), qsizetype(rgb.width()) * 3);
    return writeStream(picture.object,
                       " /Type /XObject /Subtype /Image /Width " + QByteArray::number(rgb.width()) + " /Height " +
                           QByteArray::number(rgb.height()) + " /ColorSpace /DeviceRGB /BitsPerComponent 8",
                       data, true);
}

bool PdfFile::writeFont(const Font& font) {
    const int type0 = font.object, cid = type0 + 1, descriptor = type0 + 2, file = type0 + 3, toUnicode = type0 + 4;
    // A subset is named with its tag before the font's own name.
    const QByteArray name = font.subset.tag() + '+' + postScriptName(font.raw);
    const FontUnits units(font.raw);
    beginObject(type0);
    write("<< /Type /Font /Subtype /Type0 /BaseFont /" + name + " /Encoding /Identity-H /DescendantFonts [" +
          reference(cid) + "] /ToUnicode " + reference(toUnicode) + " >>\nendobj\n");
    beginObject(cid);
    // With both Identity maps, the two-byte codes in the page text are directly the glyph numbers
    // of the embedded subset.
    write("<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + name +
          " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor " +
          reference(descriptor) + " /CIDToGIDMap /Identity /DW 1000 /W " + glyphWidths(font.used, font.subset, units) +
          " >>\nendobj\n");
    // Qt gives the descent as a positive distance, while PDF wants it below the baseline, hence
    // the minus.
    beginObject(descriptor);
    write("<< /Type /FontDescriptor /FontName /" + name + " /Flags 32 /FontBBox " + fontBox(font.raw, units) +
          " /ItalicAngle 0 /Ascent " + units.of(units.design.ascent()) + " /Descent " +
          units.of(-units.design.descent()) + " /CapHeight " + units.of(units.design.capHeight()) +
          " /StemV 80 /FontFile2 " + reference(file) + " >>\nendobj\n");
    const QByteArray ttf = font.subset.file();
    // /Length1 is the font file's size before compression; /Length, added by writeStream(), is the
    // size after it.
    writeStream(file, " /Length1 " + QByteArray::number(ttf.size()), ttf, true);
    writeStream(toUnicode, QByteArray(), toUnicodeMap(font.used), true);
    return m_ok;
}

bool PdfFile::finish() {
    if (m_inPage) endPage();
    for (const auto& font : m_fonts) writeFont(*font);
    for (const Picture& picture : m_pictures) writePicture(picture);

    QByteArray fonts, pictures;
    for (const auto& font : m_fonts) fonts += " /F" + QByteArray::number(font->number) + ' ' + reference(font->object);
    for (const Picture& p : m_pictures) pictures += " /Im" + QByteArray::number(p.number) + ' ' + reference(p.object);
    // One resource dictionary serves all the pages, so it lists each font and picture of the
    // document.
    beginObject(m_resources);
    write("<< /ProcSet [/PDF /Text /ImageC] /Font <<" + fonts + " >> /XObject <<" + pictures + " >> >>\nendobj\n");

    QByteArray kids;
    kids.reserve(qsizetype(m_pageObjects.size()) * 10);
    for (const int page : m_pageObjects) kids += reference(page) + ' ';
    beginObject(m_pages);
    write("<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(qint64(m_pageObjects.size())) +
          " >>\nendobj\n");
    beginObject(1);
    write("<< /Type /Catalog /Pages " + reference(m_pages) + " >>\nendobj\n");
    // Reserved before the table is built, so that the table and /Size count it too.
    const int info = reserve();
    beginObject(info);
    write("<< /Title " + infoText(m_title) + " /Creator " + infoText(m_creator) + " /CreationDate (D:" +
          QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() + "Z) >>\nendobj\n");

    const qint64 table = m_position;
    QByteArray xref = "xref\n0 " + QByteArray::number(qint64(m_offsets.size()) + 1) + "\n0000000000 65535 f \n";
    // Each entry must be exactly 20 bytes, as readers jump to them by index; the space before the
    // newline is part of that. The count is one above the number of objects because entry 0 heads
    // the free list.
    for (const qint64 offset : m_offsets) xref += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    write(xref);
    write("trailer\n<< /Size " + QByteArray::number(qint64(m_offsets.size()) + 1) + " /Root 1 0 R /Info " +
          reference(info) + " >>\nstartxref\n" + QByteArray::number(table) + "\n%%EOF\n");
    return m_ok;
}

}  // namespace zav::reports
