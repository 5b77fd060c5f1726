/*
 * Prepares the tables the lot tests run on by inserting rows with plain SQL, so the starting state
 * does not depend on the lot code being tested. A company goes in first: the id of its register
 * row is the code that debit rows carry. Clients and debit rows made from the same small number
 * share an account text, since the generator is deterministic. One helper then reads totals back
 * for comparison, and another leaves a small file on disk.
 */
#pragma once

// Small helpers the lot tests share: a company, clients and debit rows in the test database.

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTime>

#include "services/RunContext.h"
#include "store/Database.h"

namespace zav::test {

// A valid seven-digit account made from six digits (modulus 10, weights 2121212), formatted.
inline QString validAccount(int base) {
    // Only the last six digits of `base` count, padded with zeros: 1 becomes "000001", and 1000001
    // would give the same account.
    const QString six = QStringLiteral("%1").arg(base % 1000000, 6, 10, QLatin1Char('0'));
    const QString padded = QLatin1Char('0') + six;
    int sum = 0;
    for (int i = 0; i < 7; ++i) {
        int p = padded.at(i).digitValue() * (i % 2 == 0 ? 2 : 1);
        // A two-digit product counts as the sum of its digits: 7 x 2 = 14 gives 5. For base 1 the
        // sum is 2, the check digit 8, and the result "0.000.018".
        if (p > 9) p -= 9;
        sum += p;
    }
    const int check = sum % 10 == 0 ? 0 : 10 - sum % 10;
    const QString seven = six + QString::number(check);
    return seven.left(1) + QLatin1Char('.') + seven.mid(1, 3) + QLatin1Char('.') + seven.mid(4);
}

// Adds the column only when it is absent, since adding it twice would be an error. It runs ahead
// of each company insert, which names EM_Sigla.
inline void ensureUpgradedColumns(store::Database& db) {
    if (!db.columnExists(QStringLiteral("ZAV_Empresa"), QStringLiteral("EM_Sigla")))
        db.exec(QStringLiteral("ALTER TABLE ZAV_Empresa ADD COLUMN EM_Sigla TEXT(2)"));
}

// Adds a company to the register; its code.
inline qint16 addCompany(store::Database& db, const QString& sigla, const QString& convenio,
                         const QString& name = QStringLiteral("EMPRESA TESTE")) {
    ensureUpgradedColumns(db);
    store::Statement st = db.prepare(QStringLiteral(
        "INSERT INTO ZAV_Empresa (EM_Nome, EM_Cod_Convenio, EM_Sigla) VALUES (?1, ?2, ?3)"));
    st.bindAll(name, convenio, sigla).exec();
    // Must be read right after the insert, as another insert on the connection would replace the
    // id.
    return qint16(db.lastInsertId());
}

// Adds a company to the run's register and, unless `current` is false, makes it the run's
// current company (what the company list's "Seleciona" does): addCompany(env.context(), ...).
inline qint16 addCompany(RunContext& run, const QString& sigla, const QString& convenio,
                         const QString& name = QStringLiteral("EMPRESA TESTE"),
                         bool current = true) {
    const qint16 code = addCompany(run.db, sigla, convenio, name);
    if (current) run.selectCompany(Company{code, sigla, convenio, name});
    return code;
}

inline void addClient(store::Database& db, const QString& account, const QString& name,
                      const QVariant& cnpj = QStringLiteral("12345678901"),
                      const QString& selected = QStringLiteral("NAO"),
                      const QString& idEmp = QString()) {
    store::Statement st = db.prepare(QStringLiteral(
        "INSERT INTO ZAV_Clientes (CL_Cta_Corrente, CL_Nome, CL_Id_Emp, CL_CNPJ_CPF, CL_Selecionado)"
        " VALUES (?1, ?2, ?3, ?4, ?5)"));
    // A null `idEmp` (the default) yields "ID-" plus the first five letters of the name, while ""
    // is not null and is stored as the empty text.
    st.bind(1, account).bind(2, name)
        .bind(3, idEmp.isNull() ? QStringLiteral("ID-") + name.left(5) : idEmp)
        .bind(4, cnpj).bind(5, selected);
    st.exec();
}

// Tests fill this by position, as in {lot, company, account, amount}, so the order of the fields
// is part of its use. A default QVariant stands for a NULL column, which is not the same as zero.
struct Row {
    qint32 lot;
    qint16 company;
    QString account;
    QVariant amount = QVariant();  // centavos
    QDate created = QDate(2024, 3, 10);
    qint16 movement = 0;
    QVariant cnpj = QStringLiteral("111");
    QVariant due = QVariant();
};

inline void addRow(store::Database& db, const Row& r) {
    store::Statement st = db.prepare(QStringLiteral(
        "INSERT INTO ZAV_Remessas (RM_Cod_Emp, RM_NSA_Rem, RM_Cta_Corrente, RM_Id_Emp, RM_CNPJ_CPF,"
        " RM_Cod_Movimento, RM_Dta_Vencimento, RM_Vlr_Debito, RM_Dta_Criacao, RM_Hra_Criacao)"
        " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)"));
    // The numbers follow the column list, which starts with the company, while the struct starts
    // with the lot.
    st.bind(1, r.company).bind(2, r.lot).bind(3, r.account).bind(4, QStringLiteral("ID"))
        .bind(5, r.cnpj).bind(6, r.movement).bind(7, r.due).bind(8, r.amount).bind(9, r.created)
        .bind(10, QTime(9, 30, 0));
    st.exec();
}

inline qint64 count(store::Database& db, const QString& sql, const QVariantList& values = {}) {
    return store::queryValue(db, sql, values).toLongLong();
}

// Creates missing parent folders first; a file already there is cut down to the single byte.
inline void touch(const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("x");
}

}  // namespace zav::test
