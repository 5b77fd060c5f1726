#pragma once

#include <cstdint>

namespace zav::lots {

// What Ok does in the lot register "REGISTRO DE LOTES", the mode its opener gives it. The
// register's own file says what the first three do; Remittance is plugged in by the remittance's
// window (lots/ui/RegisterModes.h).
enum class RegisterAction {
    Consult = 1,     // "Consultar lote Existente": the lot editor, read only
    Delete = 2,      // "Excluir um Lote"
    Repeat = 3,      // a new lot made from the line's rows (the lot type form's choice)
    Remittance = 4,  // "Gerar Remessa": the line's remittance file
};

// The lot the lot editor (Lista_Lote) opens on, a lot number of the current company, as in
// EditedLot{37}: a number of its own type, so that the window catalog opens the editor on a lot
// as it opens other windows in a mode.
enum class EditedLot : std::int32_t {};

}  // namespace zav::lots
