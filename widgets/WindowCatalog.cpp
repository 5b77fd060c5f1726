/*
 * Keeps one map from window id to factory for the whole program, filled by the registering macros
 * during static initialisation and read by create().
 */
#include "widgets/WindowCatalog.h"

#include <QHash>

#include "widgets/ZavDialog.h"

namespace zav::ui {

namespace {
// Built at first call, so a registration in another .cpp finds it ready whatever the
// initialisation order.
QHash<WindowId, WindowCatalog::Factory>& factories() {
    static QHash<WindowId, WindowCatalog::Factory> map;
    return map;
}
}  // namespace

bool WindowCatalog::add(WindowId window, Factory factory) {
    factories().insert(window, std::move(factory));
    return true;
}

bool WindowCatalog::has(WindowId window) {
    return factories().contains(window);
}

ZavDialog* WindowCatalog::create(WindowId window, QWidget* parent) {
    auto it = factories().constFind(window);
    if (it == factories().constEnd()) return nullptr;
    return (*it)(parent);
}

}  // namespace zav::ui
