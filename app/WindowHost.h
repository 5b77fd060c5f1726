#pragma once

#include <QList>
#include <QPair>
#include <QString>

namespace zav {

// A window to show modally, by its name in the window catalog, with the mode and captions the
// opener sets before showing it.
struct OpenRequest {
    QString window;
    QString tag;
    QString caption;                            // empty: the window's own caption
    QList<QPair<int, QString>> buttonCaptions;  // Bt(index) captions
};

// What the menu's rules need from the main window: showing windows modally, asking whether one
// is on screen, the hourglass pointer and the banners' width. The main window implements it on
// the window catalog; tests record the requests.
class WindowHost {
public:
    virtual ~WindowHost() = default;
    // True when a window of that name can be opened.
    virtual bool has(const QString& window) const = 0;
    // Shows the window modally and returns when it closes; false when nothing was shown.
    virtual bool open(const OpenRequest& request) = 0;
    virtual bool isShown(const QString& window) const = 0;
    virtual void setBusy(bool busy) { (void)busy; }
    virtual void sizeBanners() {}
};

}  // namespace zav
