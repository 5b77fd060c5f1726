#pragma once

#include "store/Database.h"

namespace zav::store {

// The main connection: opened at start, closed when the main window closes. Statements that the
// windows run "on a connection of their own" reuse it; nothing the user sees changes.
Database& mainDb();
void setMainDb(Database&& db);
// Closes the main connection and lets the data folder's lock go (claimProgramFolder()).
void closeMainDb();

}  // namespace zav::store
