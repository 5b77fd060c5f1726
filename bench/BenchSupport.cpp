#include "BenchSupport.h"

#include <QFile>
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

}  // namespace zav::bench
