#pragma once

// A program folder with a company and the rows a processed debit return leaves in the database,
// and the return files the critique reads, for the tests of the critique pages and their window.

#include <QDir>
#include <QFile>
#include <QStringList>

#include "store/Database.h"
#include "support/TestEnv.h"

namespace zav::test {

// One debit row of a return: its return code, the client's name (empty: the account has no
// client row), the amount in centavos and the movement code.
struct ReturnRow {
    QString code;
    QString client;
    qint64 centavos = 0;
    int movement = 0;
};

// Company 1, "EMPRESA TESTE", agreement 4321; the return codes as delivered.
inline store::Database& critiqueDatabase(TestEnv& env) {
    store::Database& db = env.withDatabase();
    db.prepare(QStringLiteral("INSERT INTO ZAV_Empresa (EM_Codigo, EM_Nome, EM_Cod_Convenio, "
                              "EM_Sigla) VALUES (1, 'EMPRESA TESTE', '4321', 'AB')"))
        .exec();
    return db;
}

// Adds the rows of return nsa (file name file), each on an account of its own (1.001.566 for
// the database's first row, 1.002.566 for the second, ...), due 10/03/2024.
inline void addReturnRows(store::Database& db, qint32 nsa, const QList<ReturnRow>& rows,
                          const QString& file = QStringLiteral("RET0077.Dbt")) {
    int accounts = int(queryValue(db, QStringLiteral("SELECT count(*) FROM ZAV_Remessas")).toInt());
    store::Statement client = db.prepare(
        QStringLiteral("INSERT INTO ZAV_Clientes (CL_Cta_Corrente, CL_Nome) VALUES (?1, ?2)"));
    store::Statement debit = db.prepare(QStringLiteral(
        "INSERT INTO ZAV_Remessas (RM_Cod_Emp, RM_NSA_Rem, RM_Cta_Corrente, RM_Cod_Movimento,"
        " RM_Dta_Vencimento, RM_Vlr_Debito, RM_Cod_Retorno, RM_NSA_Ret, RM_Nm_Arq_Ret)"
        " VALUES (1, 37, ?1, ?2, '2024-03-10', ?3, ?4, ?5, ?6)"));
    for (const ReturnRow& row : rows) {
        const QString account = QStringLiteral("1.%1").arg(++accounts, 3, 10, QLatin1Char('0')) +
                                QStringLiteral(".566");
        if (!row.client.isEmpty()) {
            client.reset();
            client.bindAll(account, row.client).exec();
        }
        debit.reset();
        debit.bindAll(account, row.movement, row.centavos, row.code, nsa, file).exec();
    }
}

// count rows of one code, clients named prefix + two digits, amounts 100,00 + n centavos.
inline QList<ReturnRow> rowsOfCode(const QString& code, int count, const QString& prefix) {
    QList<ReturnRow> rows;
    for (int i = 0; i < count; ++i)
        rows.append({code, prefix + QStringLiteral(" %1").arg(i, 2, 10, QLatin1Char('0')),
                     10000 + i});
    return rows;
}

inline void writeText(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
}

// A file of count lines "LINHA 001" ... in Ret_Proc.
inline void writeNumberedLines(TestEnv& env, const QString& name, int count) {
    QByteArray text;
    for (int i = 1; i <= count; ++i)
        text += "LINHA " + QByteArray::number(i).rightJustified(3, '0') + "\r\n";
    writeText(env.path(QStringLiteral("Ret_Proc/") + name), text);
}

}  // namespace zav::test
