/*
 * Takes and prints the benchmarks' figures, and supplies the child runs, input events, accounts
 * and tool settings they need. A figure that could not be taken travels as NaN: print() hands it
 * to notMeasured(), which writes the reason on stderr and raises a process-wide flag. exitStatus()
 * reads that flag, so main asks for it after its last figure.
 */
#include "BenchSupport.h"

#include "store/EngineSettings.h"
#include "store/Suporte.h"

#include <QApplication>
#include <QFile>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QProcess>
#include <QKeyEvent>
#include <QWidget>
#include <QTextStream>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

extern char** environ;

namespace zav::bench {

double peakRssMb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return kNotMeasured;
    const QList<QByteArray> lines = status.readAll().split('\n');
    for (const QByteArray& line : lines) {
        if (line.startsWith("VmHWM:")) {
            // Dropping the six characters of the label leaves padding, a count and its unit, so
            // "VmHWM:  204800 kB" yields 204800 and then 200 MB.
            const std::optional<double> kb = parseNumber(line.mid(6).trimmed().split(' ').value(0));
            return kb ? *kb / 1024.0 : kNotMeasured;
        }
    }
    return kNotMeasured;
}

namespace {
// Once raised the flag stays up for the rest of the process: a later good figure does not clear an
// earlier failure.
bool& anyNotMeasured() {
    static bool flag = false;
    return flag;
}
}  // namespace

QByteArray number(double value, int decimals) {
    // QByteArray::number never follows the locale: a dot whatever LC_NUMERIC says.
    return QByteArray::number(value, 'f', decimals);
}

std::optional<double> parseNumber(const QByteArray& text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);  // the C locale's form, as number() writes
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return value;
}

void print(const QString& name, double value, const QString& unit) {
    if (!std::isfinite(value)) {
        notMeasured(name, QStringLiteral("no run gave a value"));
        return;
    }
    const QByteArray line = name.toUtf8() + ' ' + number(value, 2) + ' ' + unit.toUtf8() + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    // Flushed at each figure, so those already taken are out even if a later step ends the
    // process.
    std::fflush(stdout);
}

void notMeasured(const QString& name, const QString& why) {
    std::fprintf(stderr, "%s: not measured: %s\n", qPrintable(name), qPrintable(why));
    anyNotMeasured() = true;
}

int exitStatus() { return anyNotMeasured() ? 1 : 0; }

double runSqlcipher(const QString& database, const QString& script) {
    QProcess cli;
    cli.setStandardInputFile(script);
    cli.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    cli.start(QStringLiteral("sqlcipher"), {database});
    // -1 means no time limit: a long script is waited for, however large the database.
    if (!cli.waitForStarted(-1) || !cli.waitForFinished(-1) || cli.exitCode() != 0) {
        std::fprintf(stderr, "sqlcipher failed: %s %s\n", qPrintable(cli.errorString()),
                     cli.readAllStandardError().constData());
        return -1;
    }
    return timer.nsecsElapsed() / 1e9;
}

bool freshCopy(const QString& from, const QString& to) {
    // QFile::copy() refuses an existing target, so the old file goes first; a missing one is no
    // error.
    QFile::remove(to);
    return QFile::copy(from, to);
}

void click(QWidget* widget, const QPoint& at) {
    const QPointF local(at);
    const QPointF global(widget->mapToGlobal(at));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(widget, &press);
    // On release the left button is the cause but no longer held, hence NoButton as the button
    // state.
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton,
                        {});
    QApplication::sendEvent(widget, &release);
}

void press(QWidget* widget, int key) {
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &up);
}

// Tries the ten final digits on a seven-digit prefix until Valida_Conta() accepts one. Prefixes
// step by 8 (i = 0 gives 1000000, i = 1 gives 1000008), so accounts rise with i whatever the check
// digit. The prefix keeps seven digits up to i = 1124999 (9999992). Empty when no digit is
// accepted.
QString validAccount(qint64 i) {
    const QString prefix = QStringLiteral("%1").arg(1000000 + i * 8, 7, 10, QLatin1Char('0'));
    for (int d = 0; d < 10; ++d) {
        const QString account = Formata_Conta(prefix + QString::number(d));
        if (Valida_Conta(account)) return account;
    }
    return {};
}

ChildRun runChild(const QStringList& args, const QString& inputFile, const QString& outputFile,
                  bool keepStderr) {
    QList<QByteArray> bytes;
    for (const QString& a : args) bytes << a.toLocal8Bit();
    std::vector<char*> argv;
    // These pointers lead into the arrays of `bytes`, which must stay alive and unchanged until
    // the spawn.
    for (QByteArray& b : bytes) argv.push_back(b.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const QByteArray in = inputFile.isEmpty() ? QByteArray("/dev/null") : inputFile.toLocal8Bit();
    const QByteArray out = outputFile.isEmpty() ? QByteArray("/dev/null") : outputFile.toLocal8Bit();
    posix_spawn_file_actions_addopen(&actions, 0, in.constData(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // File actions run in the order added: descriptor 1 must already be open on the output file
    // when 2 is made its duplicate.
    if (!keepStderr) posix_spawn_file_actions_adddup2(&actions, 1, 2);

    ChildRun run;
    QElapsedTimer timer;
    timer.start();
    pid_t pid = 0;
    // A failed start returns the untouched ChildRun, ok false with zero time and memory, so ok is
    // to be tested before the figures.
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return run;
    }
    int status = 0;
    rusage usage{};
    // wait4() reports the usage of this one child, where getrusage(RUSAGE_CHILDREN) would give the
    // highest peak among all children waited for.
    wait4(pid, &status, 0, &usage);
    run.seconds = timer.nsecsElapsed() / 1e9;
    run.peakMb = usage.ru_maxrss / 1024.0;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    posix_spawn_file_actions_destroy(&actions);
    return run;
}

QString programPath() { return QStringLiteral(ZAV_BINARY); }

QByteArray toolSettings(const QString& password) {
    QByteArray quoted = password.toUtf8();
    // A quote inside an SQL literal is written twice: a'b becomes 'a''b'.
    quoted.replace('\'', "''");
    return "PRAGMA key = '" + quoted + "';\n"
           "PRAGMA cipher_page_size = " + QByteArray::number(store::kPageSize) + ";\n"
           "PRAGMA cache_size = -" + QByteArray::number(store::kCacheKiB) + ";\n"
           "PRAGMA temp_store = MEMORY;\n";
}

void printConsole(const char* what, const QString& folder) {
    QFile console(folder + QStringLiteral("/console.txt"));
    console.open(QIODevice::ReadOnly);
    std::fprintf(stderr, "%s\n%s", what, console.readAll().constData());
}

// The minimum is taken because other load on the machine can only lengthen a run.
double best(const QList<double>& values) {
    return values.isEmpty() ? kNotMeasured : *std::min_element(values.begin(), values.end());
}

}  // namespace zav::bench
