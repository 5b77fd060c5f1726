#pragma once

#include <QString>

namespace zav::cli {

// The bash completion of the program, made from the command table (app/Commands.h): the commands,
// each command's options, relatorio's reports, folders for a PASTA, files for a file, the
// choices of an option written "sim|nao". The build writes it to completion/zav.
QString bashCompletion();

}  // namespace zav::cli
