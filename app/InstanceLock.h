#pragma once

#include <QString>

namespace zav {

// Where a running program marks that it holds a data folder for its user: one lock file per
// user and data folder, so that another user's program, running or ended, never stands in the
// way. The folder is the user's runtime folder ($XDG_RUNTIME_DIR); where the session gives none,
// a folder of the user's own in the temporary folder, "zav-<uid>", readable by the user only
// (one that another user made, or that is not a plain folder, is not used: the user's cache
// folder, ~/.cache/zav, stands in).
QString instanceLockPath(const QString& dataFolder);

// The folder instanceLockPath() puts its files in; made when missing.
QString instanceLockFolder();

}  // namespace zav
