#pragma once

#include <QDateTime>

#include <functional>

namespace zav::lots {

// The date and time the lot windows read: the system clock, unless a test fixed it.
QDateTime now();
inline QDate today() { return now().date(); }
// An empty function brings the system clock back.
void setClock(std::function<QDateTime()> clock);

}  // namespace zav::lots
