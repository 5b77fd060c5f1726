#pragma once

namespace zav::bankfiles {

// The file chooser's modes, one per menu command (bankfiles/FileChooser.h says what each lists
// and opens).
enum class ChooserMode {
    Remittance = 1,  // CONSULTAR REMESSA
    Return = 2,      // CONSULTAR RETORNO
    Bordero = 3,     // BORDERÔ
    Critique = 4,    // CRÍTICA DO RETORNO
    Reprint = 5,     // REIMPRESSÃO DA CRÍTICA DO RETORNO
};

// What the window of an incoming file (Processar_Retorno) does with the file chosen.
enum class IncomingFile {
    Return,      // "Processar Retorno": the bank's return, from the EDI's return folder
    ClientList,  // "Importar Clientes": a client list, from the data folder
};

}  // namespace zav::bankfiles
