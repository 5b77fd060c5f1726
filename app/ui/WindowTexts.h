#pragma once

class QCoreApplication;

namespace zav::ui {

// What the windows are drawn with, set once before the first window: the stand-in for their
// font, the program's locale for the toolkit's own controls, and the toolkit's Portuguese texts.
// The program's start and the package's screenshot of the main window both use it.
void prepareWindowTexts(QCoreApplication& app);

}  // namespace zav::ui
