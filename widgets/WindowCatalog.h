#pragma once

#include <functional>
#include <type_traits>

#include "widgets/WindowId.h"

class QWidget;

namespace zav::ui {

class ZavDialog;

// A window's mode is an enum of its own.
template <class Mode>
concept WindowMode = std::is_enum_v<Mode> && !std::is_same_v<Mode, WindowId>;

// Windows by their ids. The menu's routing opens them through here, so a window plugs in by
// registering itself in its own .cpp:
//   ZAV_REGISTER_WINDOW(Lista_Empresas, [](QWidget* parent) { return new ListaEmpresas(parent); });
// A window that opens in one of several modes registers a factory that takes its mode, an enum
// of its own whose type names the window:
//   ZAV_REGISTER_WINDOW_MODES(Lista_Reg_Lote, lots::RegisterAction,
//                             [](lots::RegisterAction a, QWidget* p) { return new ListaRegLote(a, p); });
// and opens only in a mode: create(lots::RegisterAction::Delete, parent). An id with no window
// registered opens nothing.
class WindowCatalog {
public:
    using Factory = std::function<ZavDialog*(QWidget* parent)>;
    template <WindowMode Mode>
    using ModeFactory = std::function<ZavDialog*(Mode mode, QWidget* parent)>;

    static bool add(WindowId window, Factory factory);
    // False, and nothing created, for a window that opens only in a mode.
    static bool has(WindowId window);
    static ZavDialog* create(WindowId window, QWidget* parent);
    static WindowId windowOf(WindowId window) { return window; }

    // A later registration of a mode type takes the place of the earlier one.
    template <WindowMode Mode>
    static bool addModes(WindowId window, ModeFactory<Mode> factory) {
        modes<Mode>() = {window, std::move(factory)};
        return true;
    }
    template <WindowMode Mode>
    static bool has(Mode) {
        return bool(modes<Mode>().factory);
    }
    template <WindowMode Mode>
    static ZavDialog* create(Mode mode, QWidget* parent) {
        const ModedWindow<Mode>& entry = modes<Mode>();
        return entry.factory ? entry.factory(mode, parent) : nullptr;
    }
    // The window a mode type opens (registered).
    template <WindowMode Mode>
    static WindowId windowOf(Mode) {
        return modes<Mode>().window;
    }

private:
    template <WindowMode Mode>
    struct ModedWindow {
        WindowId window{};
        ModeFactory<Mode> factory;
    };
    template <WindowMode Mode>
    static ModedWindow<Mode>& modes() {
        static ModedWindow<Mode> entry;
        return entry;
    }
};

#define ZAV_REGISTER_WINDOW(name, factory)                  \
    static const bool zav_registered_##name =               \
        ::zav::ui::WindowCatalog::add(::zav::ui::WindowId::name, factory)

#define ZAV_REGISTER_WINDOW_MODES(name, Mode, factory)      \
    static const bool zav_registered_##name =               \
        ::zav::ui::WindowCatalog::addModes<Mode>(::zav::ui::WindowId::name, factory)

}  // namespace zav::ui
