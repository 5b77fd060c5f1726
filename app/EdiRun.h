#pragma once

#include <QString>

namespace zav {

// The transfer program started for the menu ("EDI ..."): the file itself is the program, with
// no shell and no arguments, and the menu does not wait for it. It is the program's child with
// nothing connected to it (its input, output and errors go to the null device), so that it runs
// on if the program closes first; when it ends with a failure (a status other than 0, or a
// signal) while the program runs, the dialog service tells it (ediFailureText). False when it
// could not be started at all.
bool startEdiProgram(const QString& program);

// "O programa EDI /x/edi.sh terminou com erro ( código 3 )." / "... foi interrompido ( sinal )."
QString ediFailureText(const QString& program, int exitCode, bool crashed);

}  // namespace zav
