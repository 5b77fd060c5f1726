#pragma once

#include "lots/LotCreation.h"

class QLabel;

namespace zav::ui {

class ZavDialog;

// Gerar_Novo_Lote of the three creating forms (the lot type, the client selection and the lot
// register in mode 3): the forms differ only in the LotSource they hand in and in the progress
// label. Writes the lot, opens the lot editor on it and, once the editor is closed, closes
// `form`. Returns false (the form stays open) after a refusal or a failure.
bool Gerar_Novo_Lote(ZavDialog* form, const lots::NewLot& lot, lots::LotSource source,
                     QLabel* progress);

// Opens the lot editor modally on the lot (the repositioning key reset first).
void openLotEditor(ZavDialog* opener, qint32 lot, bool reactivateOpener);

}  // namespace zav::ui
