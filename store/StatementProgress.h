#pragma once

#include <functional>

#include "store/Database.h"

namespace zav::store {

// While it lives, calls `tick` now and then as the connection's statements run (every few
// thousand steps of the engine), so that one long statement can report how far it got. `tick`
// runs inside the statement: it must not touch the connection (no query, no event loop that
// might run one).
class StatementProgress {
public:
    StatementProgress(Database& db, std::function<void()> tick);
    ~StatementProgress();
    StatementProgress(const StatementProgress&) = delete;
    StatementProgress& operator=(const StatementProgress&) = delete;

private:
    static int call(void* self);
    Database& m_db;
    std::function<void()> m_tick;
};

}  // namespace zav::store
