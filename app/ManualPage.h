#pragma once

#include <QString>

// The manual page zav(1), as `zav --manual` prints it and the package installs it: the commands,
// options and exit statuses of the command table (app/Commands.h), then the hand-written sections
// of app/manual.roff (the program folder, backups, examples, environment).
namespace zav::cli {

// The whole page in roff, written in ASCII (every other character as groff's \[uXXXX]), so that
// groff reads it without a warning whatever input encoding it assumes.
QString manualPage();

}  // namespace zav::cli
