#pragma once

namespace zav {

// A crash image (core file) of a run would hold the installation's key and decrypted client data,
// and land in the data folder that every backup copies. Every run calls this first thing: the
// process becomes non-dumpable (no core, no reading of its memory by other users' tools) and its
// core size limit is zero, for it and for every program it starts. False when either could not be
// set.
bool forbidCrashImages();

// Both are in force for this process.
bool crashImagesForbidden();

}  // namespace zav
