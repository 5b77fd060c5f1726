/*
 * Keeps one table of settings by action; registering an action again replaces its earlier
 * settings.
 */
#include "lots/ui/RegisterModes.h"

#include <QHash>

namespace zav::ui {

namespace {
// Built on first call, so static initialisers elsewhere can register in any order.
QHash<lots::RegisterAction, LotRegisterMode>& modes() {
    static QHash<lots::RegisterAction, LotRegisterMode> m;
    return m;
}
}  // namespace

bool registerLotRegisterMode(lots::RegisterAction action, LotRegisterMode settings) {
    modes().insert(action, std::move(settings));
    return true;
}

std::optional<LotRegisterMode> lotRegisterMode(lots::RegisterAction action) {
    if (!modes().contains(action)) return std::nullopt;
    return modes().value(action);
}

}  // namespace zav::ui
