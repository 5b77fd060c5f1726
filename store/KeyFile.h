#pragma once

#include <QString>

#include <optional>

namespace zav::store {

// ZAV.ini holds the installation's key: only its owner may read it. A file that others can read
// (group or world bits set, e.g. restored or copied with the usual mode) is made owner-only (0600).
// Gives what to tell the user when the mode had to change (or could not be changed); nothing when
// the file is owner-only already or absent. Every run calls it before it reads the key.
std::optional<QString> protectKeyFile();

}  // namespace zav::store
