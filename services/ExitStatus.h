#pragma once

#include <QList>
#include <QString>

namespace zav {

// The statuses every run of the program ends with. This list is the only one: --help and the
// manual page print it, the command routines return these names.
inline constexpr int kExitDone = 0;
inline constexpr int kExitRefused = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitNothingToDo = 3;
inline constexpr int kExitInUse = 4;

struct ExitStatusText {
    int code;
    QString text;  // lines broken with '\n', as --help prints them
};

// Every status with what it means, in order.
const QList<ExitStatusText>& exitStatuses();

}  // namespace zav
