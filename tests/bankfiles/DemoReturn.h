#pragma once

// A bank's demo folder with one lot of every client, its remittance and the stand-in's answer,
// for the tests that run a real return through the batch commands.

#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

#include "bankfiles/BankProfile.h"
#include "bankfiles/Demo.h"
#include "lots/LotCreation.h"
#include "lots/LotFiles.h"
#include "store/CompanyFolder.h"
#include "store/Installation.h"
#include "support/CommandLineRun.h"
#include "support/TestEnv.h"

namespace zav::test {

inline int run(const TestEnv& env, QStringList args, QString* log) {
    args.prepend(env.folder());
    args.prepend(QStringLiteral("--data"));
    args.prepend(QStringLiteral("zav"));
    QTextStream out(log);
    return test::runCommandLine(args, out, out).value_or(-1);
}

inline store::Database openDb(const TestEnv& env) {
    store::DbError error;
    return store::openInstallationDatabase(env.path(QStringLiteral("ZAV.mdb")), &error);
}

// The lot counts as sent: a remittance file of its name in the company's folder.
inline void sendLot(store::Database& db, const TestEnv& env, qint32 lot) {
    store::Statement company =
        db.prepare(QStringLiteral("SELECT EM_Sigla, EM_Cod_Convenio FROM ZAV_Empresa"));
    QVERIFY(company.next());
    const QString folder = store::companyFolderIn(env.folder(), company.text(1));
    QVERIFY(QDir().mkpath(folder));
    QFile file(folder + QLatin1Char('/') + lots::remittanceFileName(company.text(0), lot));
    QVERIFY(file.open(QIODevice::WriteOnly));
}

inline QStringList readLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QStringList lines = QString::fromLatin1(file.readAll()).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

inline void writeLines(const QString& path, const QStringList& lines) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    for (const QString& l : lines) file.write(l.toLatin1() + "\r\n");
}

inline const bankfiles::BankProfile& profileOf(const QString& code) {
    return *bankfiles::findProfile(code);
}

// The demo company's agreement.
inline QString demoAgreement(const TestEnv& env) {
    store::Database db = openDb(env);
    return store::queryValue(db, QStringLiteral("SELECT EM_Cod_Convenio FROM ZAV_Empresa")).toString();
}

// The demo of a bank with one lot of every client, due in ten days, written and answered by the
// stand-in; the lines of the remittance.
inline QStringList demoRemittance(const TestEnv& env, const QString& code, QString* log) {
    if (run(env, {"--create-demo", "--banco", code}, log) != 0) return {};
    // Corvelta's delivered database takes the program's schema at the first run.
    if (run(env, {"banco"}, log) != 0) return {};
    {
        store::Database db = openDb(env);
        if (!db.isOpen()) return {};
        lots::LotWriter writer(db);
        if (writer.write({7, 1, 0}, lots::LotSource::allClients()).status !=
            lots::LotOutcome::Status::Written)
            return {};
        store::Statement fill = db.prepare(QStringLiteral(
            "UPDATE ZAV_Remessas SET RM_Dta_Vencimento = ?1, RM_Vlr_Debito = 100 + RM_Id"));
        if (!fill.bindAll(QDate::currentDate().addDays(10)).exec()) return {};
    }
    if (run(env, {"remessa", "--convenio", demoAgreement(env), "--lote", "7"}, log) != 0)
        return {};
    const bankfiles::DemoPaths paths = bankfiles::demoPaths(env.folder());
    const QStringList sent = readLines(paths.remessa + QStringLiteral("/DACO0007.Txt"));
    QProcess edi;
    edi.start(QStringLiteral("sh"), {paths.arquivo});
    if (!edi.waitForFinished(20000) || edi.exitCode() != 0) return {};
    return sent;
}


}  // namespace zav::test
