#pragma once

#include <QString>

#include <functional>
#include <optional>

#include "lots/WindowModes.h"

namespace zav::ui {

class ListaRegLote;

// What the lot register does in one mode. Modes register themselves from their own files, so a
// mode plugs in without touching the register:
//   static const bool m4 = registerLotRegisterMode(lots::RegisterAction::Remittance, {...});
struct LotRegisterMode {
    QString okCaption;               // Bt(1) above "< F10 >"
    bool showsConsult = false;       // Bt(2) "&Consultar" / F11
    std::function<void(ListaRegLote&)> ok;  // Ok (Bt(1), F10) on the line under the cursor
};

bool registerLotRegisterMode(lots::RegisterAction action, LotRegisterMode settings);
// The mode's settings; nothing for an action no mode has registered (Ok then does nothing).
std::optional<LotRegisterMode> lotRegisterMode(lots::RegisterAction action);

}  // namespace zav::ui
