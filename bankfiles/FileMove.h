#pragma once

#include <QString>

namespace zav::bankfiles {

// Moves source into folder under its own name, replacing a file of that name there. The copy is
// written to a temporary file in the destination folder, flushed to disk and renamed over the
// target, so the target is at every moment either the old file or the whole copy; the source is
// deleted only after that. False (and the source untouched) when the copy could not be made;
// *error then says why, as "number - description".
//
// Kept here until the program's one copy-and-move routine is in place; then this calls it.
bool moveFileInto(const QString& source, const QString& folder, QString* error = nullptr);

}  // namespace zav::bankfiles
