/*
 * Measures and draws single lines of text in twips. The measuring functions share a cache of font
 * tables, one cache per thread, in which a font's Latin-1 advances are worked out once and then
 * only added up. A caller typically gets a font from reportFont, asks condensation how far a text
 * must shrink to fit its box, and hands that scale to drawCondensed on a painter prepared by
 * beginTwips.
 */
#include "reports/Twips.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>

#include <array>
#include <memory>
#include <vector>

namespace zav::reports {

// The static's initialiser runs on the first call alone, and C++ makes that safe across threads,
// so reportFont can call this every time.
void installFontSubstitutions() {
    static const bool done = [] {
        QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
        QFont::insertSubstitution(QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"));
        QFont::insertSubstitution(QStringLiteral("Lucida Console"), QStringLiteral("Liberation Mono"));
        return true;
    }();
    (void)done;
}

QFont reportFont(const QString& family, double points, bool bold) {
    installFontSubstitutions();
    QFont font(family);
    // The pixel size is a whole number: 8.25 points give 165, and finer fractions are rounded.
    font.setPixelSize(qRound(points * kTwipsPerPoint));
    font.setBold(bold);
    font.setKerning(false);
    font.setHintingPreference(QFont::PreferNoHinting);
    if (family.compare(QLatin1String("Courier New"), Qt::CaseInsensitive) == 0)
        font.setStyleHint(QFont::TypeWriter);
    return font;
}

namespace {

// One report font's metrics. Kerning is off in report fonts, and a ligature only narrows a
// text, so the sum of the characters' advances is the text's advance (at most a hair wider).
struct FontTable {
    QString family;
    int pixelSize;
    bool bold;
    bool italic;
    QFontMetricsF metrics;
    std::array<qreal, 256> advance;

    explicit FontTable(const QFont& font)
        : family(font.family()), pixelSize(font.pixelSize()), bold(font.bold()), italic(font.italic()), metrics(font) {
        for (int c = 0; c < 256; ++c) advance[c] = metrics.horizontalAdvance(QChar(c));
    }
    bool matches(const QFont& font) const {
        return pixelSize == font.pixelSize() && bold == font.bold() && italic == font.italic() && family == font.family();
    }
};

// The last table used is tried first, since runs of text tend to share a font. Tables sit behind
// unique_ptr so that growth of the vector does not move them; `last` and the references handed out
// stay valid.
const FontTable& tableFor(const QFont& font) {
    static thread_local std::vector<std::unique_ptr<FontTable>> tables;
    static thread_local const FontTable* last = nullptr;
    if (last && last->matches(font)) return *last;
    for (const auto& t : tables)
        if (t->matches(font)) return *(last = t.get());
    tables.push_back(std::make_unique<FontTable>(font));
    return *(last = tables.back().get());
}

}  // namespace

qreal textAdvance(const QFont& font, const QString& text) {
    const FontTable& table = tableFor(font);
    qreal sum = 0;
    for (const QChar c : text) {
        // One character beyond Latin-1 discards the sum and has the whole text measured by Qt.
        if (c.unicode() > 255) return table.metrics.horizontalAdvance(text);
        sum += table.advance[c.unicode()];
    }
    return sum;
}

qreal textAscent(const QFont& font) { return tableFor(font).metrics.ascent(); }

qreal condensation(const QFont& font, const QString& text, qreal width) {
    const qreal advance = textAdvance(font, text);
    // An advance of 2000 in a width of 1500 gives 0.75. An empty text or a width of zero or less
    // gives 1, which also avoids dividing by zero.
    return advance <= width || advance <= 0 || width <= 0 ? 1.0 : width / advance;
}

void drawCondensed(QPainter& painter, const QPointF& baseline, const QString& text, qreal scaleX) {
    if (scaleX >= 1.0) {
        painter.drawText(baseline, text);
        return;
    }
    const QTransform before = painter.transform();
    // Moving the origin to the baseline first keeps the text's start in place; scaling alone would
    // shift its x as well.
    painter.translate(baseline);
    painter.scale(scaleX, 1.0);
    painter.drawText(QPointF(0, 0), text);
    painter.setTransform(before);
}

void beginTwips(QPainter& painter, const QPaintDevice& device) {
    // The scale multiplies what the painter already has, so a second call would compound it. At
    // 720 dpi a twip is half a device pixel.
    painter.scale(device.logicalDpiX() / double(kTwipsPerInch), device.logicalDpiY() / double(kTwipsPerInch));
}

}  // namespace zav::reports
