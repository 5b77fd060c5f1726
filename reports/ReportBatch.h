#pragma once

#include <QTextStream>

#include "services/CommandOptions.h"
#include "services/ConsoleDialogs.h"

// The banded reports written to a PDF file with no window, so a company can archive its
// borderôs and critiques from a script (the command "relatorio" of app/Commands.h). It needs
// fonts, not a window system: a QGuiApplication must exist.
namespace zav::reports {

int runRelatorio(const CommandOptions& options, ConsoleDialogs& dialogs, QTextStream& out, QTextStream& err);

}  // namespace zav::reports
