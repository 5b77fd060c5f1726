#pragma once

#include <QImage>

namespace zav::reports {

// The bank's logo at the top left of every report: the program's own artwork, drawn in code
// once per run. One image for every page, so a PDF embeds it once.
const QImage& bankLogo();

}  // namespace zav::reports
