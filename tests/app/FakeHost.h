#pragma once

#include <QList>

#include <functional>

#include "app/WindowHost.h"
#include "widgets/WindowCatalog.h"

namespace zav::test {

// The window an opening names, whatever its mode.
inline ui::WindowId windowOf(const Opening& window) {
    return std::visit([](auto what) { return ui::WindowCatalog::windowOf(what); }, window);
}

// The window of an opening, from the catalog, as the main window makes it.
inline ui::ZavDialog* createWindow(const Opening& window, QWidget* parent) {
    return std::visit([parent](auto what) { return ui::WindowCatalog::create(what, parent); },
                      window);
}

// Records the windows the menu's rules ask for. Windows in `missing` are not in the catalog;
// onOpen runs while a window is "on screen" (as the user would act in it).
class FakeHost : public WindowHost {
public:
    QList<ui::WindowId> missing;
    QList<ui::WindowId> shown;
    QList<OpenRequest> opened;
    std::function<void(const OpenRequest&)> onOpen;
    QList<bool> busy;
    int bannerSizings = 0;

    bool has(const Opening& window) const override { return !missing.contains(windowOf(window)); }
    bool open(const OpenRequest& request) override {
        if (!has(request.window))
            return false;
        opened.append(request);
        shown.append(windowOf(request.window));
        if (onOpen)
            onOpen(request);
        shown.removeLast();
        return true;
    }
    bool isShown(ui::WindowId window) const override { return shown.contains(window); }
    void setBusy(bool on) override { busy.append(on); }
    void sizeBanners() override { ++bannerSizings; }

    QList<Opening> openedWindows() const {
        QList<Opening> windows;
        for (const OpenRequest& r : opened) windows << r.window;
        return windows;
    }
};

}  // namespace zav::test
