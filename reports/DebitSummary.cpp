#include "reports/DebitSummary.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <map>
#include <optional>

#include "store/BankChoice.h"
#include "store/ReturnCodes.h"

namespace zav::reports {

namespace {

void addRefusal(std::vector<Refusal>& refusals, const QString& code, const QString& description, const Figures& f) {
    auto at = std::lower_bound(refusals.begin(), refusals.end(), code,
                               [](const Refusal& r, const QString& c) { return r.code < c; });
    if (at == refusals.end() || at->code != code) at = refusals.insert(at, Refusal{code, description, {}});
    at->figures += f;
}

// A month's, lot's and return code's debits, the key they are added up by.
struct Key {
    QByteArray month;
    qint32 lot;
    QByteArray code;
    bool operator<(const Key& o) const {
        if (month != o.month) return month < o.month;
        if (lot != o.lot) return lot < o.lot;
        return code < o.code;
    }
};

struct Group {
    Figures figures;
    qint64 company = 0;
};

using Groups = std::map<Key, Group>;

// The few names the groups need.
struct Names {
    QHash<qint64, QString> acronyms;      // by company code
    QHash<QString, QString> descriptions;  // by return code
    QSet<QString> debited;                 // the codes of a debit made, in the folder's bank's table
};

// Nothing when the statement read all its rows; otherwise its error, or the database's when it
// could not be prepared.
std::optional<store::DbError> failureOf(store::Database& db, const store::Statement& st) {
    if (st.ok() && st.isValid()) return std::nullopt;
    return st.isValid() ? st.error() : db.lastError();
}

std::optional<store::DbError> readGroups(store::Database& db, const QString& fromMonth, const QString& toMonth,
                                         Groups& groups) {
    // The debits are read in one pass and added up here: a GROUP BY would sort every debit first
    // (three quarters of the time at a million rows). Consecutive debits mostly share their
    // month, lot and code, so the running group is tried before the map. An amount stored as a
    // real number is rounded to whole centavos, as the reports read it.
    store::Statement st = db.prepare(QStringLiteral(
        "SELECT substr(RM_Dta_Vencimento, 1, 7), RM_NSA_Rem, RM_Cod_Emp, trim(coalesce(RM_Cod_Retorno, '')),"
        " CASE WHEN typeof(RM_Vlr_Debito) IN ('integer', 'real') THEN CAST(round(RM_Vlr_Debito) AS INTEGER) END"
        " FROM ZAV_Remessas"
        " WHERE RM_Cod_Movimento = 0 AND RM_Dta_Vencimento IS NOT NULL AND RM_Dta_Vencimento <> ''"
        " AND (?1 = '' OR substr(RM_Dta_Vencimento, 1, 7) >= ?1) AND (?2 = '' OR substr(RM_Dta_Vencimento, 1, 7) <= ?2)"));
    st.bindAll(fromMonth, toMonth);
    Group* running = nullptr;
    Key runningKey{{}, 0, {}};
    while (st.next()) {
        const QByteArrayView month = st.bytes(0);
        const qint32 lot = qint32(st.integer(1));
        const QByteArrayView code = st.bytes(3);
        if (!running || runningKey.lot != lot || runningKey.month != month || runningKey.code != code) {
            runningKey = Key{month.toByteArray(), lot, code.toByteArray()};
            auto [at, added] = groups.try_emplace(runningKey);
            if (added) at->second.company = st.integer(2);
            running = &at->second;
        }
        running->figures.count += 1;
        running->figures.amount += st.integer(4);
    }
    return failureOf(db, st);
}

std::optional<store::DbError> readNames(store::Database& db, Names& names) {
    store::Statement companies = db.prepare(QStringLiteral("SELECT EM_Codigo, EM_Sigla FROM ZAV_Empresa"));
    while (companies.next()) names.acronyms.insert(companies.integer(0), companies.text(1));
    if (std::optional<store::DbError> failure = failureOf(db, companies)) return failure;
    store::Statement codes = db.prepare(QStringLiteral("SELECT CR_Codigo, CR_Descricao FROM ZAV_Cod_Retorno"));
    while (codes.next()) names.descriptions.insert(codes.text(0).trimmed(), codes.text(1));
    for (const store::ReturnCode& row : store::returnCodeTable(store::codeTableOf(store::storedBankCode(db))))
        if (row.debited) names.debited.insert(row.code);
    return failureOf(db, codes);
}

// Adds one group to its lot and its month, which come in order after the groups before it.
void addGroup(DebitSummary& summary, const Key& key, const Group& group, const Names& names) {
    const QString month = QString::fromUtf8(key.month);
    const QString code = QString::fromUtf8(key.code);
    const Figures& f = group.figures;
    if (summary.months.empty() || summary.months.back().month != month) summary.months.push_back({month, {}, {}, {}, {}, {}, {}});
    MonthSummary& m = summary.months.back();
    if (m.lots.empty() || m.lots.back().lot != key.lot) {
        m.lots.push_back({});
        m.lots.back().lot = key.lot;
        m.lots.back().company = names.acronyms.value(group.company);
    }
    LotSummary& l = m.lots.back();
    l.sent += f;
    m.sent += f;
    if (code.isEmpty()) {
        l.unanswered += f;
        m.unanswered += f;
    } else if (names.debited.contains(code)) {
        l.debited += f;
        m.debited += f;
    } else {
        l.refused += f;
        m.refused += f;
        addRefusal(l.refusals, code, names.descriptions.value(code), f);
        addRefusal(m.refusals, code, names.descriptions.value(code), f);
    }
}

}  // namespace


QString monthCaption(const QString& month) {
    static const char* const names[] = {"Janeiro", "Fevereiro", "Março",    "Abril",   "Maio",     "Junho",
                                        "Julho",   "Agosto",    "Setembro", "Outubro", "Novembro", "Dezembro"};
    const int m = month.mid(5, 2).toInt();
    if (month.size() != 7 || m < 1 || m > 12) return month;
    return QString::fromUtf8(names[m - 1]) + QStringLiteral(" de ") + month.left(4);
}

DebitSummary summarizeDebits(store::Database& db, const QString& fromMonth, const QString& toMonth) {
    DebitSummary summary;
    Groups groups;
    Names names;
    if (std::optional<store::DbError> failure = readGroups(db, fromMonth, toMonth, groups)) {
        summary.error = *failure;
        return summary;
    }
    if (std::optional<store::DbError> failure = readNames(db, names)) {
        summary.error = *failure;
        return summary;
    }
    for (const auto& [key, group] : groups) addGroup(summary, key, group, names);
    return summary;
}

}  // namespace zav::reports
