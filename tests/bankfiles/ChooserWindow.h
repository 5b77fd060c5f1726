#pragma once

// The file chooser window in a mode, shown and activated, for the tests that drive it.
#include <QCoreApplication>

#include <memory>

#include "bankfiles/ui/EditarRemessaRetorno.h"
#include "widgets/WindowCatalog.h"

namespace zav::test {

inline std::unique_ptr<ui::EditarRemessaRetorno> openChooser(const QString& mode) {
    std::unique_ptr<ui::EditarRemessaRetorno> window(static_cast<ui::EditarRemessaRetorno*>(
        ui::WindowCatalog::create(QStringLiteral("Editar_Remessa_Retorno"), nullptr)));
    window->setTag(mode);
    window->show();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    return window;
}

}  // namespace zav::test
