/*
 * Reads and changes the rows of one lot in ZAV_Remessas, with the lot number and company fixed at
 * construction and no results cached between calls. Counting, totalling, the two bulk updates and
 * the deletion select by lot number alone, while the acronym and the name search also require the
 * company. For name order, the caller gets a table order from clientsLeadNameOrder and hands it to
 * joinedTables or firstAccountNamed; it affects the cost of reading, not which rows match.
 */
#include "lots/LotContents.h"

#include <algorithm>

#include "lots/DebitRules.h"
#include "lots/LotCount.h"
#include "lots/LotFiles.h"
#include "store/NameOrder.h"
#include "store/RowCount.h"
#include "store/Suporte.h"

namespace zav::lots {

using store::DbError;
using store::Statement;

namespace {

// Reports only whether the statement ran: an update or delete that touches no row still counts as
// success. On success the caller's error is cleared, so an old one does not linger.
bool finish(Statement& st, DbError* error) {
    const bool ok = st.exec();
    if (error) *error = ok ? DbError{} : st.error();
    return ok;
}

}  // namespace

std::optional<QString> LotContents::sigla() const {
    Statement st = m_db.prepare(QStringLiteral(
        "SELECT EM_Sigla FROM ZAV_Empresa WHERE EM_Codigo = ?2 AND EXISTS ("
        " SELECT 1 FROM ZAV_Remessas WHERE RM_NSA_Rem = ?1 AND RM_Cod_Emp = ?2)"));
    st.bind(1, m_lot).bind(2, m_company);
    if (!st.next()) return std::nullopt;
    return st.text(0).trimmed();
}

bool LotContents::isLocked(const QString& transferFolder) const {
    const std::optional<QString> acronym = sigla();
    // Without an acronym the lot counts as unlocked and the folder is not looked at.
    return acronym && isLotLocked(transferFolder, *acronym, m_lot);
}

qint64 LotContents::rowCount() const {
    // lotRows answers -1 when its count query yields no row; callers here get 0 instead.
    return std::max<qint64>(lotRows(m_db, m_lot), 0);
}

qint64 LotContents::totalCentavos() const {
    // Amounts stored as text or NULL turn into NULL, which sum() skips; a real is rounded to whole
    // centavos before adding. The outer coalesce gives 0 when there is nothing to sum.
    Statement st = m_db.prepare(QStringLiteral(
        "SELECT coalesce(sum(CASE WHEN typeof(RM_Vlr_Debito) IN ('integer', 'real')"
        " THEN CAST(round(RM_Vlr_Debito) AS INTEGER) END), 0) FROM ZAV_Remessas WHERE RM_NSA_Rem = ?1"));
    st.bind(1, m_lot);
    return st.next() ? st.integer(0) : 0;
}

bool LotContents::setDueDate(const QDate& date, DbError* error) {
    Statement st = m_db.prepare(QStringLiteral(
        "UPDATE ZAV_Remessas SET RM_Dta_Vencimento = ?2 WHERE RM_NSA_Rem = ?1"));
    st.bind(1, m_lot).bind(2, date);
    return finish(st, error);
}

bool LotContents::setAmount(Money amount, DbError* error) {
    Statement st = m_db.prepare(QStringLiteral(
        "UPDATE ZAV_Remessas SET RM_Vlr_Debito = ?2 WHERE RM_NSA_Rem = ?1"));
    st.bind(1, m_lot).bind(2, amount.centavos());
    return finish(st, error);
}

bool LotContents::excludeAccount(const QString& account, DbError* error) {
    // The inner SELECT settles on the lowest RM_Id, so if the account is in the lot twice, one
    // call removes the earlier row and leaves the other.
    Statement st = m_db.prepare(QStringLiteral(
        "DELETE FROM ZAV_Remessas WHERE RM_Id = (SELECT RM_Id FROM ZAV_Remessas"
        " WHERE RM_NSA_Rem = ?1 AND RM_Cta_Corrente = ?2 ORDER BY RM_Id LIMIT 1)"));
    st.bind(1, m_lot).bind(2, account);
    return finish(st, error);
}

bool LotContents::includeClient(const QString& account, qint16 movement, const QDateTime& now) {
    // The row is built from the client's own record, so an unknown account inserts nothing. The
    // due date and amount are not among the columns and have to be set afterwards.
    Statement st = m_db.prepare(QStringLiteral(
        "INSERT INTO ZAV_Remessas (RM_Cod_Emp, RM_NSA_Rem, RM_Cta_Corrente, RM_Id_Emp,"
        " RM_Cod_Movimento, RM_Dta_Criacao, RM_Hra_Criacao, RM_Agencia)"
        " SELECT ?1, ?2, CL_Cta_Corrente, coalesce(CL_Id_Emp, ''), ?3, ?4, ?5, CL_Agencia"
        " FROM ZAV_Clientes WHERE CL_Cta_Corrente = ?6 LIMIT 1"));
    st.bind(1, m_company).bind(2, m_lot).bind(3, movement).bind(4, now.date())
        .bind(5, now.time()).bind(6, account);
    // With no such client the INSERT still succeeds with zero rows; the change count turns that
    // into false.
    return st.exec() && m_db.changes() == 1;
}

bool LotContents::clientsLeadNameOrder(qint64 lotRows, qint64 clients, int pageRows) {
    constexpr double kLookupOverScan = 12;
    // For 50 rows a page and 1,000,000 clients the switch comes at 2042 lot rows: 12 * 2042 * 2042
    // is 50,037,168, just over 50,000,000. The doubles keep the products from overflowing, and an
    // empty lot is ruled out first because with no clients 0 >= 0 would hold.
    return lotRows > 0 &&
           kLookupOverScan * double(lotRows) * double(lotRows) >= double(pageRows) * double(clients);
}

bool LotContents::clientsLeadNameOrder(int pageRows) const {
    // Without a count of the register the lot's own rows lead: their cost is bounded by the lot.
    const qint64 clients = store::countedRows(m_db, QStringLiteral("ZAV_Clientes"));
    return clients >= 0 && clientsLeadNameOrder(rowCount(), clients, pageRows);
}

QString LotContents::joinedTables(bool clientsLead) {
    // CROSS JOIN: the engine keeps the tables in the order written.
    return clientsLead ? QStringLiteral("ZAV_Clientes CROSS JOIN ZAV_Remessas ON RM_Cta_Corrente = "
                                        "CL_Cta_Corrente")
                       : QStringLiteral("ZAV_Remessas CROSS JOIN ZAV_Clientes ON RM_Cta_Corrente = "
                                        "CL_Cta_Corrente");
}

std::optional<QString> LotContents::firstAccountNamed(const QString& typed, bool clientsLead) const {
    const QString folded = store::foldedNameBeginning(m_db, typed);
    // Stops before an empty beginning could match every name.
    if (folded.isEmpty()) return std::nullopt;
    // nameBeginsCondition(1) refers to parameter 1, so the folded text must stay bound there and
    // the lot and company at 2 and 3. RM_Id settles ties between equal names, which keeps the
    // answer the same for both table orders.
    Statement st = m_db.prepare(QStringLiteral("SELECT RM_Cta_Corrente FROM ") +
                                joinedTables(clientsLead) +
                                QStringLiteral(" WHERE RM_NSA_Rem = ?2 AND RM_Cod_Emp = ?3 AND ") +
                                store::nameBeginsCondition(1) + QStringLiteral(" ORDER BY ") +
                                store::kClientNameOrder + QStringLiteral(", RM_Id LIMIT 1"));
    st.bind(1, folded).bind(2, m_lot).bind(3, m_company);
    if (!st.next()) return std::nullopt;
    return st.text(0);
}

QString LotContents::caption(qint32 lot, const QString& createdDate, const QString& createdTime) {
    return QStringLiteral("LOTE = %1 CRIADO EM: ").arg(lot, 6, 10, QLatin1Char('0')) + createdDate +
           QStringLiteral(" ÀS ") + createdTime;
}

QString chosenAccount(const QString& text) {
    QString digits;
    // Punctuation goes before formatting: "12.345-6" reaches Formata_Conta as "123456". The
    // explicit range admits only ASCII digits.
    for (QChar c : text.trimmed())
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digits += c;
    return Formata_Conta(digits);
}

}  // namespace zav::lots
