#include "reports/DebitCritique.h"

#include <QDate>
#include <QHash>
#include <QLocale>

#include <optional>
#include <vector>

#include "lots/Money.h"
#include "reports/CritiquePage.h"
#include "services/Dialogs.h"
#include "store/Database.h"

namespace zav::reports {

namespace {

const char* const kJoin =
    " FROM ZAV_Clientes"
    " INNER JOIN ZAV_Remessas ON CL_Cta_Corrente = RM_Cta_Corrente"
    " INNER JOIN ZAV_Empresa ON EM_Codigo = RM_Cod_Emp"
    " INNER JOIN ZAV_Cod_Retorno ON RM_Cod_Retorno = CR_Codigo"
    " WHERE RM_NSA_Ret = ?1";

// Amounts read as whole centavos whatever the column holds; anything else is no amount.
const char* const kAmount =
    "CASE WHEN typeof(RM_Vlr_Debito) IN ('integer', 'real')"
    " THEN CAST(round(RM_Vlr_Debito) AS INTEGER) END";

struct Row {
    QString code;
    QString client;
    QString description;
    QString company;
    QString agreement;
    QString dueDate;
    std::optional<qint64> amount;
    QString account;
    bool normalDebit = true;
};

struct Totals {
    qint64 quant = 0;
    std::optional<qint64> total;
};

QString amountText(const std::optional<qint64>& centavos) {
    return centavos ? lots::Money::fromCentavos(*centavos).format() : QString();
}

// The due date as the program shows dates; a value that is not a stored date stays as it is.
QString shownDueDate(const QString& stored) {
    const QDate date = QDate::fromString(stored, QStringLiteral("yyyy-MM-dd"));
    return date.isValid() ? shortDate(date) : stored;
}

// "###,###,###": thousands dots, nothing for zero.
QString countText(qint64 count) {
    return count == 0 ? QString() : QLocale(QLocale::Portuguese, QLocale::Brazil).toString(count);
}

void groupHeading(DrawingSurface& s, Twips y, const Row& row) {
    s.setFontSize(12);
    s.setBold(true);
    drawAt(s, 780, y, row.code + QStringLiteral(" - ") + row.description);
    s.setFontSize(9);
    s.setBold(false);
}

void drawHeader(DrawingSurface& s, const Row& first, const QString& fileName, int page) {
    drawPageHeaderBlock(s, loadLogo(), page, QDate::currentDate());
    s.setFontSize(14);
    s.setBold(true);
    drawAt(s, 800, 1000,
           QString(13, QLatin1Char(' ')) + (first.normalDebit
                                                ? QStringLiteral("CRÍTICA DE RETORNO DE DÉBITO NORMAL")
                                                : QStringLiteral("CRÍTICA DE RETORNO DE CANCELAMENTO")));
    drawHeaderPair(s, 2000, QStringLiteral("Empresa.:"), first.company);
    drawHeaderPair(s, 2300, QStringLiteral("Convênio:"), first.agreement);
    drawHeaderPair(s, 2600, QStringLiteral("Serviço.:"), QStringLiteral("DÉBITO AUTOMÁTICO"));
    drawHeaderPair(s, 2900, QStringLiteral("Retorno.:"), fileName);
    drawRule(s, 3400);
    s.setFontSize(10);
    s.setBold(true);
    drawAt(s, 780, 3500, QStringLiteral("Cliente"));
    drawAt(s, 5240, 3500, QStringLiteral("C.Corrente"));
    drawAt(s, 7130, 3500, QStringLiteral("Vencimento"));
    drawAt(s, 9200, 3500, QStringLiteral("Valor do Débito"));
    drawRule(s, 3800);
    groupHeading(s, 4100, first);
}

void drawRow(DrawingSurface& s, Twips y, const Row& row) {
    s.setFontSize(9);
    s.setBold(false);
    // The name sits 50 twips above the other cells of its row.
    drawAt(s, 780, y + 200, row.client);
    drawAt(s, 5350, y + 250, padLeft(row.account, 10));
    drawAt(s, 7250, y + 250, row.dueDate);
    drawAt(s, 9370, y + 250, padLeft(amountText(row.amount), 15));
}

// Returns the running y after the footer.
Twips drawFooter(DrawingSurface& s, Twips y, const Totals& totals) {
    s.setFontSize(10);
    s.setBold(true);
    y += 250;
    drawRule(s, y);
    y += 100;
    drawAt(s, 780, y, QStringLiteral("Quantidade:"));
    drawAt(s, 2200, y, countText(totals.quant));
    drawAt(s, 8000, y, QStringLiteral("Total:"));
    s.setFontSize(9);
    drawAt(s, 8950, y, padLeft(amountText(totals.total), 17));
    y += 300;
    drawRule(s, y);
    return y;
}

bool failed(const store::Statement& statement, const store::DbError& prepareError) {
    const store::DbError error = statement.isValid() ? statement.error() : prepareError;
    if (!error.isError()) return false;
    dialogs().plain(error.text());
    return true;
}

}  // namespace

DebitCritiquePage Imprimir_Retorno_aux(DrawingSurface& Objeto, qint32 Nr_Remessa,
                                       const QString& Nm_Arquivo, int Pagina_Atual,
                                       store::Database& db) {
    DebitCritiquePage result;

    store::Statement count = db.prepare(QStringLiteral("SELECT count(*)") + QLatin1String(kJoin));
    count.bindAll(Nr_Remessa);
    const qint64 rows = count.next() ? count.integer(0) : 0;
    if (failed(count, db.lastError())) return result;

    QHash<QString, Totals> totals;
    store::Statement grouped = db.prepare(
        QStringLiteral("SELECT RM_Cod_Retorno AS Codigo, count(*) AS Quant, sum(") +
        QLatin1String(kAmount) +
        QStringLiteral(") AS Total FROM ZAV_Remessas WHERE RM_NSA_Ret = ?1 GROUP BY RM_Cod_Retorno"));
    grouped.bindAll(Nr_Remessa);
    while (grouped.next()) {
        Totals& t = totals[grouped.text(0)];
        t.quant = grouped.integer(1);
        if (!grouped.isNull(2)) t.total = grouped.integer(2);
    }
    if (failed(grouped, db.lastError())) return result;

    if (rows == 0) {
        dialogs().critical(QStringLiteral("Não há registros que atendam\naos parâmentros do arquivo "
                                          "informado... é possível que este arquivo não tenha sido "
                                          "importado ou a remessa não existe."));
        result.status = DebitCritiquePage::NoRows;
        return result;
    }
    result.totalPaginas = int((rows + kRowsPerPreviewPage - 1) / kRowsPerPreviewPage);
    const int page = qBound(1, Pagina_Atual, result.totalPaginas);

    std::vector<Row> pageRows;
    store::Statement list = db.prepare(
        QStringLiteral("SELECT RM_Cod_Retorno, CL_Nome, CR_Descricao, EM_Nome, EM_Cod_Convenio,"
                       " RM_Dta_Vencimento, ") +
        QLatin1String(kAmount) +
        QStringLiteral(", RM_Cta_Corrente, RM_Cod_Movimento") + QLatin1String(kJoin) +
        // RM_Id settles ties of name, so every page reads the same order.
        QStringLiteral(" ORDER BY RM_Cod_Retorno, CL_Nome, RM_Id LIMIT ?2 OFFSET ?3"));
    list.bindAll(Nr_Remessa, kRowsPerPreviewPage, qint64(page - 1) * kRowsPerPreviewPage);
    while (list.next()) {
        Row r;
        r.code = list.text(0);
        r.client = list.text(1);
        r.description = list.text(2);
        r.company = list.text(3);
        r.agreement = list.text(4);
        r.dueDate = shownDueDate(list.text(5));
        if (!list.isNull(6)) r.amount = list.integer(6);
        r.account = list.text(7);
        r.normalDebit = !list.isNull(8) && list.integer(8) == 0;
        pageRows.push_back(std::move(r));
    }
    if (failed(list, db.lastError())) return result;

    startFonts(Objeto);
    Objeto.clear();
    if (pageRows.empty()) {  // the rows changed under the count: nothing left on this page
        result.status = DebitCritiquePage::Drawn;
        return result;
    }
    drawHeader(Objeto, pageRows.front(), Nm_Arquivo, page);

    Twips y = 4200;
    size_t i = 0;
    while (i < pageRows.size()) {
        const QString code = pageRows[i].code;
        while (i < pageRows.size() && pageRows[i].code == code) {
            drawRow(Objeto, y, pageRows[i]);
            y += 250;
            ++i;
        }
        y = drawFooter(Objeto, y, totals.value(code));
        if (i < pageRows.size()) {
            groupHeading(Objeto, y + 100, pageRows[i]);
            y += 200;
        }
    }
    result.status = DebitCritiquePage::Drawn;
    return result;
}

}  // namespace zav::reports
