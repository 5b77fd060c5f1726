#include "reports/DebitCritique.h"

#include <QDate>
#include <QHash>
#include <QLocale>

#include <algorithm>

#include <optional>
#include <vector>

#include "lots/Money.h"
#include "reports/CritiquePage.h"
#include "services/Dialogs.h"
#include "store/Database.h"
#include "store/NameOrder.h"

namespace zav::reports {

namespace {

const char* const kJoin =
    " FROM ZAV_Clientes"
    " INNER JOIN ZAV_Remessas ON CL_Cta_Corrente = RM_Cta_Corrente"
    " INNER JOIN ZAV_Empresa ON EM_Codigo = RM_Cod_Emp"
    " INNER JOIN ZAV_Cod_Retorno ON RM_Cod_Retorno = CR_Codigo";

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

// A description of up to 85 characters at 12 bold is wider than the page: it is condensed to end
// where the rules end.
void groupHeading(DrawingSurface& s, Twips y, const Row& row) {
    s.setFontSize(12);
    s.setBold(true);
    s.setPosition(780, y);
    s.printTextWithin(row.code + QStringLiteral(" - ") + row.description, kRuleRight);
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
Twips drawFooter(DrawingSurface& s, Twips y, const DebitReturnRows::Totals& totals) {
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

void DebitReturnRows::clear(qint32 nrRemessa) {
    m_ids.clear();
    m_totals.clear();
    m_loaded = m_firstPage = m_more = false;
    m_nrRemessa = nrRemessa;
}

// The count and total of each code, added up here: a return holds a handful of codes, and the
// engine's GROUP BY would sort every row by its code first.
bool DebitReturnRows::readTotals(store::Database& db) {
    store::Statement rows = db.prepare(QStringLiteral("SELECT RM_Cod_Retorno, ") +
                                       QLatin1String(kAmount) +
                                       QStringLiteral(" FROM ZAV_Remessas WHERE RM_NSA_Ret = ?1"));
    rows.bindAll(m_nrRemessa);
    std::vector<std::pair<QByteArray, Totals>> codes;
    while (rows.next()) {
        const QByteArrayView code = rows.bytes(0);
        auto it = std::find_if(codes.begin(), codes.end(),
                               [&](const auto& c) { return c.first == code; });
        if (it == codes.end()) it = codes.insert(codes.end(), {code.toByteArray(), Totals()});
        ++it->second.quant;
        if (!rows.isNull(1)) it->second.total = it->second.total.value_or(0) + rows.integer(1);
    }
    if (failed(rows, db.lastError())) return false;
    for (auto& [code, totals] : codes) m_totals.insert(QString::fromUtf8(code), totals);
    return true;
}

bool DebitReturnRows::load(store::Database& db, qint32 nrRemessa) {
    clear(nrRemessa);
    if (!readTotals(db)) return false;
    store::Statement order = db.prepare(
        QStringLiteral("SELECT RM_Id") + QLatin1String(kJoin) +
        // RM_Id settles ties of name, so the order is the same at every reading.
        QStringLiteral(" WHERE RM_NSA_Ret = ?1 ORDER BY RM_Cod_Retorno, ") + store::kClientNameOrder +
        QStringLiteral(", RM_Id"));
    order.bindAll(nrRemessa);
    while (order.next()) m_ids.push_back(order.integer(0));
    if (failed(order, db.lastError())) {
        m_ids.clear();
        return false;
    }
    m_loaded = true;
    return true;
}

bool DebitReturnRows::loadFirstPage(store::Database& db, qint32 nrRemessa) {
    clear(nrRemessa);
    if (!readTotals(db)) return false;
    QStringList codes = m_totals.keys();
    std::sort(codes.begin(), codes.end());
    qint64 all = 0;
    for (const Totals& t : std::as_const(m_totals)) all += t.quant;
    // One row past the page says whether another page follows.
    const int wanted = kRowsPerPreviewPage + 1;
    for (const QString& code : std::as_const(codes)) {
        const int count = wanted - int(m_ids.size());
        if (count <= 0) break;
        if (!readCodeRows(db, code, m_totals.value(code).quant, all, count)) {
            clear(nrRemessa);
            return false;
        }
    }
    m_firstPage = true;
    m_more = m_ids.size() > size_t(kRowsPerPreviewPage);
    if (m_more) m_ids.resize(kRowsPerPreviewPage);
    else m_loaded = true;  // the return fits on one page: every row is read
    return true;
}

// The first `count` listed rows of `code`, in the listing's order. A code of many of the rows
// (quant of all) is read along the clients' name index, a few clients a row; a rare one from the
// return's rows, sorted: walking the names for it would visit most of the register.
bool DebitReturnRows::readCodeRows(store::Database& db, const QString& code, qint64 quant,
                                   qint64 all, int count) {
    constexpr qint64 kAlongNames = 64;  // at least one row in 64 of the return's
    const char* const from =
        quant * kAlongNames >= all
            ? " FROM ZAV_Clientes CROSS JOIN ZAV_Remessas ON CL_Cta_Corrente = RM_Cta_Corrente"
            : " FROM ZAV_Remessas CROSS JOIN ZAV_Clientes ON CL_Cta_Corrente = RM_Cta_Corrente";
    store::Statement rows = db.prepare(
        QStringLiteral("SELECT RM_Id") + QLatin1String(from) +
        QStringLiteral(" INNER JOIN ZAV_Empresa ON EM_Codigo = RM_Cod_Emp"
                       " INNER JOIN ZAV_Cod_Retorno ON RM_Cod_Retorno = CR_Codigo"
                       " WHERE RM_NSA_Ret = ?1 AND RM_Cod_Retorno = ?2 ORDER BY ") +
        store::kClientNameOrder + QStringLiteral(", RM_Id LIMIT ?3"));
    rows.bindAll(m_nrRemessa, code, count);
    while (rows.next()) m_ids.push_back(rows.integer(0));
    return !failed(rows, db.lastError());
}

std::vector<qint64> DebitReturnRows::ids(qint64 first, int count) const {
    if (first < 0 || first >= rowCount()) return {};
    const auto begin = m_ids.begin() + first;
    return std::vector<qint64>(begin, begin + std::min<qint64>(count, rowCount() - first));
}

DebitCritiquePage Imprimir_Retorno_aux(DrawingSurface& Objeto, qint32 Nr_Remessa,
                                       const QString& Nm_Arquivo, int Pagina_Atual,
                                       store::Database& db, DebitReturnRows* rows) {
    DebitCritiquePage result;
    DebitReturnRows own;
    DebitReturnRows& data = rows ? *rows : own;
    if (!data.hasPage(Nr_Remessa, Pagina_Atual)) {
        if (!data.load(db, Nr_Remessa)) return result;
    }
    if (data.rowCount() == 0) {
        dialogs().critical(QStringLiteral("Não há registros que atendam\naos parâmentros do arquivo "
                                          "informado... é possível que este arquivo não tenha sido "
                                          "importado ou a remessa não existe."));
        result.status = DebitCritiquePage::NoRows;
        return result;
    }
    result.Total_Paginas = data.isLoaded() ? data.Total_Paginas() : 0;
    const int page = data.isLoaded() ? qBound(1, Pagina_Atual, result.Total_Paginas) : 1;

    // The page's rows, read by their keys and put back in the listing's order.
    const std::vector<qint64> ids =
        data.ids(qint64(page - 1) * kRowsPerPreviewPage, kRowsPerPreviewPage);
    QString marks;
    for (size_t i = 0; i < ids.size(); ++i)
        marks += (i ? QStringLiteral(", ?") : QStringLiteral("?")) + QString::number(i + 1);
    store::Statement list = db.prepare(
        QStringLiteral("SELECT RM_Id, RM_Cod_Retorno, CL_Nome, CR_Descricao, EM_Nome,"
                       " EM_Cod_Convenio, RM_Dta_Vencimento, ") +
        QLatin1String(kAmount) + QStringLiteral(", RM_Cta_Corrente, RM_Cod_Movimento") +
        QLatin1String(kJoin) + QStringLiteral(" WHERE RM_Id IN (") + marks + QLatin1Char(')'));
    for (size_t i = 0; i < ids.size(); ++i) list.bind(int(i) + 1, ids[i]);
    QHash<qint64, Row> read;
    while (!ids.empty() && list.next()) {
        Row r;
        r.code = list.text(1);
        r.client = list.text(2);
        r.description = list.text(3);
        r.company = list.text(4);
        r.agreement = list.text(5);
        r.dueDate = shownDueDate(list.text(6));
        if (!list.isNull(7)) r.amount = list.integer(7);
        r.account = list.text(8);
        r.normalDebit = !list.isNull(9) && list.integer(9) == 0;
        read.insert(list.integer(0), std::move(r));
    }
    if (!ids.empty() && failed(list, db.lastError())) return result;
    std::vector<Row> pageRows;
    for (qint64 id : ids)
        if (read.contains(id)) pageRows.push_back(read.value(id));

    startFonts(Objeto);
    Objeto.clear();
    result.status = DebitCritiquePage::Drawn;
    if (pageRows.empty()) return result;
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
        y = drawFooter(Objeto, y, data.totals(code));
        if (i < pageRows.size()) {
            groupHeading(Objeto, y + 100, pageRows[i]);
            y += 200;
        }
    }
    return result;
}

}  // namespace zav::reports
