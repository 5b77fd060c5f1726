#pragma once

#include <QString>

namespace zav {

// The list state every list window shares for the whole run (sort column and repositioning
// key): one copy, here; no window keeps its own. Everything else a run works on is in its run
// context (services/RunContext.h), and what one window hands another goes in the request of the
// window opened and the value it returns.
struct SharedState {
    QString sortColumn;             // empty: each list's default
    QString repositionKey = "0";    // "0": none
};

SharedState& state();
// Back to the initial values (tests, a new run in the same process).
void resetState();

}  // namespace zav
