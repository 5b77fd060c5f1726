#include "store/Connection.h"

#include "store/FolderLock.h"

namespace zav::store {

namespace {
Database& holder() {
    static Database db;
    return db;
}
}  // namespace

Database& mainDb() { return holder(); }

void setMainDb(Database&& db) { holder() = std::move(db); }

void closeMainDb() {
    holder().close();
    // The run's writing ends with its main connection: the data folder is free again, and the
    // record says it was left cleanly.
    releaseProgramFolder();
}

}  // namespace zav::store
