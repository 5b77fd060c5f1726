#pragma once

#include <QProcessEnvironment>
#include <QStringList>

namespace zav {

// Whether the windows have a display to open on. The toolkit ends the process when none answers
// (SIGABRT, with a message about reinstalling), so the program asks first: a platform chosen by
// the user (QT_QPA_PLATFORM, -platform) is taken as it is; otherwise a Wayland or local X
// display must answer on its socket (a remote X display, as ssh forwards one, is taken as it is).
bool displayAvailable(const QStringList& arguments, const QProcessEnvironment& environment);

}  // namespace zav
