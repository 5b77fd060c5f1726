#include "support/CommandLineRun.h"

#include "app/CommandLine.h"

namespace zav::test {

std::optional<int> runCommandLine(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    return cli::run(arguments, out, err);
}

}  // namespace zav::test
