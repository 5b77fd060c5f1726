/*
 * Counts calls to diskStep() and ends the process at the number exitAtStep() set, which also
 * restarts the count.
 */
#include "store/DiskSteps.h"

#include <unistd.h>

namespace zav::store {

namespace {
int g_exitAt = 0;
int g_steps = 0;
}  // namespace

void diskStep() {
    ++g_steps;
    if (g_exitAt > 0 && g_steps >= g_exitAt) ::_exit(steptesting::kStopped);
}

void steptesting::exitAtStep(int n) {
    g_exitAt = n;
    g_steps = 0;
}

}  // namespace zav::store
