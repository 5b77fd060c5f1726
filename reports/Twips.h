#pragma once

#include <QFont>
#include <QPointF>
#include <QString>

class QPainter;
class QPaintDevice;

// Reports and the code-drawn critique pages are laid out in twips (1/1440 inch, 20 per point),
// the unit their layouts are written in. Every surface (screen image, printer, PDF) draws through
// a painter scaled to twips, and every font is sized in twips, so a text measures the same on all
// of them.
namespace zav::reports {

using Twips = int;

constexpr Twips kTwipsPerPoint = 20;
constexpr Twips kTwipsPerInch = 1440;
// A4 portrait.
constexpr Twips kA4Width = 11906;
constexpr Twips kA4Height = 16838;

// A font of the given family and size in points, sized in twips (pixel size = points x 20), with
// kerning off and no hinting, so widths are the same on every device. "Arial" and "Courier New"
// resolve to their metric-compatible Liberation faces.
QFont reportFont(const QString& family, double points, bool bold = false);

// Scales the painter so one logical unit is one twip on the device (call on a fresh painter).
void beginTwips(QPainter& painter, const QPaintDevice& device);

// The advance of a single line of text in a report font, in twips, and the font's ascent (a
// text's top-left corner is its baseline less the ascent). The advances of the Latin-1
// characters are kept per font, so measuring a field costs no text shaping.
qreal textAdvance(const QFont& font, const QString& text);
qreal textAscent(const QFont& font);

// Text that must show whole in a box narrower than itself (a client's name of 30 characters, a
// long return-code description) is condensed to the box, never cut: this is the horizontal
// scale it is drawn at, 1 when it fits as it is, else the width over its advance.
qreal condensation(const QFont& font, const QString& text, qreal width);
// Draws one line of text whose baseline starts at `baseline`, condensed by `scaleX` (1: as is),
// in the painter's current font and pen.
void drawCondensed(QPainter& painter, const QPointF& baseline, const QString& text, qreal scaleX);

// Makes sure the layouts' font families resolve to metric-compatible faces (once per process).
void installFontSubstitutions();

}  // namespace zav::reports
