#pragma once

#include <QStringList>
#include <QTextStream>

#include <optional>

namespace zav::test {

// Runs a command line (arguments[0] is the program) in this process through the program's own
// parser and command table. Nothing when the line is the windowed program's.
std::optional<int> runCommandLine(const QStringList& arguments, QTextStream& out, QTextStream& err);

}  // namespace zav::test
