/*
 * Holds one callback per report window; the setters overwrite it, and the show functions call it
 * or report that it is empty.
 */
#include "bankfiles/ui/ReportWindows.h"

namespace zav::ui {

namespace {

// A function-local static is built at the first call, so a registration made during another file's
// static initialization works whatever the order.
BorderoWindow& borderoWindow() {
    static BorderoWindow window;
    return window;
}

CritiqueWindow& critiqueWindow() {
    static CritiqueWindow window;
    return window;
}

}  // namespace

bool setBorderoWindow(BorderoWindow window) {
    borderoWindow() = std::move(window);
    return true;
}

bool setCritiqueWindow(CritiqueWindow window) {
    critiqueWindow() = std::move(window);
    return true;
}

bool showBordero(const bankfiles::BorderoRequest& request, ZavDialog& opener) {
    // Calling an empty std::function would throw std::bad_function_call.
    if (!borderoWindow())
        return false;
    borderoWindow()(request, opener);
    return true;
}

std::optional<bankfiles::CritiqueResult> showCritique(const bankfiles::CritiqueRequest& request,
                                                      ZavDialog& opener) {
    if (!critiqueWindow())
        return std::nullopt;
    return critiqueWindow()(request, opener);
}

}  // namespace zav::ui
