#include "registers/Clients.h"

#include "registers/StatementValues.h"
#include "store/NameOrder.h"
#include "store/Suporte.h"

namespace zav::registers {

using store::Statement;

std::optional<Client> loadClient(store::Database& db, const QString& account) {
    Statement st = db.prepare(QStringLiteral(
        "SELECT CL_Cta_Corrente, CL_Nome, CL_Id_Emp, CL_CNPJ_CPF, CL_Dta_Opcao, CL_Tp_Opcao "
        "FROM ZAV_Clientes WHERE CL_Cta_Corrente = ?"));
    st.bindAll(account);
    if (!st.next()) return std::nullopt;
    Client c;
    c.account = st.text(0);
    c.nome = st.text(1);
    c.idEmp = st.text(2);
    c.cnpjCpf = st.text(3);
    c.dtaOpcao = QDate::fromString(st.text(4), Qt::ISODate);
    c.tpOpcao = st.value(5);
    return c;
}

bool clientHasDebits(store::Database& db, const QString& account) {
    return store::queryValue(
               db, QStringLiteral("SELECT 1 FROM ZAV_Remessas WHERE RM_Cta_Corrente = ? LIMIT 1"),
               {account})
        .isValid();
}

bool deleteClient(store::Database& db, const QString& account, store::DbError* error) {
    Statement st = db.prepare(QStringLiteral("DELETE FROM ZAV_Clientes WHERE CL_Cta_Corrente = ?"));
    if (st.bindAll(account).exec()) return true;
    if (error) *error = statementError(db, st);
    return false;
}

bool saveClient(store::Database& db, const Client& client, const QString& originalAccount,
                store::DbError* error) {
    const bool inserting = originalAccount.isEmpty();
    Statement st = db.prepare(
        inserting ? QStringLiteral("INSERT INTO ZAV_Clientes (CL_Cta_Corrente, CL_Nome, CL_Id_Emp, "
                                   "CL_CNPJ_CPF) VALUES (?1, ?2, ?3, ?4)")
                  : QStringLiteral("UPDATE ZAV_Clientes SET CL_Cta_Corrente = ?1, CL_Nome = ?2, "
                                   "CL_Id_Emp = ?3, CL_CNPJ_CPF = ?4 WHERE CL_Cta_Corrente = ?5"));
    st.bindAll(client.account, textOrNull(client.nome), textOrNull(client.idEmp),
               textOrNull(client.cnpjCpf));
    if (!inserting) st.bind(5, originalAccount);
    if (st.exec() && (inserting || db.changes() == 1)) return true;
    if (error) {
        *error = statementError(db, st);
        if (!error->isError()) *error = {1, QStringLiteral("client not found")};
    }
    return false;
}

std::optional<QString> searchAccount(const QString& typed) {
    const QString formatted = Formata_Conta(typed);
    if (!Valida_Conta(formatted)) return std::nullopt;
    return formatted;
}

std::optional<QString> firstClientNamed(store::Database& db, const QString& typed,
                                        const QString& condition, const QVariantList& values) {
    const QString folded = store::foldedNameBeginning(db, typed);
    if (folded.isEmpty()) return std::nullopt;
    QString sql = QStringLiteral("SELECT CL_Cta_Corrente FROM ZAV_Clientes WHERE ") +
                  store::nameBeginsCondition(1);
    if (!condition.isEmpty()) sql += QStringLiteral(" AND (") + condition + u')';
    sql += QStringLiteral(" ORDER BY ") + store::kClientNameOrder +
           QStringLiteral(", CL_Cta_Corrente LIMIT 1");
    Statement st = db.prepare(sql);
    st.bind(1, folded);
    for (int i = 0; i < values.size(); ++i) st.bind(i + 2, values.at(i));
    if (!st.next()) return std::nullopt;
    return st.text(0);
}

QString clientsOutsideLotCondition() {
    return QStringLiteral(
        "NOT EXISTS (SELECT 1 FROM ZAV_Remessas r WHERE r.RM_Cta_Corrente = "
        "ZAV_Clientes.CL_Cta_Corrente AND r.RM_Cod_Emp = ? AND r.RM_NSA_Rem = ?)");
}

}  // namespace zav::registers
