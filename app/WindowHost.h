#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include <variant>

#include "app/WindowModes.h"
#include "bankfiles/WindowModes.h"
#include "lots/WindowModes.h"
#include "registers/WindowModes.h"
#include "settings/WindowModes.h"
#include "widgets/WindowId.h"

namespace zav {

// The window to open: one without a mode by its id, or one of the windows with modes by its
// mode, whose type names the window (widgets/WindowCatalog.h).
using Opening = std::variant<ui::WindowId, registers::CompanyListMode, lots::RegisterAction,
                             lots::EditedLot, bankfiles::ChooserMode, bankfiles::IncomingFile,
                             settings::PickedParameter, BackupMode>;

// A window to show modally, with the captions the opener sets before showing it.
struct OpenRequest {
    Opening window;
    QString caption;                            // empty: the window's own caption
    QList<QPair<int, QString>> buttonCaptions;  // Bt(index) captions
};

// What the menu's rules need from the main window: showing windows modally, asking whether one
// is on screen, the hourglass pointer and the banners' width. The main window implements it on
// the window catalog; tests record the requests.
class WindowHost {
public:
    virtual ~WindowHost() = default;
    // True when the program has that window (in that mode).
    virtual bool has(const Opening& window) const = 0;
    // Shows the window modally and returns when it closes; false when nothing was shown.
    virtual bool open(const OpenRequest& request) = 0;
    virtual bool isShown(ui::WindowId window) const = 0;
    virtual void setBusy(bool busy) { (void)busy; }
    // Shows the help of the window in front.
    virtual void showHelp() {}
    virtual void sizeBanners() {}
};

}  // namespace zav
