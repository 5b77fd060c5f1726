/*
 * Loads, checks, saves and deletes companies in ZAV_Empresa, and ties each saved company to a
 * folder named after its agreement code. The agreement checks rest on two forms, a number of up to
 * 18 digits or a code with letters, and companyFolder returns an empty path for anything else.
 * saveCompany relies on that empty path to refuse a code, then writes the row and makes the folder
 * inside one transaction. It does not call agreementAccepted, commitmentFault or any check on the
 * bank's limits, so the caller runs those beforehand. A code of 0 marks a company not yet written
 * and makes the save an insert.
 */
#include "registers/Companies.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include "registers/StatementValues.h"
#include "store/CompanyFolder.h"
#include "store/FolderBank.h"

namespace zav::registers {

using store::Statement;

std::optional<Company> loadCompany(store::Database& db, qint64 code) {
    Statement st = db.prepare(QStringLiteral(
        "SELECT EM_Codigo, EM_Nome, EM_Cod_Convenio, EM_Sigla, EM_Cod_Banco, EM_Nme_Banco, "
        "EM_Lay_Out, EM_Servico, EM_Moeda, EM_Cta_Compromisso, EM_Amb_Cliente, EM_Amb_Banco "
        "FROM ZAV_Empresa WHERE EM_Codigo = ?"));
    st.bindAll(code);
    if (!st.next()) return std::nullopt;
    Company c;
    // The positions follow the SELECT list above, so a column added in its middle shifts all those
    // after it.
    c.code = st.integer(0);
    c.nome = st.text(1);
    c.convenio = st.text(2);
    c.sigla = st.text(3);
    c.codBanco = st.text(4);
    c.nmeBanco = st.text(5);
    c.layOut = st.text(6);
    c.servico = st.text(7);
    c.moeda = st.text(8);
    c.commitmentAccount = st.text(9);
    c.companyEnvironment = st.text(10);
    c.bankEnvironment = st.text(11);
    return c;
}

namespace {

// A column default as PRAGMA table_info gives it: a quoted literal ('857') or a bare number.
QString defaultText(const QString& expression) {
    // Doubled quotes inside a literal become single ones: 'a''b' gives a'b. The size test keeps a
    // lone quote from being taken as both ends of a literal, and a default of NULL gives a null
    // string.
    const QString e = expression.trimmed();
    if (e.size() >= 2 && e.startsWith(QLatin1Char('\'')) && e.endsWith(QLatin1Char('\'')))
        return e.mid(1, e.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
    if (e.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0) return {};
    return e;
}

}  // namespace

Company newCompany(store::Database& db) {
    Company c;
    // The pointers lead into c, so the loop below fills its fields directly. A column without a
    // match here is skipped, and a bank field without a default stays null.
    const std::pair<const char*, QString*> bankFields[] = {
        {"EM_Cod_Banco", &c.codBanco}, {"EM_Nme_Banco", &c.nmeBanco}, {"EM_Lay_Out", &c.layOut},
        {"EM_Servico", &c.servico},    {"EM_Moeda", &c.moeda}};
    for (const auto& [column, expression] : db.columnDefaults(QStringLiteral("ZAV_Empresa"))) {
        for (const auto& [name, value] : bankFields)
            if (column.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                *value = defaultText(expression);
    }
    return c;
}

qint64 companyCount(store::Database& db) {
    return store::queryValue(db, QStringLiteral("SELECT count(*) FROM ZAV_Empresa")).toLongLong();
}

bool companyHasDebits(store::Database& db, qint64 code) {
    return store::queryValue(db,
                             QStringLiteral("SELECT 1 FROM ZAV_Remessas WHERE RM_Cod_Emp = ? LIMIT 1"),
                             {code})
        .isValid();
}

// Debit rows are not looked for here; companyHasDebits is the caller's check. A code without a row
// still returns true.
bool deleteCompany(store::Database& db, qint64 code, store::DbError* error) {
    Statement st = db.prepare(QStringLiteral("DELETE FROM ZAV_Empresa WHERE EM_Codigo = ?"));
    if (st.bindAll(code).exec()) return true;
    if (error) *error = statementError(db, st);
    return false;
}

std::optional<qint64> convenioNumber(const QString& convenio) {
    // Six digits for Corvelta (857) (its form's box), up to 18 for a real bank's code.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,18}$"));
    const QString text = convenio.trimmed();
    // Signs, separators and inner blanks are refused. Eighteen digits always fit in a qint64, so
    // the conversion cannot overflow. Leading zeros are lost: "000123" gives 123.
    if (!digits.match(text).hasMatch()) return std::nullopt;
    return text.toLongLong();
}

namespace {

// A code of letters and digits only, at least one letter (blanks around it allowed).
bool lettersCode(const QString& convenio) {
    // "AB12" passes; "1234" does not, as it has no letter and belongs to convenioNumber; "AB-1"
    // fails on the hyphen. Slashes and dots fail too, so none reaches the folder name through this
    // form.
    static const QRegularExpression code(QStringLiteral("^[0-9A-Za-z]*[A-Za-z][0-9A-Za-z]*$"));
    return code.match(convenio.trimmed()).hasMatch();
}

}  // namespace

// A number is accepted before the bank is looked at, so agreementLength limits only codes with
// letters. With a length of 8 and letters allowed, "ABCDE12345" is refused but "1234567890" is
// taken.
bool agreementAccepted(const store::FolderBank& bank, const QString& convenio) {
    if (convenioNumber(convenio)) return true;
    return !bank.agreementDigitsOnly && lettersCode(convenio) && convenio.trimmed().size() <= bank.agreementLength;
}

// A run of 19 or more digits is neither form, so it gives an empty path as well.
QString companyFolder(const QString& dataFolder, const QString& convenio) {
    if (!convenioNumber(convenio) && !lettersCode(convenio)) return {};
    return store::companyFolderIn(dataFolder, convenio);
}

// Only the first fault is returned, in the order agreement, account, environment.
CommitmentFault commitmentFault(const Company& company) {
    if (!store::commitmentAgreement(company.convenio)) return CommitmentFault::Agreement;
    const QString account = company.commitmentAccount.trimmed();
    static const QRegularExpression sixteen(QStringLiteral("^[0-9]{16}$"));
    if (!sixteen.match(account).hasMatch()) return CommitmentFault::Account;
    for (const QString& environment : {company.companyEnvironment, company.bankEnvironment}) {
        // Blanks and case are ignored, so " p " counts as P; saveCompany stores the value trimmed
        // and in upper case likewise.
        const QString e = environment.trimmed().toUpper();
        if (!e.isEmpty() && e != QLatin1String("P") && e != QLatin1String("T")) return CommitmentFault::Environment;
    }
    return CommitmentFault::None;
}

CompanySaveResult saveCompany(store::Database& db, Company& company, const QString& dataFolder) {
    CompanySaveResult result;
    // The code is checked before the transaction starts. The result begins as Failed, so the early
    // returns need only set the error.
    const QString folder = companyFolder(dataFolder, company.convenio);
    if (folder.isEmpty()) {
        result.error = {1, QStringLiteral("agreement code is not a number")};
        return result;
    }
    // Leaving the function without a commit undoes the row, which is what every error return below
    // relies on.
    store::Transaction tx(db);
    if (!tx.isActive()) {
        result.error = db.lastError();
        return result;
    }
    const bool inserting = company.code == 0;
    // Both statements share one numbering so that the binds below serve either. ?4 is the code in
    // the UPDATE's WHERE clause and is left as a gap in the INSERT.
    Statement st = db.prepare(
        inserting ? QStringLiteral("INSERT INTO ZAV_Empresa (EM_Nome, EM_Cod_Convenio, EM_Sigla, "
                                   "EM_Cta_Compromisso, EM_Amb_Cliente, EM_Amb_Banco) "
                                   "VALUES (?1, ?2, ?3, ?5, ?6, ?7)")
                  : QStringLiteral("UPDATE ZAV_Empresa SET EM_Nome = ?1, EM_Cod_Convenio = ?2, "
                                   "EM_Sigla = ?3, EM_Cta_Compromisso = ?5, EM_Amb_Cliente = ?6, "
                                   "EM_Amb_Banco = ?7 WHERE EM_Codigo = ?4"));
    st.bindAll(textOrNull(company.nome), company.convenio.trimmed(), company.sigla.trimmed());
    if (!inserting) st.bind(4, company.code);
    st.bind(5, textOrNull(company.commitmentAccount.trimmed()))
        .bind(6, textOrNull(company.companyEnvironment.trimmed().toUpper()))
        .bind(7, textOrNull(company.bankEnvironment.trimmed().toUpper()));
    if (!st.exec()) {
        result.error = statementError(db, st);
        return result;
    }
    // Kept in a local until the commit: if the new code went into `company` now and the save then
    // failed, the next attempt would update a row that does not exist.
    const qint64 code = inserting ? db.lastInsertId() : company.code;

    // The folder is dealt with after the row is accepted but before the commit, so a refused row
    // creates no folder and a failed folder can still undo the row.
    const QFileInfo info(folder);
    if (info.isDir()) {
        // Not an error: the row is still committed, and the status only tells the caller that the
        // folder was there.
        result.status = CompanySave::FolderExisted;
    } else if (info.exists()) {
        result.status = CompanySave::Saved;  // a file of that name: nothing is created
    } else if (QDir().mkpath(folder)) {  // with "Remessas" when it is missing
        result.status = CompanySave::Saved;
    } else {
        result.error = {2, QStringLiteral("cannot create folder ") + QDir::toNativeSeparators(folder)};
        return result;  // rolls the row back
    }
    if (!tx.commit()) {
        // The folder step has already set a successful status, so it must be put back to Failed
        // here.
        result.status = CompanySave::Failed;
        result.error = db.lastError();
        return result;
    }
    company.code = code;
    return result;
}

}  // namespace zav::registers
