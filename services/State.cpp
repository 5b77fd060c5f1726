/*
 * Holds the one shared list state, built on first use.
 */
#include "services/State.h"

namespace zav {

SharedState& state() {
    static SharedState s;
    return s;
}

void resetState() { state() = SharedState{}; }

}  // namespace zav
