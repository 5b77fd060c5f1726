/*
 * Runs the program's command line inside the test process and collects its exit status and output.
 * runInFolder() puts the folder option in front, runCommand() the program name, and
 * runCommandLine() hands the line to cli::run().
 */
#include "support/CommandLineRun.h"

#include "app/CommandLine.h"

namespace zav::test {

std::optional<int> runCommandLine(const QStringList& arguments, QTextStream& out,
                                  QTextStream& err) {
    return cli::run(arguments, out, err);
}

CommandRun runCommand(const QStringList& arguments) {
    CommandRun run;
    QTextStream out(&run.out), err(&run.err);
    run.code =
        runCommandLine(QStringList{QStringLiteral("zav")} + arguments, out, err).value_or(-1);
    return run;
}

CommandRun runInFolder(const QString& folder, const QStringList& arguments) {
    return runCommand(QStringList{QStringLiteral("--data"), folder} + arguments);
}

}  // namespace zav::test
