#pragma once

#include <QString>

namespace zav {

// The four folder parameters (table ZAV_Parametro, one row).
struct Parameters {
    QString remessa;      // PR_Remessa: EDI's reception folder for remittances
    QString retorno;      // PR_Retorno: where EDI leaves return files
    QString arquivo;      // PR_Arquivo: the EDI program file
    QString reimpressao;  // PR_Reimpressao: printed returns kept for reprinting
};

}  // namespace zav
