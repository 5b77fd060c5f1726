/*
 * Calls the given function now and then while SQLite runs statements on the database, for as long
 * as the object lives; without a SQLite handle it does nothing.
 */
#include "store/StatementProgress.h"

#include <sqlite3.h>

namespace zav::store {

namespace {
constexpr int kStepsPerTick = 20000;
}

StatementProgress::StatementProgress(Database& db, std::function<void()> tick)
    : m_db(db), m_tick(std::move(tick)) {
    if (m_db.handle()) sqlite3_progress_handler(m_db.handle(), kStepsPerTick, &call, this);
}

StatementProgress::~StatementProgress() {
    // SQLite keeps a bare pointer to this object, so the handler must go with it.
    if (m_db.handle()) sqlite3_progress_handler(m_db.handle(), 0, nullptr, nullptr);
}

int StatementProgress::call(void* self) {
    auto* progress = static_cast<StatementProgress*>(self);
    if (progress->m_tick) progress->m_tick();
    return 0;  // never interrupts
}

}  // namespace zav::store
