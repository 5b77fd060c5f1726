/*
 * Makes a new lot out of the debits a return refused, by copying their rows inside ZAV_Remessas
 * with one INSERT ... SELECT. presentAgain first settles which company is meant, then takes the
 * bank's presentable codes and runs the insert, all in one transaction that is committed when at
 * least one row was written. Each copy keeps its source's RM_Id in RM_Id_Origem, which is how a
 * second run knows to leave that source out. presentAgainRefusal turns the outcome into text.
 */
#include "lots/Representation.h"

#include <QStringList>

#include "store/ReturnCodes.h"

namespace zav::lots {

using store::Statement;

namespace {

// The companies whose debits the return answered.
std::optional<store::DbError> returnCompanies(store::Database& db, qint32 returnNumber, QList<qint16>& companies) {
    // Cancellation rows count here too, although the insert takes movement 0 alone: a return that
    // answered nothing but cancellations passes the company check and ends as NoSource.
    Statement st = db.prepare(QStringLiteral("SELECT DISTINCT RM_Cod_Emp FROM ZAV_Remessas WHERE RM_NSA_Ret = ?1 "
                                             "ORDER BY RM_Cod_Emp"));
    st.bind(1, returnNumber);
    while (st.next()) companies.append(qint16(st.integer(0)));
    // next() ends the loop at the last row and on a failure alike; ok() tells them apart.
    if (!st.ok()) return st.error();
    return std::nullopt;
}

// The codes the bank lets be presented again, as bound values ?7, ?8, ... of the insert.
QStringList presentableCodes(const store::FolderBank& bank) {
    QStringList codes;
    for (const store::ReturnCode& row : store::returnCodeTable(store::codeTableOf(bank.code)))
        if (row.presentsAgain) codes << row.code;
    return codes;
}

// Takes the number of codes, not the codes: 3 gives "?7, ?8, ?9" in the IN list, after the fixed
// ?1 to ?6. The values are bound by the caller.
QString insertSql(qsizetype codes) {
    QStringList marks;
    for (qsizetype i = 0; i < codes; ++i) marks << QStringLiteral("?%1").arg(7 + i);
    // In account order, as every new lot, so its rows lie as the remittance walks them.
    return QStringLiteral(
               "INSERT OR IGNORE INTO ZAV_Remessas (RM_Cod_Emp, RM_NSA_Rem, RM_Cta_Corrente, RM_Id_Emp,"
               " RM_CNPJ_CPF, RM_Cod_Movimento, RM_Dta_Criacao, RM_Hra_Criacao, RM_Vlr_Debito, RM_Agencia,"
               " RM_Dta_Vencimento, RM_Id_Origem)"
               " SELECT r.RM_Cod_Emp, ?1, r.RM_Cta_Corrente, r.RM_Id_Emp, r.RM_CNPJ_CPF, 0, ?2, ?3, r.RM_Vlr_Debito,"
               " r.RM_Agencia, ?4, r.RM_Id FROM ZAV_Remessas r"
               " WHERE r.RM_NSA_Ret = ?5 AND r.RM_Cod_Emp = ?6 AND r.RM_Cod_Movimento = 0"
               " AND trim(r.RM_Cod_Retorno) IN (%1)"
               " AND NOT EXISTS (SELECT 1 FROM ZAV_Remessas n WHERE n.RM_Id_Origem = r.RM_Id)"
               " ORDER BY r.RM_Cta_Corrente, r.RM_Id")
        .arg(marks.join(QStringLiteral(", ")));
}

}  // namespace

PresentAgainOutcome presentAgain(store::Database& db, const store::FolderBank& bank, qint32 returnNumber,
                                 const PresentAgain& again, const QDateTime& now) {
    PresentAgainOutcome outcome;
    // Opened before the first read, so the company check and the insert belong to one transaction.
    // Every return before the commit leaves it to roll back.
    store::Transaction tx(db);
    if (!tx.isActive()) {
        outcome.error = db.lastError();
        return outcome;
    }
    QList<qint16> companies;
    if (const std::optional<store::DbError> failure = returnCompanies(db, returnNumber, companies)) {
        outcome.error = *failure;
        return outcome;
    }
    // A named company must be among those the return answered; with 0, one company of any number
    // is enough to go on.
    if (again.company != 0 ? !companies.contains(again.company) : companies.isEmpty()) {
        outcome.status = PresentAgainOutcome::Status::NoReturn;
        return outcome;
    }
    if (again.company == 0 && companies.size() > 1) {
        outcome.status = PresentAgainOutcome::Status::SeveralCompanies;
        return outcome;
    }
    // With company 0 the list holds exactly one entry by now, since none and several have both
    // returned above.
    outcome.company = again.company != 0 ? again.company : companies.first();
    const QStringList codes = presentableCodes(bank);
    if (codes.isEmpty()) {
        outcome.status = PresentAgainOutcome::Status::NoSource;
        return outcome;
    }
    Statement insert = db.prepare(insertSql(codes.size()));
    insert.bind(1, again.lot).bind(2, now.date()).bind(3, now.time()).bind(4, again.dueDate)
        .bind(5, returnNumber).bind(6, outcome.company);
    // Must start at 7 and use the same list whose size went to insertSql: code 0 goes to ?7, code
    // 1 to ?8.
    for (qsizetype i = 0; i < codes.size(); ++i) insert.bind(int(7 + i), codes.at(i));
    if (!insert.exec()) {
        outcome.error = insert.error();
        return outcome;
    }
    // Counts the rows stored: if 10 debits are selected and the table ignores 2, this is 8.
    outcome.written = db.changes();
    if (outcome.written == 0) {
        outcome.status = PresentAgainOutcome::Status::NoSource;
        return outcome;  // rolls back: nothing changed
    }
    // The status turns to Written after the commit has succeeded; if it fails, the status is still
    // Failed, while written keeps the count of rows rolled back.
    if (!tx.commit()) {
        outcome.error = db.lastError();
        return outcome;
    }
    outcome.status = PresentAgainOutcome::Status::Written;
    return outcome;
}

// Written has no refusal and gives an empty text.
QString presentAgainRefusal(const PresentAgainOutcome& outcome, qint32 returnNumber) {
    const QString number = QString::number(returnNumber);
    switch (outcome.status) {
    case PresentAgainOutcome::Status::NoReturn:
        return QStringLiteral("Retorno ") + number + QStringLiteral(" não encontrado para a empresa.");
    case PresentAgainOutcome::Status::SeveralCompanies:
        return QStringLiteral("O retorno ") + number +
               QStringLiteral(" tem débitos de mais de uma empresa: informe o convênio.");
    case PresentAgainOutcome::Status::NoSource:
        return QStringLiteral("Não há débitos do retorno ") + number +
               QStringLiteral(" recusados por motivo que permita reapresentá-los (ou já foram reapresentados).");
    case PresentAgainOutcome::Status::Failed:
        return outcome.error.text();
    case PresentAgainOutcome::Status::Written:
        break;
    }
    return {};
}

}  // namespace zav::lots
