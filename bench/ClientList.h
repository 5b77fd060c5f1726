#pragma once

#include <QString>

namespace zav {
class RunContext;
class ScriptedDialogs;
}  // namespace zav

namespace zav::bench {

// One opening of the client list (Lista_Clientes) on the run's register, until its first screen
// of rows is painted, a click on the heading "Nome" and a search (F4) for the account `middle`,
// each in milliseconds. The list finds the run through its opener, as under the main window. A
// wrong result (the order not taken, the account not found) is printed as `prefix`.error.sort or
// `prefix`.error.search.
struct ClientListTimes {
    double openMs = 0, sortMs = 0, searchMs = 0;
};
ClientListTimes measureClientList(RunContext& run, const QString& middle, ScriptedDialogs& dialogs,
                                  const QString& prefix, qint64 clients);

}  // namespace zav::bench
