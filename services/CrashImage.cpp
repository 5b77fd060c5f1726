/*
 * Sets and checks two process-wide limits, the dumpable flag and the core size;
 * forbidCrashImages() tries the second even when the first fails.
 */
#include "services/CrashImage.h"

#include <sys/prctl.h>
#include <sys/resource.h>

namespace zav {

bool forbidCrashImages() {
    const bool notDumpable = ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0;
    const rlimit none{0, 0};
    const bool noCore = ::setrlimit(RLIMIT_CORE, &none) == 0;
    return notDumpable && noCore;
}

bool crashImagesForbidden() {
    rlimit core{};
    return ::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0) == 0 && ::getrlimit(RLIMIT_CORE, &core) == 0 && core.rlim_cur == 0 &&
           core.rlim_max == 0;
}

}  // namespace zav
