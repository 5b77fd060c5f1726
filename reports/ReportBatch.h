#pragma once

#include <QList>
#include <QStringList>
#include <QTextStream>

#include "services/CommandOptions.h"
#include "services/ConsoleDialogs.h"

// The banded reports written to a PDF file with no window, so a company can archive its
// borderôs and critiques from a script (the command "relatorio" of app/Commands.h), or their
// tables to a spreadsheet. It needs fonts, not a window system: a QGuiApplication must exist.
namespace zav::reports {

// The outputs: the printed pages, or the table as a spreadsheet.
inline constexpr Option kPdf{QLatin1String("pdf"), QLatin1String("ARQUIVO")};
inline constexpr Option kCsv{QLatin1String("csv"), QLatin1String("ARQUIVO")};
inline constexpr Option kXlsx{QLatin1String("xlsx"), QLatin1String("ARQUIVO")};

int runRelatorio(const CommandOptions& options, ConsoleDialogs& dialogs, QTextStream& out,
                 QTextStream& err);

// The row of "relatorio" in the command table, made from the table of reports
// (reports/ReportKinds.h): its usage lines, what it does, and its options.
QStringList relatorioUsage();
QString relatorioText();
QList<CommandOption> relatorioOptions();

}  // namespace zav::reports
