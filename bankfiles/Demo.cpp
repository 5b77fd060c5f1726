#include "bankfiles/Demo.h"

#include "bankfiles/TextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "registers/Clients.h"
#include "store/AccountRule.h"
#include "store/BankChoice.h"
#include "store/FileModes.h"
#include "store/ReturnCodes.h"
#include "store/Installation.h"
#include "store/ParameterTable.h"
#include "store/Schema.h"
#include "store/Suporte.h"
#include "store/Upgrade.h"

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

// The digits of a real bank's account body for client `index` (its check digit comes after).
QString bankBody(const BankProfile& p, int index) {
    const int n = 1000 + index * 137;
    auto digits = [](qint64 v, int width) { return QStringLiteral("%1").arg(v, width, 10, QLatin1Char('0')); };
    switch (p.account.digit) {
    case store::CheckDigit::BancoDoBrasil: return digits(10000 + n, 5);
    case store::CheckDigit::Santander: return QStringLiteral("01") + digits(40000 + n, 6);
    case store::CheckDigit::Caixa: return QStringLiteral("001") + digits(20000 + n, 8);
    case store::CheckDigit::Bradesco: return digits(500000 + n, 6);
    case store::CheckDigit::Itau: return digits(10000 + n, 5);
    case store::CheckDigit::Banrisul: return QStringLiteral("35") + digits(n, 7);
    default: return digits(100000 + n, 6);
    }
}

// A line of the client list: name 1-30, the client's id 31-55, account 56-69 and, where the bank
// needs one, the agency from 70.
struct ImportLine {
    QString name;
    QString id;
    QString account;
    QString agency;
};

// A real bank's list: valid accounts (one with separators, one with leading zeros), one without
// an agency, one whose check digit is wrong (refused only where the bank's rule refuses), one
// with no account and one already registered.
QList<ImportLine> bankImportLines(const BankProfile& profile) {
    const DemoAccount a1 = demoAccountFor(profile, kDemoClientCount + 1);
    const DemoAccount a2 = demoAccountFor(profile, kDemoClientCount + 2);
    const DemoAccount a3 = demoAccountFor(profile, kDemoClientCount + 3);
    DemoAccount wrong = demoAccountFor(profile, kDemoClientCount + 4);
    if (profile.account.hasCheckDigit) {
        QChar& last = wrong.account[wrong.account.size() - 1];
        last = last.isDigit() ? QChar(u'0' + (last.digitValue() + 1) % 10) : QChar(u'1');
    }
    const DemoAccount registered = demoAccountFor(profile, 1);
    return {
        {QStringLiteral("Roberto Carvalho"), QStringLiteral("IMP-001"), a1.account, a1.agency},
        {QStringLiteral("Conceição Araújo"), QStringLiteral("IMP-002"),
         QStringLiteral("00") + store::accountCharacters(a2.account), a2.agency},
        {QStringLiteral("Sem Agência"), QStringLiteral("IMP-003"), a3.account, QString()},
        {QStringLiteral("Conta Errada"), QStringLiteral("IMP-004"), wrong.account, wrong.agency},
        {QStringLiteral("Sem Conta"), QStringLiteral("IMP-005"), QStringLiteral("---"), a1.agency},
        {QStringLiteral("Repetido"), QStringLiteral("IMP-006"), registered.account, registered.agency},
    };
}

// Corvelta's list, with no agency: valid accounts (one formatted, one with its leading zeros,
// one bare, one with a trailing dash), one whose check digit is wrong, one with no account and
// one already registered.
QList<ImportLine> corveltaImportLines() {
    const auto bare = [](int index) { return demoAccount(index).remove(QLatin1Char('.')); };
    QString wrong = bare(kDemoClientCount + 5);
    wrong[wrong.size() - 1] = QChar(u'0' + (wrong.back().digitValue() + 1) % 10);
    return {
        {QStringLiteral("Roberto Carvalho"), QStringLiteral("IMP-001"), demoAccount(kDemoClientCount + 1), {}},
        {QStringLiteral("Conceição Araújo"), QStringLiteral("IMP-002"),
         QStringLiteral("000") + bare(kDemoClientCount + 2), {}},
        {QStringLiteral("Sérgio Lima"), QStringLiteral("IMP-003"), bare(kDemoClientCount + 3), {}},
        {QStringLiteral("Vânia Prado"), QStringLiteral("IMP-004"),
         bare(kDemoClientCount + 4) + QStringLiteral("-"), {}},
        {QStringLiteral("Conta Errada"), QStringLiteral("IMP-005"), wrong, {}},
        {QStringLiteral("Sem Conta"), QStringLiteral("IMP-006"), QStringLiteral("ABC"), {}},
        {QStringLiteral("Repetido"), QStringLiteral("IMP-007"), demoAccount(1), {}},
    };
}

// A client list for "Importar Clientes": new clients with valid accounts (one written with
// separators, one with its leading zeros, one with an accented name), two whose check digit is
// wrong, one with no account and one already registered. Windows-1252, CR LF.
QByteArray demoClientList(const BankProfile& profile) {
    const QList<ImportLine> lines = profile.needsAgency() ? bankImportLines(profile) : corveltaImportLines();
    QByteArray out;
    for (const ImportLine& line : lines) {
        const QString text = line.name.leftJustified(30, QLatin1Char(' '), true) +
                             line.id.leftJustified(25, QLatin1Char(' '), true) +
                             line.account.leftJustified(14, QLatin1Char(' '), true) + line.agency;
        out += toWindows1252(text) + "\r\n";
    }
    return out;
}

// The demo company's agreement: a code longer than Corvelta's six digits where the bank's
// agreement holds one, as banks assign them.
QString demoAgreement(const BankProfile& profile) {
    const QString longer = QString::fromLatin1(kDemoBankAgreement);
    return QString::fromLatin1(longer.size() <= profile.agreementLength ? kDemoBankAgreement
                                                                        : kDemoAgreement);
}

// A CPF-shaped number (11 digits); the program stores it as typed and checks nothing in it.
QString demoCpf(int index) {
    return QStringLiteral("%1").arg(qint64(31415926500) + qint64(index) * 7919, 11, 10,
                                    QLatin1Char('0'));
}

bool fill(Database& db, const QString& folder, const BankProfile& profile, DbError* error) {
    auto fail = [&](const DbError& e) {
        *error = e.isError() ? e : DbError{1, QStringLiteral("write failed")};
        return false;
    };
    store::Transaction transaction(db);
    // The delivered company table has no acronym yet: the first start's upgrade makes one from
    // the name and creates the company folder.
    Statement company = db.prepare(
        QStringLiteral("INSERT INTO ZAV_Empresa (EM_Nome, EM_Cod_Convenio) VALUES (?1, ?2)"));
    if (!company.bindAll(QString::fromLatin1(kDemoCompanyName), demoAgreement(profile)).exec())
        return fail(company.isValid() ? company.error() : db.lastError());
    if (profile.codeStored) {
        // A real bank's clients need the agency column: the database is upgraded now (the
        // company is there, so it gets its acronym and folder) and the profile stored.
        if (!transaction.commit()) return fail(db.lastError());
        if (!store::upgradeDatabase(db) || !store::storeBankCode(db, profile.code) ||
            !store::keepReturnCodes(db, profile))
            return fail(db.lastError());
        // Caixa's company form requires the commitment account the header carries.
        if (profile.commitment &&
            !db.prepare(QStringLiteral("UPDATE ZAV_Empresa SET EM_Cta_Compromisso = ?1"))
                 .bindAll(QString::fromLatin1(kDemoCommitmentAccount))
                 .exec())
            return fail(db.lastError());
        if (!db.exec(QStringLiteral("BEGIN IMMEDIATE"))) return fail(db.lastError());
    }

    const int firstCount = int(std::size(kFirstNames));
    const int lastCount = int(std::size(kLastNames));
    for (int i = 0; i < kDemoClientCount; ++i) {
        registers::Client client;
        const DemoAccount account = demoAccountFor(profile, i);
        client.account = account.account;
        if (profile.needsAgency()) client.agency = account.agency;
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
    if (profile.codeStored) {
        if (!db.exec(QStringLiteral("COMMIT"))) return fail(db.lastError());
    } else if (!transaction.commit()) {
        return fail(db.lastError());
    }

    const DemoPaths paths = demoPaths(folder);
    if (!store::ensureParameterTable(db) ||
        !store::saveParameters(db, {paths.remessa, paths.retorno, paths.arquivo, paths.reimpressao}))
        return fail(db.lastError());
    return true;
}

bool writeScript(const DemoPaths& paths, const BankProfile& profile, DbError* error) {
    QSaveFile file(paths.arquivo);
    if (!file.open(QIODevice::WriteOnly) || file.write(demoEdiScript(paths, profile)) < 0 ||
        !file.commit()) {
        *error = {1, file.errorString()};
        return false;
    }
    QFile::setPermissions(paths.arquivo, store::maskedPermissions(QFile::permissions(paths.arquivo) | QFile::ExeOwner |
                                                                  QFile::ExeGroup | QFile::ExeOther));
    return true;
}

}  // namespace

DemoPaths demoPaths(const QString& folder) {
    const QDir dir(folder);
    return {dir.filePath(QStringLiteral("EDI/Envio")), dir.filePath(QStringLiteral("EDI/Recepcao")),
            dir.filePath(QStringLiteral("EDI/edi.sh")), dir.filePath(QStringLiteral("Reimpressao"))};
}

QByteArray demoEdiScript(const DemoPaths& paths, const BankProfile& profile) {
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
    out="$recepcao/RET$nsa.@EXT@"
    awk '{ sub(/\r$/, "") }
         /^A/ { printf "%s2%s\r\n", substr($0, 1, 1), substr($0, 3) ; next }
         /^E/ { printf "F%s00%s\r\n", substr($0, 2, 66), @FTAIL@ ; next }
         { printf "%s\r\n", $0 }' "$f" > "$out.tmp" && mv "$out.tmp" "$out" &&
        mv "$f" "$enviados/"
done
)";
    auto quoted = [](const QString& path) {
        return QDir::toNativeSeparators(path).toUtf8().replace("'", "'\\''");
    };
    // A bank with a return name of its own answers under it; one that numbers its records
    // (Caixa) keeps 130-149 of F blank.
    script.replace("@EXT@", profile.returnPatterns.isEmpty()
                                ? QByteArray("Dbt")
                                : QFileInfo(profile.returnPatterns.first()).suffix().toLatin1());
    script.replace("@FTAIL@", profile.recordSequence
                                   ? "substr($0, 70, 60) \"                    \" substr($0, 150, 1)"
                                   : "substr($0, 70)");
    script.replace("@ENVIO@", quoted(paths.remessa));
    script.replace("@RECEPCAO@", quoted(paths.retorno));
    return script;
}

DemoAccount demoAccountFor(const BankProfile& profile, int index) {
    if (profile.account.digit == store::CheckDigit::Corvelta) return {QString(), demoAccount(index)};
    DemoAccount a;
    a.agency = index % 3 == 2 ? QStringLiteral("0452") : QStringLiteral("1487");
    const QString body = bankBody(profile, index);
    const QString digit = store::checkDigitOf(profile.account.digit, a.agency, body);
    a.account = store::formatAccount(profile.account, body + digit);
    if (!profile.account.hasCheckDigit) a.account = body;
    return a;
}

DemoOutcome createDemoFolder(const QString& folder, const store::DatabaseKey& password,
                             const BankProfile& profile) {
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
    if (!writeScript(paths, profile, &outcome.error)) return outcome;

    // Built under a name of its own and renamed when whole: a failed run leaves no ZAV.mdb, so
    // the next run starts over instead of keeping half a demo.
    const QString partial = outcome.databasePath + QStringLiteral(".part");
    QFile::remove(partial);
    if (!store::createDeliveredDatabase(partial, password, &outcome.error)) return outcome;
    bool filled = false;
    {
        Database db = Database::open(partial, password, &outcome.error);
        filled = db.isOpen() && fill(db, folder, profile, &outcome.error);
    }
    if (!filled || !QFile::rename(partial, outcome.databasePath)) {
        if (filled) outcome.error = {1, QStringLiteral("cannot rename the database")};
        QFile::remove(partial);
        return outcome;
    }
    const QString import = dir.filePath(QString::fromLatin1(store::kImportDatabaseFile));
    if (!QFile::exists(import) && !store::createImportDatabase(import, password, &outcome.error))
        return outcome;
    QFile list(dir.filePath(QStringLiteral("CLIENTES.Cad")));
    if (list.open(QIODevice::WriteOnly | QIODevice::Truncate)) list.write(demoClientList(profile));
    outcome.status = DemoOutcome::Status::Created;
    return outcome;
}

}  // namespace zav::bankfiles
