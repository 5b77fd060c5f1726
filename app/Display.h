#pragma once

#include <QProcessEnvironment>
#include <QStringList>

namespace zav {

// Whether the windows have a display to open on. The toolkit ends the process when none answers
// (SIGABRT, with a message about reinstalling), so the program asks first: a Wayland or local X
// display must answer on its socket (a remote X display, as ssh forwards one, is taken as it
// is). A platform the user chose (QT_QPA_PLATFORM, -platform) is asked about only when it is
// X or Wayland; one that needs no display server (offscreen) is taken as it is.
bool displayAvailable(const QStringList& arguments, const QProcessEnvironment& environment);

}  // namespace zav
