#pragma once

namespace zav {

// The program's own version numbers, shown in the status bar and by --version.
inline constexpr int kVersionMajor = 2;
inline constexpr int kVersionMinor = 8;
inline constexpr int kVersionRevision = 3;
// The release date that goes with them.
inline constexpr const char* kVersionDate = "14/11/2013";

}  // namespace zav
