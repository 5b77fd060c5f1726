#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace zav::ui {

class ZavDialog;

// Windows by their names ("Lista_Empresas", "Tipo_Selecao", ...). The menu's routing opens them
// through here, so a window plugs in by registering itself in its own .cpp:
//   ZAV_REGISTER_WINDOW(Lista_Empresas, [](QWidget* parent) { return new ListaEmpresas(parent); });
// A name with no window yet opens nothing.
class WindowCatalog {
public:
    using Factory = std::function<ZavDialog*(QWidget* parent)>;
    static bool add(const QString& name, Factory factory);
    static bool has(const QString& name);
    static ZavDialog* create(const QString& name, QWidget* parent);
};

#define ZAV_REGISTER_WINDOW(name, factory) \
    static const bool zav_registered_##name = ::zav::ui::WindowCatalog::add(QStringLiteral(#name), factory)

}  // namespace zav::ui
