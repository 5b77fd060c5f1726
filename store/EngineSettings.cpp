#include "store/EngineSettings.h"

#include <sqlite3.h>

#include <string>

namespace zav::store {

namespace {

bool run(sqlite3* handle, const std::string& sql) {
    return sqlite3_exec(handle, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

// The engine's settings for the whole process, made once, before its first connection: it keeps
// no count of the memory it holds (each of its allocations and frees took a process-wide lock to
// keep it, about a tenth of a return run's time; nothing reads the count).
void configureProcess() {
    static const bool configured = [] {
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        return true;
    }();
    (void)configured;
}

}  // namespace

int connectionFlags() {
    configureProcess();
    return SQLITE_OPEN_NOMUTEX;
}

bool setPageSize(sqlite3* handle, int pageSize) {
    return run(handle, "PRAGMA cipher_page_size = " + std::to_string(pageSize));
}

bool applyEngineSettings(sqlite3* handle) {
    bool ok = run(handle, "PRAGMA cache_size = -" + std::to_string(kCacheKiB));
    ok = run(handle, "PRAGMA temp_store = MEMORY") && ok;
    ok = run(handle, "PRAGMA foreign_keys = OFF") && ok;
    return ok;
}

int pageSizeOf(sqlite3* handle) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(handle, "PRAGMA cipher_page_size", -1, &st, nullptr) != SQLITE_OK)
        return 0;
    int size = 0;
    if (sqlite3_step(st) == SQLITE_ROW) size = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    return size;
}

}  // namespace zav::store
