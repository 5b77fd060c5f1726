#pragma once

#include <QImage>
#include <QRectF>

namespace zav::reports {

// The bank's logo at the top left of every report of the bank the program was written for: the
// program's own artwork, drawn in code once per run. One image for every page, so a PDF embeds
// it once.
const QImage& bankLogo();

// The program's own neutral mark, in the same place on the reports of any other bank (never a
// mark of the bank's): the ZAV disc, "ZAV" and "Débito Automático" over a rule. The same size
// as bankLogo(); its lower part is left white for the bank's name, which the report writes there
// as text.
const QImage& programMark();
// Where, in the mark's box, the bank's name goes (in the box's own units: the box scaled from
// the image's 420 x 164).
QRectF programMarkNameArea(const QRectF& box);

}  // namespace zav::reports
