#pragma once

#include <QStringList>
#include <QTextStream>

#include <optional>

// The banded reports written to a PDF file with no window, so a company can archive its
// borderôs and critiques from a script:
//
//   zav [--data DIR] relatorio clientes|totais|bordero --lote N|critica --retorno N --pdf FILE
//
// Exit codes as the other batch runs: 0 written; 1 refused or failed (no database, no such lot
// or return, the file could not be written); 2 wrong use of the command line.
namespace zav::reports {

// True when the command line names the report run (it needs fonts, not a window system).
bool isReportBatch(int argc, char* argv[]);

// Runs it; nothing when the arguments do not name it. A QGuiApplication must exist.
std::optional<int> runReportBatch(const QStringList& arguments);
std::optional<int> runReportBatch(const QStringList& arguments, QTextStream& out, QTextStream& err);

QString reportBatchUsage();

}  // namespace zav::reports
