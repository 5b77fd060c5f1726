#pragma once

// The file chooser window in a mode, shown and activated in the test's run context, for the
// tests that drive it.
#include <QCoreApplication>

#include <memory>

#include "bankfiles/ui/EditarRemessaRetorno.h"
#include "support/TestEnv.h"
#include "widgets/WindowCatalog.h"

namespace zav::test {

inline std::unique_ptr<ui::EditarRemessaRetorno> openChooser(TestEnv& env,
                                                             bankfiles::ChooserMode mode) {
    std::unique_ptr<ui::EditarRemessaRetorno> window(static_cast<ui::EditarRemessaRetorno*>(
        ui::WindowCatalog::create(mode, env.windowParent())));
    window->show();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    return window;
}

}  // namespace zav::test
