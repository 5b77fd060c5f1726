#pragma once

#include <QString>

class QPoint;
class QWidget;

namespace zav::bench {

// Peak resident memory of this process so far, in MB (VmHWM).
double peakRssMb();
// Prints one figure as "name value unit".
void print(const QString& name, double value, const QString& unit);
// The sqlcipher command-line tool running `script` on `database`: seconds, -1 when it fails.
double runSqlcipher(const QString& database, const QString& script);
// Replaces `to` by a copy of `from`.
bool freshCopy(const QString& from, const QString& to);
// A left click at `at` (widget coordinates), delivered at once without the event loop.
void click(QWidget* widget, const QPoint& at);

}  // namespace zav::bench
