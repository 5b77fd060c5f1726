// The lot register's Remittance action ("Gerar Remessa"): Ok writes the remittance of the lot under the
// cursor; Bt(2) "&Consultar" opens it in the lot editor. The register stays open afterwards.

#include "services/Dialogs.h"
#include "bankfiles/Remessa.h"
#include "lots/ui/ListaRegLote.h"
#include "lots/ui/RegisterModes.h"

namespace zav::ui {

namespace {

void generateRemittance(ListaRegLote& form) {
    const std::optional<lots::RegisterLine> line = form.currentLine();
    if (!line) {
        dialogs().critical(QStringLiteral("Não há lote para gerar remessa.\r\n"
                                          "Crie um lote e tente novamente...,"));
        return;
    }
    bankfiles::Gerar_Remessa(form.context(), line->lot, dialogs());
}

const bool kRegistered =
    registerLotRegisterMode(lots::RegisterAction::Remittance,
                            {QStringLiteral("&Gerar"), true, generateRemittance});

}  // namespace

}  // namespace zav::ui
