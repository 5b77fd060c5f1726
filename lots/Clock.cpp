/*
 * Keeps one replaceable time source in a function-local static, which now() checks on each call.
 */
#include "lots/Clock.h"

namespace zav::lots {

namespace {
std::function<QDateTime()>& clock() {
    static std::function<QDateTime()> c;
    return c;
}
}  // namespace

QDateTime now() { return clock() ? clock()() : QDateTime::currentDateTime(); }

void setClock(std::function<QDateTime()> c) { clock() = std::move(c); }

}  // namespace zav::lots
