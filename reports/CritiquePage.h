#pragma once

#include <QDate>
#include <QImage>
#include <QString>

#include "reports/DrawingSurface.h"

namespace zav::reports {

// What every code-drawn critique page shares: the page header block, the header pairs, the
// rules and the padded columns. Coordinates are twips from the page's top-left corner.

// Mode of a drawing routine: the on-screen preview or the printer.
enum Opc { Preview = 0, Printer = 1 };

constexpr Twips kRuleLeft = 780;
constexpr Twips kRuleRight = 11000;

// The logo "Logocor.gif" of the program's folder, loaded once per run of a routine; a null image
// when the file is missing or unreadable (the pages are then drawn without it).
QImage loadLogo();

// Every routine starts with "Courier New" 10 not bold, then 9.
void startFonts(DrawingSurface& surface);

// The page header block: the logo at 780,100 when there is one, "Emissão: " and today's date at
// 9000,100 and "Página : " with six blanks and the page number as "0000" at 9000,300, in
// Courier New 9 not bold.
void drawPageHeaderBlock(DrawingSurface& surface, const QImage& logo, int page, const QDate& today);

// A caption in 10 bold at x 780 and its value in 9 not bold at x 2000, on the same y; the font is
// left at 9 not bold.
void drawHeaderPair(DrawingSurface& surface, Twips y, const QString& caption, const QString& value);

// A horizontal rule from x 780 to x 11000.
void drawRule(DrawingSurface& surface, Twips y);

// Sets the current position and draws the text there in the current font.
void drawAt(DrawingSurface& surface, Twips x, Twips y, const QString& text);

// Right-aligns text in width characters by putting blanks in front (none when it is as long or
// longer).
QString padLeft(const QString& text, int width);

// dd/mm/yyyy.
QString shortDate(const QDate& date);

}  // namespace zav::reports
