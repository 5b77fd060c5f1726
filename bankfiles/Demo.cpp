#include "bankfiles/Demo.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include "registers/Clients.h"
#include "store/Installation.h"
#include "store/ParameterTable.h"
#include "store/Schema.h"
#include "store/Suporte.h"

namespace zav::bankfiles {

using store::Database;
using store::DbError;
using store::Statement;

namespace {

const char* const kFirstNames[] = {"ANA",     "BRUNO",  "CARLA",  "DANIEL", "EDUARDO", "FERNANDA",
                                   "GABRIEL", "HELENA", "IGOR",   "JULIANA", "LUCAS",  "MARIANA",
                                   "NATALIA", "OTAVIO", "PAULA",  "RAFAEL", "SABRINA", "TIAGO"};
const char* const kLastNames[] = {"SILVA",  "SOUZA",   "OLIVEIRA", "PEREIRA", "COSTA",  "RODRIGUES",
                                  "ALMEIDA", "NASCIMENTO", "LIMA",  "ARAUJO",  "FERREIRA", "GOMES"};

// A seven-digit account whose check digit passes Valida_Conta, formatted 1.234.567.
QString demoAccount(int index) {
    const QString base = QStringLiteral("%1").arg(120000 + index * 137, 6, 10, QLatin1Char('0'));
    for (int digit = 0; digit <= 9; ++digit) {
        const QString account = Formata_Conta(base + QString::number(digit));
        if (Valida_Conta(account)) return account;
    }
    return {};
}

// A CPF-shaped number (11 digits); the program stores it as typed and checks nothing in it.
QString demoCpf(int index) {
    return QStringLiteral("%1").arg(qint64(31415926500) + qint64(index) * 7919, 11, 10,
                                    QLatin1Char('0'));
}

bool fill(Database& db, const QString& folder, DbError* error) {
    auto fail = [&](const DbError& e) {
        *error = e.isError() ? e : DbError{1, QStringLiteral("write failed")};
        return false;
    };
    store::Transaction transaction(db);
    // The delivered company table has no acronym yet: the first start's upgrade makes one from
    // the name and creates the company folder.
    Statement company = db.prepare(
        QStringLiteral("INSERT INTO ZAV_Empresa (EM_Nome, EM_Cod_Convenio) VALUES (?1, ?2)"));
    if (!company.bindAll(QString::fromLatin1(kDemoCompanyName), QString::fromLatin1(kDemoAgreement))
             .exec())
        return fail(company.isValid() ? company.error() : db.lastError());

    const int firstCount = int(std::size(kFirstNames));
    const int lastCount = int(std::size(kLastNames));
    for (int i = 0; i < kDemoClientCount; ++i) {
        registers::Client client;
        client.account = demoAccount(i);
        client.nome = QString::fromLatin1(kFirstNames[i % firstCount]) + QLatin1Char(' ') +
                      QString::fromLatin1(kLastNames[(i * 5 + i / firstCount) % lastCount]);
        client.idEmp = QStringLiteral("CLI%1").arg(i + 1, 4, 10, QLatin1Char('0'));
        client.cnpjCpf = demoCpf(i);
        DbError e;
        if (!registers::saveClient(db, client, QString(), &e)) return fail(e);
    }

    // Unmarked, as clients arrive from an import, so that "Selecionar" starts from none.
    if (!db.exec(QStringLiteral("UPDATE ZAV_Clientes SET CL_Selecionado = 'NAO'")))
        return fail(db.lastError());
    if (!transaction.commit()) return fail(db.lastError());

    const DemoPaths paths = demoPaths(folder);
    if (!store::ensureParameterTable(db) ||
        !store::saveParameters(db, {paths.remessa, paths.retorno, paths.arquivo, paths.reimpressao}))
        return fail(db.lastError());
    return true;
}

bool writeScript(const DemoPaths& paths, DbError* error) {
    QSaveFile file(paths.arquivo);
    if (!file.open(QIODevice::WriteOnly) || file.write(demoEdiScript(paths)) < 0 ||
        !file.commit()) {
        *error = {1, file.errorString()};
        return false;
    }
    QFile::setPermissions(paths.arquivo, QFile::permissions(paths.arquivo) | QFile::ExeOwner |
                                             QFile::ExeGroup | QFile::ExeOther);
    return true;
}

}  // namespace

DemoPaths demoPaths(const QString& folder) {
    const QDir dir(folder);
    return {dir.filePath(QStringLiteral("EDI/Envio")), dir.filePath(QStringLiteral("EDI/Recepcao")),
            dir.filePath(QStringLiteral("EDI/edi.sh")), dir.filePath(QStringLiteral("Reimpressao"))};
}

QByteArray demoEdiScript(const DemoPaths& paths) {
    QByteArray script = R"(#!/bin/sh
# Demo transfer program: "sends" every remittance waiting in the sending folder and writes the
# bank's answer into the return folder: each debit debited ("00") on its due date.
envio='@ENVIO@'
recepcao='@RECEPCAO@'
enviados="$(dirname "$0")/Enviados"
mkdir -p "$enviados" "$recepcao"
for f in "$envio"/DA*.[Tt][Xx][Tt]; do
    [ -f "$f" ] || continue
    nsa=$(head -n 1 "$f" | cut -c74-79)
    out="$recepcao/RET$nsa.Dbt"
    awk '{ sub(/\r$/, "") }
         /^A/ { printf "%s2%s\r\n", substr($0, 1, 1), substr($0, 3) ; next }
         /^E/ { printf "F%s00%s\r\n", substr($0, 2, 66), substr($0, 70) ; next }
         { printf "%s\r\n", $0 }' "$f" > "$out.tmp" && mv "$out.tmp" "$out" &&
        mv "$f" "$enviados/"
done
)";
    auto quoted = [](const QString& path) {
        return QDir::toNativeSeparators(path).toUtf8().replace("'", "'\\''");
    };
    script.replace("@ENVIO@", quoted(paths.remessa));
    script.replace("@RECEPCAO@", quoted(paths.retorno));
    return script;
}

DemoOutcome createDemoFolder(const QString& folder, const store::DatabaseKey& password) {
    DemoOutcome outcome;
    const QDir dir(folder);
    outcome.databasePath = dir.filePath(QString::fromLatin1(store::kDatabaseFile));
    if (QFile::exists(outcome.databasePath)) {
        outcome.status = DemoOutcome::Status::Kept;
        return outcome;
    }
    const DemoPaths paths = demoPaths(folder);
    for (const QString& sub : {paths.remessa, paths.retorno, paths.reimpressao}) {
        if (!QDir().mkpath(sub)) {
            outcome.error = {1, QStringLiteral("cannot create %1").arg(QDir::toNativeSeparators(sub))};
            return outcome;
        }
    }
    if (!writeScript(paths, &outcome.error)) return outcome;

    // Built under a name of its own and renamed when whole: a failed run leaves no ZAV.mdb, so
    // the next run starts over instead of keeping half a demo.
    const QString partial = outcome.databasePath + QStringLiteral(".part");
    QFile::remove(partial);
    if (!store::createDeliveredDatabase(partial, password, &outcome.error)) return outcome;
    bool filled = false;
    {
        Database db = Database::open(partial, password, &outcome.error);
        filled = db.isOpen() && fill(db, folder, &outcome.error);
    }
    if (!filled || !QFile::rename(partial, outcome.databasePath)) {
        if (filled) outcome.error = {1, QStringLiteral("cannot rename the database")};
        QFile::remove(partial);
        return outcome;
    }
    outcome.status = DemoOutcome::Status::Created;
    return outcome;
}

}  // namespace zav::bankfiles
