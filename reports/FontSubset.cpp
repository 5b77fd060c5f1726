#include "reports/FontSubset.h"

#include <QCryptographicHash>
#include <QtEndian>

#include <algorithm>

namespace zav::reports {

namespace {

quint16 at16(const QByteArray& data, qsizetype at) {
    return at >= 0 && at + 2 <= data.size() ? qFromBigEndian<quint16>(data.constData() + at) : 0;
}
quint32 at32(const QByteArray& data, qsizetype at) {
    return at >= 0 && at + 4 <= data.size() ? qFromBigEndian<quint32>(data.constData() + at) : 0;
}
void put16(QByteArray& data, qsizetype at, quint16 value) { qToBigEndian<quint16>(value, data.data() + at); }
void put32(QByteArray& data, qsizetype at, quint32 value) { qToBigEndian<quint32>(value, data.data() + at); }
void append16(QByteArray& data, quint16 value) {
    data.append(char(value >> 8)).append(char(value & 0xFF));
}
void append32(QByteArray& data, quint32 value) {
    append16(data, quint16(value >> 16));
    append16(data, quint16(value & 0xFFFF));
}
void padTo4(QByteArray& data) {
    while (data.size() % 4) data.append('\0');
}

quint32 checksum(const QByteArray& data) {
    QByteArray padded = data;
    padTo4(padded);
    quint32 sum = 0;
    for (qsizetype i = 0; i < padded.size(); i += 4) sum += at32(padded, i);
    return sum;
}

// Where a composite glyph names the glyphs it is made of: the offset of each component's glyph
// number in the glyph's data. A simple glyph (or an empty one) has none.
std::vector<qsizetype> componentPlaces(const QByteArray& glyph) {
    enum : quint16 { ArgsAreWords = 0x1, Scale = 0x8, MoreComponents = 0x20, XYScale = 0x40, TwoByTwo = 0x80 };
    std::vector<qsizetype> places;
    if (glyph.size() < 10 || qint16(at16(glyph, 0)) >= 0) return places;
    qsizetype offset = 10;  // after the number of contours and the box
    quint16 flags = 0;
    do {
        if (offset + 4 > glyph.size()) break;
        flags = at16(glyph, offset);
        places.push_back(offset + 2);
        offset += 4 + ((flags & ArgsAreWords) ? 4 : 2);
        if (flags & Scale) offset += 2;
        else if (flags & XYScale) offset += 4;
        else if (flags & TwoByTwo) offset += 8;
    } while (flags & MoreComponents);
    return places;
}

// The outlines of a font as its glyf and loca tables keep them.
struct Outlines {
    QByteArray glyf, loca;
    bool longOffsets = false;
    quint32 count = 0;

    QByteArray of(quint32 glyph) const {
        if (glyph >= count) return {};
        const quint32 start = longOffsets ? at32(loca, 4 * glyph) : 2u * at16(loca, 2 * glyph);
        const quint32 end = longOffsets ? at32(loca, 4 * (glyph + 1)) : 2u * at16(loca, 2 * (glyph + 1));
        if (end < start || end > quint32(glyf.size())) return {};
        return glyf.mid(start, end - start);
    }
};

// One glyph's advance and left side bearing, as the font's horizontal metrics give them (the
// glyphs past the last full entry share its advance).
void appendMetric(QByteArray& out, const QByteArray& hmtx, quint32 fullEntries, quint32 glyph) {
    const quint32 last = fullEntries - 1;
    append16(out, at16(hmtx, 4 * std::min(glyph, last)));
    append16(out, glyph < fullEntries ? at16(hmtx, 4 * glyph + 2) : at16(hmtx, 4 * fullEntries + 2 * (glyph - fullEntries)));
}

struct Table {
    QByteArray tag, data;
};

// A TrueType file of the tables, in the order given (the tags' order), with its directory and the
// whole file's checksum in the head table.
QByteArray fontFile(const std::vector<Table>& tables) {
    const quint16 count = quint16(tables.size());
    quint16 power = 1, log = 0;
    while (power * 2 <= count) {
        power *= 2;
        ++log;
    }
    QByteArray out(12 + 16 * count, '\0');
    put32(out, 0, 0x00010000);
    put16(out, 4, count);
    put16(out, 6, quint16(power * 16));
    put16(out, 8, log);
    put16(out, 10, quint16(count * 16 - power * 16));
    qsizetype record = 12, head = -1;
    for (const Table& t : tables) {
        std::copy(t.tag.begin(), t.tag.end(), out.begin() + record);
        put32(out, record + 4, checksum(t.data));
        put32(out, record + 8, quint32(out.size()));
        put32(out, record + 12, quint32(t.data.size()));
        if (t.tag == "head") head = out.size();
        out.append(t.data);
        padTo4(out);
        record += 16;
    }
    if (head >= 0) put32(out, head + 8, 0xB1B0AFBAu - checksum(out));
    return out;
}

}  // namespace

FontSubset::FontSubset(const QRawFont& font) : m_font(font) {}

quint16 FontSubset::glyphFor(quint32 glyph) {
    const auto [found, added] = m_numbers.emplace(glyph, quint16(m_glyphs.size()));
    if (added) m_glyphs.push_back(glyph);
    return found->second;
}

QByteArray FontSubset::tag() const {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const quint32 glyph : m_glyphs) hash.addData(QByteArray::number(glyph) + ' ');
    const QByteArray digest = hash.result();
    QByteArray tag;
    for (int i = 0; i < 6; ++i) tag.append(char('A' + quint8(digest.at(i)) % 26));
    return tag;
}

QByteArray FontSubset::file() const {
    const QByteArray head = m_font.fontTable("head"), hhea = m_font.fontTable("hhea");
    const QByteArray maxp = m_font.fontTable("maxp"), hmtx = m_font.fontTable("hmtx");
    const Outlines outlines{m_font.fontTable("glyf"), m_font.fontTable("loca"), at16(head, 50) == 1, at16(maxp, 4)};
    const quint32 fullMetrics = at16(hhea, 34);
    if (head.size() < 54 || hhea.size() < 36 || maxp.size() < 6 || outlines.glyf.isEmpty() || fullMetrics == 0)
        return {};

    // The glyphs drawn, then the components of composites, each under its subset number.
    std::vector<quint32> kept = m_glyphs;
    std::map<quint32, quint16> numbers = m_numbers;
    QByteArray glyf, loca, metrics;
    for (size_t i = 0; i < kept.size(); ++i) {
        const quint32 glyph = kept[i];
        QByteArray data = outlines.of(glyph);
        for (const qsizetype place : componentPlaces(data)) {
            const auto [found, added] = numbers.emplace(at16(data, place), quint16(kept.size()));
            if (added) kept.push_back(found->first);
            put16(data, place, found->second);
        }
        append32(loca, quint32(glyf.size()));
        glyf += data;
        padTo4(glyf);
        appendMetric(metrics, hmtx, fullMetrics, glyph);
    }
    append32(loca, quint32(glyf.size()));

    const quint16 count = quint16(kept.size());
    QByteArray newHead = head, newHhea = hhea, newMaxp = maxp;
    put32(newHead, 8, 0);   // the file's checksum, set when the file is made
    put16(newHead, 50, 1);  // long offsets in loca
    put16(newHhea, 34, count);
    put16(newMaxp, 4, count);
    std::vector<Table> tables;
    const auto keep = [&](const char* tag, const QByteArray& data) {
        if (!data.isEmpty()) tables.push_back({QByteArray(tag), data});
    };
    keep("OS/2", m_font.fontTable("OS/2"));
    keep("cvt ", m_font.fontTable("cvt "));
    keep("fpgm", m_font.fontTable("fpgm"));
    keep("glyf", glyf);
    keep("head", newHead);
    keep("hhea", newHhea);
    keep("hmtx", metrics);
    keep("loca", loca);
    keep("maxp", newMaxp);
    keep("name", m_font.fontTable("name"));
    // The glyphs' names would name the font's glyphs, not the subset's: a table without names.
    QByteArray post = m_font.fontTable("post").left(32);
    if (post.size() == 32) {
        put32(post, 0, 0x00030000);
        keep("post", post);
    }
    keep("prep", m_font.fontTable("prep"));
    return fontFile(tables);
}

}  // namespace zav::reports
