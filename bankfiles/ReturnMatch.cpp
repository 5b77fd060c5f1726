/*
 * Finds the client and the debit row that a return's record refers to, reducing agency and account
 * on both sides to keys. The first client lookup loads the register into a hash and prepares the
 * two queries for pending debits, so pendingDebit() has to follow a successful client(), which
 * also supplies its argument. False means an engine failure; a record without a match gives true
 * with a null client, row 0 or a false flag.
 */
#include "bankfiles/ReturnMatch.h"

#include "bankfiles/Layout.h"
#include "bankfiles/SentLots.h"

namespace zav::bankfiles {

ReturnMatcher::ReturnMatcher(store::Database& db, const BankProfile& profile,
                             const SentLots& sent)
    : m_db(db), m_profile(profile), m_sent(sent) {}

QString ReturnMatcher::key(const QString& agency, const QString& account) {
    // The blank keeps agency 12 with account 3 apart from agency 1 with account 23.
    return agency + QLatin1Char(' ') + account;
}

bool ReturnMatcher::load() {
    if (m_loaded) return true;
    store::Statement rows = m_db.prepare(
        QStringLiteral("SELECT rowid, CL_Cta_Corrente, CL_Agencia FROM ZAV_Clientes"));
    while (rows.next()) {
        Client c{rows.integer(0), rows.text(1), rows.text(2)};
        const QString k = key(m_profile.storedAgencyKey(c.agency), m_profile.storedAccountKey(c.account));
        // A repeated key keeps its entry with rowid 0 instead of losing it: otherwise a third
        // client with that key would be inserted as if it were the only one.
        auto it = m_clients.find(k);
        if (it == m_clients.end()) m_clients.insert(k, c);
        else it->rowid = 0;
    }
    if (!rows.ok()) {
        m_error = rows.error();
        return false;
    }
    m_pending = m_db.prepare(QStringLiteral(
        "SELECT RM_Id FROM ZAV_Remessas WHERE RM_Cta_Corrente = ?1 AND "
        "ifnull(RM_Agencia, '') = ?2 AND (RM_Cod_Retorno IS NULL OR RM_Cod_Retorno = '') "
        "ORDER BY RM_Id"));
    // With pending rows 10 and 11 in lot 7, and 20 and 21 in lot 8, this order starts at 20 and
    // the other at 10; if lot 8 was not sent, both end at 10.
    m_pendingLatest = m_db.prepare(QStringLiteral(
        "SELECT RM_Id FROM ZAV_Remessas WHERE RM_Cta_Corrente = ?1 AND "
        "ifnull(RM_Agencia, '') = ?2 AND (RM_Cod_Retorno IS NULL OR RM_Cod_Retorno = '') "
        "ORDER BY RM_NSA_Rem DESC, RM_Id"));
    if (!m_pending.isValid() || !m_pendingLatest.isValid()) {
        m_error = m_db.lastError();
        return false;
    }
    m_loaded = true;
    return true;
}

bool ReturnMatcher::client(QStringView line, const Client** found) {
    *found = nullptr;
    if (!load()) return false;
    const QString account = m_profile.recordAccount(line);
    if (account.isEmpty()) return true;
    auto it = m_clients.constFind(key(m_profile.recordAgency(line), account));
    // The pointer leads into m_clients, which is not changed once load() has succeeded, so it
    // stays valid for the matcher's lifetime.
    if (it != m_clients.constEnd() && it->rowid != 0) *found = &*it;
    return true;
}

bool ReturnMatcher::pendingDebit(const Client& client, qint64* rmId, bool latestLotOnly) {
    *rmId = 0;
    store::Statement& st = latestLotOnly ? m_pendingLatest : m_pending;
    st.reset();
    // A null agency is bound as empty text, the form ifnull gives the column: a NULL in ?2 would
    // equal no row.
    st.bindAll(client.account, client.agency.isNull() ? QStringLiteral("") : client.agency);
    // The first row of a sent lot; the rows of a lot not sent, if any, are passed over.
    while (*rmId == 0 && st.next())
        if (m_sent.isRowSent(st.integer(0))) *rmId = st.integer(0);
    if (!st.ok()) {
        m_error = st.error();
        return false;
    }
    st.reset();
    return true;
}

bool ReturnMatcher::isRecordsRow(QStringView line, qint64 rmId, bool* theirs) {
    *theirs = false;
    if (!m_byId.isValid()) {
        m_byId = m_db.prepare(QStringLiteral(
            "SELECT RM_Cta_Corrente, RM_Agencia FROM ZAV_Remessas WHERE RM_Id = ?1"));
        if (!m_byId.isValid()) {
            m_error = m_db.lastError();
            return false;
        }
    }
    m_byId.reset();
    m_byId.bindAll(rmId);
    if (m_byId.next())
        *theirs = m_profile.storedAccountKey(m_byId.text(0)) == m_profile.recordAccount(line) &&
                  m_profile.storedAgencyKey(m_byId.text(1)) == m_profile.recordAgency(line);
    if (!m_byId.ok()) {
        m_error = m_byId.error();
        return false;
    }
    m_byId.reset();
    return true;
}

bool ReturnMatcher::debitRow(QStringView line, qint64* rmId) {
    *rmId = 0;
    const Client* c = nullptr;
    if (!client(line, &c)) return false;
    if (!c) return true;
    return pendingDebit(*c, rmId, true);
}

}  // namespace zav::bankfiles
