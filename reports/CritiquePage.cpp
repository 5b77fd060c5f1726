/*
 * Supplies the shared pieces of critique pages: fonts, header block, caption pairs, rules and
 * padded text. They work by changing the surface's current font and position, so the order of
 * calls matters and a caller sets its own font after a piece that changes it.
 */
#include "reports/CritiquePage.h"

#include <QFile>

#include "store/Installation.h"

namespace zav::reports {

QImage loadLogo() {
    const QString path = store::programPath(QStringLiteral("Logocor.gif"));
    if (!QFile::exists(path)) return QImage();
    return QImage(path);
}

void startFonts(DrawingSurface& surface) {
    surface.setFontName(QStringLiteral("Courier New"));
    surface.setFontSize(10);
    surface.setBold(false);
    surface.setFontSize(9);
}

void drawPageHeaderBlock(DrawingSurface& surface, const QImage& logo, int page, const QDate& today) {
    if (!logo.isNull()) surface.paintPicture(logo, 780, 100);
    surface.setFontSize(9);
    surface.setBold(false);
    drawAt(surface, 9000, 100, QStringLiteral("Emissão: ") + shortDate(today));
    // The page number is padded with zeros to four digits: 7 becomes 0007, and 12345 stays whole.
    drawAt(surface, 9000, 300,
           QStringLiteral("Página :       ") + QStringLiteral("%1").arg(page, 4, 10, QLatin1Char('0')));
}

void drawHeaderPair(DrawingSurface& surface, Twips y, const QString& caption, const QString& value) {
    surface.setFontSize(10);
    surface.setBold(true);
    drawAt(surface, 780, y, caption);
    surface.setFontSize(9);
    surface.setBold(false);
    drawAt(surface, 2000, y, value);
}

void drawRule(DrawingSurface& surface, Twips y) { surface.drawLine(kRuleLeft, y, kRuleRight, y); }

void drawAt(DrawingSurface& surface, Twips x, Twips y, const QString& text) {
    surface.setPosition(x, y);
    surface.printText(text);
}

QString padLeft(const QString& text, int width) {
    // "1.234,56" in width 15 gets seven blanks in front. Right edges line up only in a fixed-width
    // font, and longer text is never cut.
    return text.size() >= width ? text : QString(width - text.size(), QLatin1Char(' ')) + text;
}

// An invalid date gives an empty string.
QString shortDate(const QDate& date) { return date.toString(QStringLiteral("dd/MM/yyyy")); }

}  // namespace zav::reports
