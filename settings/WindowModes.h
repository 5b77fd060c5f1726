#pragma once

namespace zav::settings {

// The parameter the folder picker (Selecionar_Caminho) picks for, the mode its opener gives it;
// it starts at that parameter of the run's context.
enum class PickedParameter {
    Remessa = 2,      // PR_Remessa, a folder
    Retorno = 3,      // PR_Retorno, a folder
    Arquivo = 4,      // PR_Arquivo, a file
    Reimpressao = 5,  // PR_Reimpressao, a folder
};

}  // namespace zav::settings
