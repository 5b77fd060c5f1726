#pragma once

#include <QString>

namespace zav::bankfiles {

// Moves source into folder (made when missing) under its own name, replacing a file of that name
// there, through the program's one move routine (store/FileTransfer): the target is at every
// moment either the old file or the whole copy, and the source is deleted only after that.
// False (and the source untouched) when the move could not be made; *error then says why, as
// "number - description".
bool moveFileInto(const QString& source, const QString& folder, QString* error = nullptr);

}  // namespace zav::bankfiles
