#include "store/Connection.h"

#include <QLockFile>

#include <memory>

#include "store/Compact.h"

namespace zav::store {

namespace {
Database& holder() {
    static Database db;
    return db;
}
// Marks the file as in use for other runs of the program (the compaction needs it free).
std::unique_ptr<QLockFile>& inUse() {
    static std::unique_ptr<QLockFile> lock;
    return lock;
}
}  // namespace

Database& mainDb() { return holder(); }

void setMainDb(Database&& db) {
    inUse().reset();
    holder() = std::move(db);
    if (holder().isOpen()) {
        auto lock = std::make_unique<QLockFile>(inUseLockPath(holder().path()));
        lock->setStaleLockTime(0);
        if (lock->tryLock(0)) inUse() = std::move(lock);
    }
}

void closeMainDb() {
    holder().close();
    inUse().reset();
}

}  // namespace zav::store
