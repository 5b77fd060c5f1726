/*
 * Pairs the program's exit codes, 0 to 4, with the Portuguese text that explains each.
 */
#include "services/ExitStatus.h"

namespace zav {

const QList<ExitStatusText>& exitStatuses() {
    // Built on the first call and kept for the rest of the run, so the returned reference stays
    // valid and callers share one list. Nothing derives the entries from the constants: a status
    // added to the header needs its text here too, placed in code order.
    static const QList<ExitStatusText> list{
        {kExitDone, QStringLiteral("feito; também --help, --version e o fim do programa com janelas (um retorno\n"
                                   "já processado antes não é aplicado de novo, e conta como feito)")},
        {kExitRefused,
         QStringLiteral("recusado ou falhou: uma verificação recusou, uma pergunta ficou sem resposta,\n"
                        "uma gravação, cópia ou movimentação de arquivo falhou (--create-database e\n"
                        "--create-demo também terminam com 1 quando falham)")},
        {kExitUsage, QStringLiteral("uso errado da linha de comando (comando ou opção desconhecida, valor que falta\n"
                                    "ou errado)")},
        {kExitNothingToDo, QStringLiteral("nada a processar: retorno sem --arquivo e sem arquivo na pasta de retorno")},
        {kExitInUse, QStringLiteral("pasta do programa ou banco de dados em uso por outra execução, ou banco de\n"
                                    "dados ocupado por outro programa (tente de novo)")},
    };
    return list;
}

}  // namespace zav
