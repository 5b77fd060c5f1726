/*
 * Looks up, checks, saves and deletes clients in ZAV_Clientes, one prepared statement at a time,
 * and keeps no state between calls. Whether the agency takes part is decided when loading by the
 * account rule and when saving by whether Client::agency is null. The save and delete functions do
 * not consult clientHasDebits or accountTaken, so the caller asks those first. No function here
 * opens a transaction, so grouping a check with the write after it is also up to the caller. The
 * account and name searches turn typed text into a stored account that loadClient can take.
 */
#include "registers/Clients.h"

#include "registers/StatementValues.h"
#include "store/AccountRule.h"
#include "store/NameOrder.h"
#include "store/Suporte.h"

namespace zav::registers {

using store::Statement;

std::optional<Client> loadClient(store::Database& db, const store::AccountRule& rule,
                                 const QString& account, const QString& agency) {
    // Without agencies the query does not name CL_Agencia at all, and the `agency` argument is
    // ignored.
    const bool agencies = rule.agencyRequired;
    Statement st = db.prepare(
        agencies ? QStringLiteral(
                       "SELECT CL_Cta_Corrente, CL_Nome, CL_Id_Emp, CL_CNPJ_CPF, CL_Dta_Opcao, "
                       "CL_Tp_Opcao, CL_Agencia FROM ZAV_Clientes WHERE CL_Cta_Corrente = ?1 AND "
                       "(?2 IS NULL OR ifnull(CL_Agencia, '') = ?2) ORDER BY rowid LIMIT 1")
                 : QStringLiteral(
                       "SELECT CL_Cta_Corrente, CL_Nome, CL_Id_Emp, CL_CNPJ_CPF, CL_Dta_Opcao, "
                       "CL_Tp_Opcao FROM ZAV_Clientes WHERE CL_Cta_Corrente = ?"));
    st.bind(1, account);
    // A null agency makes "?2 IS NULL" true, so the account matches at any agency and the lowest
    // rowid wins. An empty but non-null agency matches only rows whose agency is NULL or empty.
    if (agencies) st.bind(2, agency.isNull() ? QVariant() : QVariant(agency));
    if (!st.next()) return std::nullopt;
    Client c;
    c.account = st.text(0);
    c.nome = st.text(1);
    c.idEmp = st.text(2);
    c.cnpjCpf = st.text(3);
    // An empty or unreadable date gives a null QDate, which stands for no authorisation.
    c.dtaOpcao = QDate::fromString(st.text(4), Qt::ISODate);
    c.tpOpcao = st.value(5);
    // Column 6 exists only in the agency query. Otherwise c.agency stays null, and saveClient then
    // leaves the column out too.
    if (agencies) c.agency = st.text(6);
    return c;
}

bool clientHasDebits(store::Database& db, const QString& account) {
    // The constant 1 is never NULL, so a valid value means that a row was found, whatever its own
    // columns hold.
    return store::queryValue(
               db, QStringLiteral("SELECT 1 FROM ZAV_Remessas WHERE RM_Cta_Corrente = ? LIMIT 1"),
               {account})
        .isValid();
}

// An account without a row deletes nothing and still returns true, since only a failed statement
// counts as an error.
bool deleteClient(store::Database& db, const QString& account, store::DbError* error) {
    Statement st = db.prepare(QStringLiteral("DELETE FROM ZAV_Clientes WHERE CL_Cta_Corrente = ?"));
    if (st.bindAll(account).exec()) return true;
    if (error) *error = statementError(db, st);
    return false;
}

bool saveClient(store::Database& db, const Client& client, const QString& originalAccount,
                store::DbError* error, const QString& originalAgency) {
    const bool inserting = originalAccount.isEmpty();
    // Null and empty differ here: an empty, non-null agency still selects the statements that
    // write CL_Agencia.
    const bool agency = !client.agency.isNull();
    QString sql;
    if (inserting)
        sql = agency ? QStringLiteral("INSERT INTO ZAV_Clientes (CL_Cta_Corrente, CL_Nome, CL_Id_Emp, "
                                      "CL_CNPJ_CPF, CL_Agencia) VALUES (?1, ?2, ?3, ?4, ?5)")
                     : QStringLiteral("INSERT INTO ZAV_Clientes (CL_Cta_Corrente, CL_Nome, CL_Id_Emp, "
                                      "CL_CNPJ_CPF) VALUES (?1, ?2, ?3, ?4)");
    else
        sql = agency ? QStringLiteral("UPDATE ZAV_Clientes SET CL_Cta_Corrente = ?1, CL_Nome = ?2, "
                                      "CL_Id_Emp = ?3, CL_CNPJ_CPF = ?4, CL_Agencia = ?5 WHERE "
                                      "CL_Cta_Corrente = ?6 AND ifnull(CL_Agencia, '') = ?7")
                     : QStringLiteral("UPDATE ZAV_Clientes SET CL_Cta_Corrente = ?1, CL_Nome = ?2, "
                                      "CL_Id_Emp = ?3, CL_CNPJ_CPF = ?4 WHERE CL_Cta_Corrente = ?5");
    Statement st = db.prepare(sql);
    // Parameters 1 to 4 mean the same in all four statements. From 5 on the meaning depends on the
    // branch: with an agency, 5 is the new agency and 6 and 7 find the old row; without one, 5 is
    // the old account.
    st.bindAll(client.account, textOrNull(client.nome), textOrNull(client.idEmp),
               textOrNull(client.cnpjCpf));
    if (agency) {
        st.bind(5, client.agency);
        // A null original agency is bound as empty text because the WHERE clause compares it with
        // ifnull(CL_Agencia, ''); comparing with NULL would match no row.
        if (!inserting) st.bind(6, originalAccount).bind(7, originalAgency.isNull() ? QStringLiteral("") : originalAgency);
    } else if (!inserting) {
        st.bind(5, originalAccount);
    }
    // An UPDATE that finds no row succeeds in SQL, so the change count is what reveals a client
    // that is gone.
    if (st.exec() && (inserting || db.changes() == 1)) return true;
    if (error) {
        *error = statementError(db, st);
        // The statement itself reported no error in that case, so one is made up here and the
        // caller always gets a reason with false.
        if (!error->isError()) *error = {1, QStringLiteral("client not found")};
    }
    return false;
}

bool accountTaken(store::Database& db, const QString& agency, const QString& account,
                  const QString& exceptAccount, const QString& exceptAgency) {
    // Keys are compared here rather than in SQL, so every client of the agency may be read before
    // the answer is false.
    const QString key = store::accountKey(account);
    Statement st = db.prepare(QStringLiteral(
        "SELECT CL_Cta_Corrente, ifnull(CL_Agencia, '') FROM ZAV_Clientes "
        "WHERE ifnull(CL_Agencia, '') = ?1"));
    st.bindAll(agency);
    while (st.next()) {
        const QString stored = st.text(0);
        // The row being edited is recognised by its exact stored text, not by its key. The scan
        // goes on after it, since another row may still have the same key.
        if (stored == exceptAccount && st.text(1) == exceptAgency) continue;
        if (store::accountKey(stored) == key) return true;
    }
    return false;
}

std::optional<QString> searchAccount(const store::AccountRule& rule, const QString& typed) {
    if (rule.form == store::AccountForm::Significant) {
        const QString stored = store::formatAccount(rule, typed);
        if (stored.isEmpty()) return std::nullopt;
        return stored;
    }
    // The check digit is tested on the formatted text, so formatting has to come first.
    const QString formatted = Formata_Conta(typed);
    if (!Valida_Conta(formatted)) return std::nullopt;
    return formatted;
}

std::optional<QString> firstClientNamed(store::Database& db, const QString& typed,
                                        const QString& condition, const QVariantList& values) {
    const QString folded = store::foldedNameBeginning(db, typed);
    // Text that folds to nothing is refused, as an empty beginning would fit every name.
    if (folded.isEmpty()) return std::nullopt;
    QString sql = QStringLiteral("SELECT CL_Cta_Corrente FROM ZAV_Clientes WHERE ") +
                  store::nameBeginsCondition(1);
    // The parentheses keep an OR inside the condition from escaping the name test.
    if (!condition.isEmpty()) sql += QStringLiteral(" AND (") + condition + u')';
    sql += QStringLiteral(" ORDER BY ") + store::kClientNameOrder +
           QStringLiteral(", CL_Cta_Corrente LIMIT 1");
    Statement st = db.prepare(sql);
    st.bind(1, folded);
    // SQLite numbers an anonymous '?' one above the highest parameter so far, so the name test
    // with ?1 must stay ahead of the condition. With clientsOutsideLotCondition, the company code
    // becomes parameter 2 and the lot number 3.
    for (int i = 0; i < values.size(); ++i) st.bind(i + 2, values.at(i));
    if (!st.next()) return std::nullopt;
    return st.text(0);
}

// The subquery refers to the outer table by its full name, so the query that takes this condition
// must not give ZAV_Clientes an alias.
QString clientsOutsideLotCondition() {
    return QStringLiteral(
        "NOT EXISTS (SELECT 1 FROM ZAV_Remessas r WHERE r.RM_Cta_Corrente = "
        "ZAV_Clientes.CL_Cta_Corrente AND r.RM_Cod_Emp = ? AND r.RM_NSA_Rem = ?)");
}

}  // namespace zav::registers
