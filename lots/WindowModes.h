#pragma once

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

}  // namespace zav::lots
