#include "reports/DebitSummary.h"

#include <algorithm>

namespace zav::reports {

namespace {

void addRefusal(std::vector<Refusal>& refusals, const QString& code, const QString& description, const Figures& f) {
    auto at = std::lower_bound(refusals.begin(), refusals.end(), code,
                               [](const Refusal& r, const QString& c) { return r.code < c; });
    if (at == refusals.end() || at->code != code) at = refusals.insert(at, Refusal{code, description, {}});
    at->figures += f;
}

}  // namespace

bool isDebitedCode(const QString& code) { return code == QLatin1String("00") || code == QLatin1String("31"); }

QString monthCaption(const QString& month) {
    static const char* const names[] = {"Janeiro", "Fevereiro", "Março",    "Abril",   "Maio",     "Junho",
                                        "Julho",   "Agosto",    "Setembro", "Outubro", "Novembro", "Dezembro"};
    const int m = month.mid(5, 2).toInt();
    if (month.size() != 7 || m < 1 || m > 12) return month;
    return QString::fromUtf8(names[m - 1]) + QStringLiteral(" de ") + month.left(4);
}

DebitSummary summarizeDebits(store::Database& db, const QString& fromMonth, const QString& toMonth) {
    DebitSummary summary;
    // Grouped first, joined after: the joins then run once per group, not once per debit. An
    // amount stored as a real number is rounded to whole centavos, as the reports read it.
    store::Statement st = db.prepare(QStringLiteral(
        "SELECT g.Mes, g.Lote, e.EM_Sigla, g.Codigo, cr.CR_Descricao, g.Quant, g.Total FROM ("
        " SELECT substr(RM_Dta_Vencimento, 1, 7) AS Mes, RM_NSA_Rem AS Lote, min(RM_Cod_Emp) AS Emp,"
        " coalesce(RM_Cod_Retorno, '') AS Codigo, count(*) AS Quant,"
        " sum(CASE WHEN typeof(RM_Vlr_Debito) IN ('integer', 'real') THEN CAST(round(RM_Vlr_Debito) AS INTEGER) END) AS Total"
        " FROM ZAV_Remessas"
        " WHERE RM_Cod_Movimento = 0 AND RM_Dta_Vencimento IS NOT NULL AND RM_Dta_Vencimento <> ''"
        " AND (?1 = '' OR substr(RM_Dta_Vencimento, 1, 7) >= ?1) AND (?2 = '' OR substr(RM_Dta_Vencimento, 1, 7) <= ?2)"
        " GROUP BY Mes, Lote, Codigo) g"
        " LEFT JOIN ZAV_Empresa e ON e.EM_Codigo = g.Emp"
        " LEFT JOIN ZAV_Cod_Retorno cr ON cr.CR_Codigo = g.Codigo"
        " ORDER BY g.Mes, g.Lote, g.Codigo"));
    st.bindAll(fromMonth, toMonth);
    while (st.next()) {
        const QString month = st.text(0);
        const qint32 lot = qint32(st.integer(1));
        const QString code = st.text(3).trimmed();
        const Figures f{st.integer(5), st.integer(6)};
        if (summary.months.empty() || summary.months.back().month != month) summary.months.push_back({month, {}, {}, {}, {}, {}, {}});
        MonthSummary& m = summary.months.back();
        if (m.lots.empty() || m.lots.back().lot != lot) {
            m.lots.push_back({});
            m.lots.back().lot = lot;
            m.lots.back().company = st.text(2);
        }
        LotSummary& l = m.lots.back();
        l.sent += f;
        m.sent += f;
        if (code.isEmpty()) {
            l.unanswered += f;
            m.unanswered += f;
        } else if (isDebitedCode(code)) {
            l.debited += f;
            m.debited += f;
        } else {
            l.refused += f;
            m.refused += f;
            addRefusal(l.refusals, code, st.text(4), f);
            addRefusal(m.refusals, code, st.text(4), f);
        }
    }
    if (!st.ok()) summary.error = st.error();
    else if (!st.isValid()) summary.error = db.lastError();
    return summary;
}

}  // namespace zav::reports
