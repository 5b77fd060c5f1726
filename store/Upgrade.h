#pragma once

#include "store/Database.h"

namespace zav::store {

// Brings a database to kSchemaVersion. Every change is made only when it is found missing, so
// running it again changes nothing. The acronym and folder migration runs once per database:
// only while the version is older and the first company has no acronym. Returns false when a
// change could not be made; the database then keeps its older shape (and version).
bool upgradeDatabase(Database& db);

}  // namespace zav::store
