#pragma once

namespace zav::store {

// The points where a backup, a restore or a key change is about to change a file or folder on
// the disk. Each such routine calls diskStep() before each change, so that a test can stop the
// process at every one of them, as a kill or a power cut would, and prove what it leaves.
void diskStep();

namespace steptesting {
// From now on the process ends at once (_exit(kStopped), no clean-up) when it reaches its nth
// step (counted from 1); 0, the default: never.
void exitAtStep(int n);
inline constexpr int kStopped = 86;
}  // namespace steptesting

}  // namespace zav::store
