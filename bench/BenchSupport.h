#pragma once

#include <QString>

namespace zav::bench {

// Peak resident memory of this process so far, in MB (VmHWM).
double peakRssMb();
// Prints one figure as "name value unit".
void print(const QString& name, double value, const QString& unit);

}  // namespace zav::bench
