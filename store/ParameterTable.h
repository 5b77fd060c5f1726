#pragma once

#include <optional>

#include "store/Database.h"
#include "store/Parameters.h"

namespace zav::store {

// The one-row table ZAV_Parametro.

// Creates the table when it is missing (an existing table is left as it is).
bool ensureParameterTable(Database& db);

// The values of a first start: the program's folders "Remessas", "Retornos", "Reimpressao"
// and, for the EDI program, the root of the file system.
Parameters defaultParameters();

// The first row, or nothing when the table has no row (or cannot be read: see db.lastError()).
std::optional<Parameters> loadParameters(Database& db);

// Writes the four values into the first row, adding the row when there is none.
bool saveParameters(Database& db, const Parameters& params);

// The existence rules of the parameters (as parameterPath() reads them): a folder parameter
// names an existing folder; the EDI parameter names an existing file, or ends in a separator and
// names a folder holding a file.
bool folderParameterExists(const QString& value);
bool fileParameterExists(const QString& value);

// A parameter as a path to use: a relative value names a place in the program's folder, where
// the program has always looked for it, so that no reader depends on the process's current
// folder; an absolute or empty value is kept as it is (a trailing separator too). The stored row
// and what the windows show keep what the user wrote.
QString parameterPath(const QString& value);
// The four as the run uses them (parameterPath of each): what a run context holds once the
// parameters are loaded, so that every reader of a folder or the EDI program gets a whole path.
Parameters parameterPaths(const Parameters& params);

// The picker's answer for a file: the folder and the name with exactly one separator between.
QString joinFolderAndFile(const QString& folder, const QString& name);

// Creates the three folders of the default parameter row under the program's folder.
bool createDefaultParameterFolders();

}  // namespace zav::store
