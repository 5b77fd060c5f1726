#pragma once

#include <QStringList>

#include <functional>

#include "app/WindowHost.h"

namespace zav::test {

// Records the windows the menu's rules ask for. Windows named in `missing` are not in the
// catalog; onOpen runs while a window is "on screen" (as the user would act in it).
class FakeHost : public WindowHost {
public:
    QStringList missing;
    QStringList shown;
    QList<OpenRequest> opened;
    std::function<void(const OpenRequest&)> onOpen;
    QList<bool> busy;
    int bannerSizings = 0;

    bool has(const QString& window) const override { return !missing.contains(window); }
    bool open(const OpenRequest& request) override {
        if (!has(request.window))
            return false;
        opened.append(request);
        shown.append(request.window);
        if (onOpen)
            onOpen(request);
        shown.removeLast();
        return true;
    }
    bool isShown(const QString& window) const override { return shown.contains(window); }
    void setBusy(bool on) override { busy.append(on); }
    void sizeBanners() override { ++bannerSizings; }

    QStringList openedWindows() const {
        QStringList names;
        for (const OpenRequest& r : opened) names << r.window + QLatin1Char('/') + r.tag;
        return names;
    }
};

}  // namespace zav::test
