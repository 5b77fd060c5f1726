#pragma once

#include <QString>

#include "reports/DrawingSurface.h"

namespace zav::store {
class Database;
}

namespace zav::reports {

// The preview of a debit return's critique, drawn from the database rows return processing
// wrote: the rows whose RM_NSA_Ret is the return's sequence number that have a client, a company
// and a return code, ordered by return code and client name, 11 to a page. Each page carries the
// page header block (page number pagina), the title (normal debit or cancellation, after the
// page's first row), the company, agreement, service and file name, the column heads, and the
// rows grouped by return code: a heading before each group and a footer after the group's last
// row on the page with the whole return's count and total for that code (from the table alone,
// so rows without a client are counted too, also when the group goes on over another page).
struct DebitCritiquePage {
    enum Status { Drawn, NoRows, Failed };
    Status status = Failed;
    int totalPaginas = 0;  // rows / 11, rounded up
};

inline constexpr int kRowsPerPreviewPage = 11;

// Draws the page pagina (1 to the page count; outside it, the nearest page) on the preview. No
// rows: shows "Não há registros que atendam ..." and draws nothing. An engine error is shown as
// "number - description".
DebitCritiquePage Imprimir_Retorno_aux(DrawingSurface& Objeto, qint32 Nr_Remessa,
                                       const QString& Nm_Arquivo, int Pagina_Atual,
                                       store::Database& db);

}  // namespace zav::reports
