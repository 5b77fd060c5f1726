#pragma once

#include <QHash>
#include <QString>

#include <optional>
#include <vector>

#include "reports/DrawingSurface.h"

namespace zav::store {
class Database;
}

namespace zav::reports {

// The preview of a debit return's critique, drawn from the database rows return processing
// wrote: the rows whose RM_NSA_Ret is the return's sequence number that have a client, a company
// and a return code, ordered by return code and client name, 11 to a page. Each page carries the
// page header block with its page number, the title (normal debit or cancellation, after the
// page's first row), the company, agreement, service and file name, the column heads, and the
// rows grouped by return code: a heading before each group and a footer after the group's last
// row on the page with the whole return's count and total for that code (from the table alone,
// so rows without a client are counted too, also when the group goes on over another page).
struct DebitCritiquePage {
    enum Status { Drawn, NoRows, Failed };
    Status status = Failed;
    int Total_Paginas = 0;  // rows / 11, rounded up
};

inline constexpr int kRowsPerPreviewPage = 11;

// The return's listed rows in their order and its totals per return code, read once, so that a
// page of a return of a million rows is drawn by reading its 11 rows alone. A window keeps one
// while it pages; the rows stay as they were when it was read.
//
// The first page can be read alone (loadFirstPage): the totals and that page's rows, found along
// the clients' name order, so that a window shows it at once; the rest is read (load) when a
// later page is asked for.
class DebitReturnRows {
public:
    // Runs the two queries for the return. An engine error is shown as "number - description"
    // and gives false; no rows is not an error (rowCount() is then 0).
    bool load(store::Database& db, qint32 nrRemessa);
    // The totals and the first page's rows, and whether a page follows it; a return of one page
    // is then read whole (isLoaded()). Errors as load().
    bool loadFirstPage(store::Database& db, qint32 nrRemessa);
    // Every listed row is read.
    bool isLoaded() const { return m_loaded; }
    // The rows of `page` (from 1) are read, for this return.
    bool hasPage(qint32 nrRemessa, int page) const {
        return m_nrRemessa == nrRemessa && (m_loaded || (m_firstPage && page <= 1));
    }
    // Only the first page is read, and another page follows it.
    bool morePages() const { return !m_loaded && m_firstPage && m_more; }
    qint32 nrRemessa() const { return m_nrRemessa; }
    qint64 rowCount() const { return qint64(m_ids.size()); }
    int Total_Paginas() const {
        return int((rowCount() + kRowsPerPreviewPage - 1) / kRowsPerPreviewPage);
    }

    struct Totals {
        qint64 quant = 0;
        std::optional<qint64> total;  // none when no row of the code has an amount
    };
    Totals totals(const QString& code) const { return m_totals.value(code); }
    // RM_Id of the listed rows from position first (from 0), at most count of them.
    std::vector<qint64> ids(qint64 first, int count) const;

private:
    void clear(qint32 nrRemessa);
    bool readTotals(store::Database& db);
    bool readCodeRows(store::Database& db, const QString& code, qint64 quant, qint64 all, int count);

    std::vector<qint64> m_ids;
    QHash<QString, Totals> m_totals;
    qint32 m_nrRemessa = 0;
    bool m_loaded = false;
    bool m_firstPage = false;
    bool m_more = false;
};

// Draws the page Pagina_Atual (1 to the page count; outside it, the nearest page) on the
// preview. No rows: shows "Não há registros que atendam ..." and draws nothing. An engine error
// is shown as "number - description". rows, when given, is the return's rows read earlier for
// the same Nr_Remessa (whole, or the first page alone for page 1), or is read now and kept for
// the next page. Total_Paginas is 0 while only the first page is read.
DebitCritiquePage Imprimir_Retorno_aux(DrawingSurface& Objeto, qint32 Nr_Remessa,
                                       const QString& Nm_Arquivo, int Pagina_Atual,
                                       store::Database& db, DebitReturnRows* rows = nullptr);

}  // namespace zav::reports
