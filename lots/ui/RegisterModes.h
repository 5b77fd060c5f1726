#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace zav::ui {

class ListaRegLote;

// What the lot register does in one mode (its Tag). Modes register themselves from their own
// files, so a mode plugs in without touching the register:
//   static const bool m4 = registerLotRegisterMode(4, {...});
struct LotRegisterMode {
    QString okCaption;               // Bt(1) above "< F10 >"
    bool showsConsult = false;       // Bt(2) "&Consultar" / F11
    std::function<void(ListaRegLote&)> ok;  // Ok (Bt(1), F10) on the line under the cursor
};

bool registerLotRegisterMode(int mode, LotRegisterMode settings);
// The mode's settings; nothing for a Tag no mode answers to (Ok then does nothing).
std::optional<LotRegisterMode> lotRegisterMode(const QString& tag);

}  // namespace zav::ui
