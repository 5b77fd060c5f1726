#pragma once

namespace zav {

// The program's own version numbers, shown in the status bar and by --version.
inline constexpr int kVersionMajor = 2;
inline constexpr int kVersionMinor = 8;
inline constexpr int kVersionRevision = 3;
// The release date that goes with them.
inline constexpr const char* kVersionDate = "14/11/2013";
// Who holds the program's copyright, for --version.
inline constexpr const char* kCopyrightHolder = "os desenvolvedores do ZAV";
// Where --help and --version tell a user to report a fault: a setting of the build
// (-DZAV_FAULT_REPORT_ADDRESS=...), so that a packager names the one that reaches them.
#ifdef ZAV_FAULT_REPORT_ADDRESS
inline constexpr const char* kFaultReportAddress = ZAV_FAULT_REPORT_ADDRESS;
#else
inline constexpr const char* kFaultReportAddress = "suporte@zav.com.br";
#endif

}  // namespace zav
