/*
 * Loads one debit row for editing and writes three of its columns back. Loading goes from the
 * debit row, picked by lot and account, to the client with that row's account, and then to the
 * text for its return code. Only the first query decides whether there is a record; the other two
 * leave their fields at the defaults when they find nothing. Saving picks the row by the id that
 * loading put in the record.
 */
#include "lots/DebitRecord.h"

namespace zav::lots {

using store::Statement;

QString showStoredDate(const QString& stored) {
    // Ten characters drop any time part: "2024-03-10 14:05:00" is read as 2024-03-10 and shown as
    // 10/03/2024.
    const QDate date = QDate::fromString(stored.left(10), Qt::ISODate);
    return date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : stored;
}

std::optional<DebitRecord> loadDebitRecord(store::Database& db, qint32 lot, const QString& account) {
    Statement st = db.prepare(QStringLiteral(
        "SELECT RM_Id, RM_NSA_Rem, RM_Cod_Movimento, RM_Cta_Corrente, RM_Id_Emp, RM_CNPJ_CPF,"
        " RM_Dta_Vencimento, RM_Vlr_Debito, RM_Cod_Retorno, RM_Dta_Processamento, RM_Nm_Arq_Ret,"
        " RM_NSA_Ret FROM ZAV_Remessas WHERE RM_NSA_Rem = ?1 AND RM_Cta_Corrente = ?2"
        " ORDER BY RM_Id LIMIT 1"));
    st.bind(1, lot).bind(2, account);
    if (!st.next()) return std::nullopt;
    DebitRecord r;
    r.id = st.integer(0);
    r.lot = qint32(st.integer(1));
    r.movement = qint16(st.integer(2));
    r.account = st.text(3);
    r.idEmp = st.text(4);
    r.cnpj = st.text(5);
    r.dueDate = showStoredDate(st.text(6));
    // A NULL amount leaves the optional empty, so a row with no amount stays distinct from one of
    // zero.
    if (!st.isNull(7)) r.amount = Money::fromCentavos(st.integer(7));
    r.returnCode = st.text(8);
    r.processingDate = showStoredDate(st.text(9));
    r.returnFile = st.text(10);
    if (!st.isNull(11)) r.returnNsa = qint32(st.integer(11));

    Statement client = db.prepare(QStringLiteral(
        "SELECT CL_Nome, CL_CNPJ_CPF FROM ZAV_Clientes WHERE CL_Cta_Corrente = ?1"));
    client.bind(1, r.account);
    if (client.next()) {
        r.clientFound = true;
        r.clientName = client.text(0);
        r.clientCnpj = client.text(1);
    }
    if (!r.returnCode.trimmed().isEmpty()) {
        Statement code = db.prepare(QStringLiteral(
            "SELECT CR_Descricao FROM ZAV_Cod_Retorno WHERE CR_Codigo = ?1"));
        code.bind(1, r.returnCode);
        if (code.next()) r.returnDescription = code.text(0).left(kReturnDescriptionChars);
    }
    return r;
}

bool saveDebitRecord(store::Database& db, qint64 id, const QDate& due, Money amount,
                     const QString& cnpj, store::DbError* error) {
    Statement st = db.prepare(QStringLiteral(
        "UPDATE ZAV_Remessas SET RM_Dta_Vencimento = ?2, RM_Vlr_Debito = ?3, RM_CNPJ_CPF = ?4"
        " WHERE RM_Id = ?1"));
    // A null QString is replaced by an empty one, so the column is given text.
    st.bind(1, id).bind(2, due).bind(3, amount.centavos()).bind(4, cnpj.isNull() ? QStringLiteral("") : cnpj);
    // An UPDATE that matches no row still runs without error, so the change count is what tells
    // that the id existed.
    const bool ok = st.exec() && db.changes() == 1;
    if (error) {
        if (ok) *error = store::DbError{};
        else *error = st.ok() ? store::DbError{1, QStringLiteral("registro não encontrado")} : st.error();
    }
    return ok;
}

}  // namespace zav::lots
