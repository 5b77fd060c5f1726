#pragma once

#include <functional>

#include <QString>

namespace zav::store {

// The steps of compactDatabase(), in order. The compacted file is written beside ZAV.mdb and
// proved before it replaces the old one by a single rename; the old file is kept as zav_nc.mdb
// until the swap has succeeded.
enum class CompactStep {
    Lock,     // the file is free: no connection of this program, the data folder's lock taken
    Repair,   // integrity check of the old file
    Export,   // the compacted copy written to the temporary file
    Verify,   // the copy opened with the password and compared with the old file
    Backup,   // the old file copied to zav_nc.mdb
    Swap,     // the copy renamed over ZAV.mdb
    Cleanup   // zav_nc.mdb removed
};

// Test hook: called before each step; returning true makes that step fail.
void setCompactFailureHook(std::function<bool(CompactStep)> hook);

// The temporary file of the compaction and the kept copy, in the program's folder.
QString compactTemporaryPath();
QString compactCopyPath();

}  // namespace zav::store
