#include "store/Connection.h"

namespace zav::store {

namespace {
Database& holder() {
    static Database db;
    return db;
}
}  // namespace

Database& mainDb() { return holder(); }
void setMainDb(Database&& db) { holder() = std::move(db); }
void closeMainDb() { holder().close(); }

}  // namespace zav::store
