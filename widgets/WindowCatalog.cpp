#include "widgets/WindowCatalog.h"

#include <QHash>

#include "widgets/ZavDialog.h"

namespace zav::ui {

namespace {
QHash<QString, WindowCatalog::Factory>& factories() {
    static QHash<QString, WindowCatalog::Factory> map;
    return map;
}
}  // namespace

bool WindowCatalog::add(const QString& name, Factory factory) {
    factories().insert(name, std::move(factory));
    return true;
}

bool WindowCatalog::has(const QString& name) { return factories().contains(name); }

ZavDialog* WindowCatalog::create(const QString& name, QWidget* parent) {
    auto it = factories().constFind(name);
    if (it == factories().constEnd()) return nullptr;
    return (*it)(parent);
}

}  // namespace zav::ui
