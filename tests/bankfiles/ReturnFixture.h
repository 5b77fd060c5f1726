#pragma once

// A program folder with a company, clients and debit rows, and builders of return records, for
// the tests of return processing, its window and the batch runs.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>

#include "services/RunContext.h"
#include "store/Database.h"
#include "support/Files.h"
#include "support/TestEnv.h"

namespace zav::test {

// A 150-character record: code at position 1, each (position, text) placed, blanks elsewhere.
inline QByteArray record(char code, std::initializer_list<std::pair<int, QByteArray>> fields) {
    QByteArray line(150, ' ');
    line[0] = code;
    for (const auto& [position, text] : fields) line.replace(position - 1, text.size(), text);
    return line;
}

inline QByteArray returnHeader(const QByteArray& agreement = "4321", int nsa = 77,
                               char fileCode = '2',
                               const QByteArray& service = "DEBITO AUTOMATICO") {
    return record('A', {{2, QByteArray(1, fileCode)},
                        {3, agreement},
                        {23, "EMPRESA TESTE"},
                        {43, "857CORVELTA"},
                        {66, "20240320"},
                        {74, QByteArray::number(nsa).rightJustified(6, '0')},
                        {80, "04"},
                        {82, service}});
}

// F: result of the debit whose RM_Id is rmId (text as the bank echoes it), for the account
// whose ten digits are given (positions 31-40); by default the fixture's row's account: row 2 is
// BETO's (12.345.674), every other ANA's (1.234.566).
inline QByteArray resultRecord(const QByteArray& rmId, const QByteArray& code = "00",
                               const QByteArray& date = "20240315",
                               const QByteArray& tenDigits = {}) {
    const QByteArray account =
        !tenDigits.isEmpty() ? tenDigits : rmId == "2" ? "0012345674" : "0001234566";
    return record('F', {{2, "CLIENTE"},
                        {31, account},
                        {45, date},
                        {53, "000000000001234"},
                        {68, code},
                        {70, rmId},
                        {131, "0"},
                        {150, "0"}});
}

// B or C for the account whose ten digits are given (positions 31-40).
inline QByteArray accountRecord(char code, const QByteArray& tenDigits,
                                const QByteArray& date = "20240301", char movement = '2') {
    return record(code, {{31, tenDigits}, {45, date}, {150, QByteArray(1, movement)}});
}

inline QByteArray trailer(int records) {
    return record('Z', {{2, QByteArray::number(records).rightJustified(6, '0')}});
}

inline QByteArray joinLines(const QList<QByteArray>& lines, const QByteArray& end = "\r\n") {
    QByteArray out;
    for (const QByteArray& l : lines) out += l + end;
    return out;
}

inline void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
}

// A lot of company 1 counts as sent: its remittance file is in the company folder.
inline void markSent(const TestEnv& env, int lot) {
    writeFile(env.path(QStringLiteral("Remessas/CV004321/DAAB%1.txt").arg(lot, 4, 10, QLatin1Char('0'))),
              "sent");
}

// Company 1 (agreement 4321, acronym AB), clients 1.234.566 and 12.345.674, and lot 37 with
// rows 1 (1.234.566), 2 (12.345.674), and lot 36 with row 3 (1.234.566 again, from an earlier
// lot's client); both lots sent unless lotsSent is false (a test of the remittance itself).
// Company 1 is the context's company. PR_Retorno is <folder>/edi/retorno and PR_Remessa
// <folder>/edi/remessa, both there.
inline store::Database& returnFixture(TestEnv& env, bool lotsSent = true) {
    store::Database& db = env.withDatabase();
    db.prepare(QStringLiteral("INSERT INTO ZAV_Empresa (EM_Codigo, EM_Nome, EM_Cod_Convenio, "
                              "EM_Sigla) VALUES (1, 'EMPRESA TESTE', '4321', 'AB')"))
        .exec();
    db.prepare(QStringLiteral("INSERT INTO ZAV_Clientes (CL_Cta_Corrente, CL_Nome) VALUES "
                              "('1.234.566', 'ANA'), ('12.345.674', 'BETO')"))
        .exec();
    db.prepare(QStringLiteral(
                   "INSERT INTO ZAV_Remessas (RM_Id, RM_Cod_Emp, RM_NSA_Rem, RM_Cta_Corrente, "
                   "RM_Cod_Movimento, RM_Dta_Vencimento, RM_Vlr_Debito) VALUES "
                   "(1, 1, 37, '1.234.566', 0, '2024-03-10', 1234), "
                   "(2, 1, 37, '12.345.674', 0, '2024-03-10', 500), "
                   "(3, 1, 36, '1.234.566', 0, '2024-02-10', 700)"))
        .exec();
    env.context().selectCompany(Company{1, QStringLiteral("AB"), QStringLiteral("4321"),
                                        QStringLiteral("EMPRESA TESTE")});
    Parameters params = env.defaultParameters();
    params.retorno = env.path(QStringLiteral("edi/retorno"));
    params.remessa = env.path(QStringLiteral("edi/remessa"));
    env.setParameters(params);
    QDir().mkpath(params.remessa);
    QDir().mkpath(params.retorno);
    QDir().mkpath(env.path(QStringLiteral("Retornos")));
    QDir().mkpath(env.path(QStringLiteral("Ret_Proc")));
    if (lotsSent) {
        markSent(env, 36);
        markSent(env, 37);
    }
    return db;
}

// Every column of every debit row and client, one line per row, to compare whole tables.
inline QStringList tableRows(store::Database& db) {
    QStringList rows;
    for (const char* sql :
         {"SELECT RM_Id, RM_Cod_Retorno, RM_Dta_Debito, RM_Dta_Processamento, RM_NSA_Ret, "
          "RM_Nm_Arq_Ret FROM ZAV_Remessas ORDER BY RM_Id",
          "SELECT CL_Cta_Corrente, CL_Dta_Opcao, CL_Tp_Opcao FROM ZAV_Clientes "
          "ORDER BY CL_Cta_Corrente"}) {
        store::Statement st = db.prepare(QString::fromLatin1(sql));
        while (st.next()) {
            QStringList cells;
            for (int c = 0; c < st.columnCount(); ++c)
                cells << (st.isNull(c) ? QStringLiteral("NULL") : st.text(c));
            rows << cells.join(QLatin1Char('|'));
        }
    }
    return rows;
}

}  // namespace zav::test
