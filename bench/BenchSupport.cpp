#include "BenchSupport.h"

#include <QApplication>
#include <QFile>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QProcess>
#include <QWidget>
#include <QTextStream>

#include <cstdio>

namespace zav::bench {

double peakRssMb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> lines = status.readAll().split('\n');
    for (const QByteArray& line : lines) {
        if (line.startsWith("VmHWM:")) {
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
        }
    }
    return 0;
}

void print(const QString& name, double value, const QString& unit) {
    std::printf("%s %.2f %s\n", qPrintable(name), value, qPrintable(unit));
    std::fflush(stdout);
}

double runSqlcipher(const QString& database, const QString& script) {
    QProcess cli;
    cli.setStandardInputFile(script);
    cli.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    cli.start(QStringLiteral("sqlcipher"), {database});
    if (!cli.waitForStarted(-1) || !cli.waitForFinished(-1) || cli.exitCode() != 0) {
        std::fprintf(stderr, "sqlcipher failed: %s %s\n", qPrintable(cli.errorString()),
                     cli.readAllStandardError().constData());
        return -1;
    }
    return timer.nsecsElapsed() / 1e9;
}

bool freshCopy(const QString& from, const QString& to) {
    QFile::remove(to);
    return QFile::copy(from, to);
}

void click(QWidget* widget, const QPoint& at) {
    const QPointF local(at);
    const QPointF global(widget->mapToGlobal(at));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton,
                        {});
    QApplication::sendEvent(widget, &release);
}

}  // namespace zav::bench
