#pragma once

#include <QString>
#include <QStringList>

#include <limits>
#include <optional>

class QPoint;
class QWidget;

namespace zav::bench {

// A figure no run could give. Printing it prints nothing on stdout: the benchmark says why on
// stderr and exits with a failure (exitStatus()), so a figure that was not taken never reads as 0.
inline constexpr double kNotMeasured = std::numeric_limits<double>::quiet_NaN();

// Peak resident memory of this process so far, in MB (VmHWM); kNotMeasured when unreadable.
double peakRssMb();
// Prints one figure as "name value unit", the value with a dot as the decimal separator
// whatever the locale. A value that is not a number (kNotMeasured, a ratio of one) is not
// printed: notMeasured() instead.
void print(const QString& name, double value, const QString& unit);
// Says on stderr that `name` could not be measured and why; the benchmark then fails.
void notMeasured(const QString& name, const QString& why);
// What a benchmark's main returns at its end: 1 when a figure could not be measured.
int exitStatus();
// A number as the figures print it (dot separator, `decimals` places), and back; the reading
// refuses anything else (a comma, an empty text).
QByteArray number(double value, int decimals);
std::optional<double> parseNumber(const QByteArray& text);
// The sqlcipher command-line tool running `script` on `database`: seconds, -1 when it fails.
double runSqlcipher(const QString& database, const QString& script);
// Replaces `to` by a copy of `from`.
bool freshCopy(const QString& from, const QString& to);
// A left click at `at` (widget coordinates), delivered at once without the event loop.
void click(QWidget* widget, const QPoint& at);
// A key pressed and released on `widget`, delivered at once without the event loop.
void press(QWidget* widget, int key);
// The i-th of a series of eight-digit accounts with a right check digit, in rising order.
QString validAccount(qint64 i);

// One run of a child process, timed from its start to its exit, with its peak resident memory.
struct ChildRun {
    bool ok = false;  // started and exited with status 0
    double seconds = 0;
    double peakMb = 0;
};
// Runs argv with stdin from inputFile (or /dev/null) and stdout and stderr to outputFile (or
// /dev/null; with keepStderr, stderr stays this process's). The child's peak memory counts this
// process's memory at the start too (the system carries it over), so measuring processes keep
// theirs small.
ChildRun runChild(const QStringList& argv, const QString& inputFile = QString(),
                  const QString& outputFile = QString(), bool keepStderr = false);

// The first lines of a script for the sqlcipher tool on a file of `password`: its key, then the
// program's engine settings (store/EngineSettings.h: page size, page cache, temporary store), so
// that the tool works on the file as the program does.
QByteArray toolSettings(const QString& password);

// On stderr: `what`, then what the program's run in `folder` wrote to its console.txt.
void printConsole(const char* what, const QString& folder);

// The program's executable, built beside the benchmarks.
QString programPath();

// The smallest of values (kNotMeasured when there is none).
double best(const QList<double>& values);

}  // namespace zav::bench
