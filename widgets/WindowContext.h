#pragma once

#include "services/RunContext.h"

class QWidget;

namespace zav::ui {

// The run context in the window tree: the main window (or a test) gives it to the top window,
// and every window reaches it through the windows that opened it, its parents. So a window
// opened by another needs nothing of its own to find the company, the register or the folder's
// bank, and nothing reaches them from outside the run.
void setRunContext(QWidget* window, RunContext* context);
// The context given to the window or, failing that, to the nearest of its parents. A window
// with none above it is a programming error: it stops the program.
RunContext& runContext(const QWidget* window);
bool hasRunContext(const QWidget* window);

}  // namespace zav::ui
