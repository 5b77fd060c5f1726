#include "store/Upgrade.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <sqlite3.h>

#include "store/BankChoice.h"
#include "store/CompanyFolder.h"
#include "store/FileTransfer.h"
#include "store/Installation.h"
#include "store/LotOrder.h"
#include "store/LotRowCount.h"
#include "store/NameOrder.h"
#include "store/ParameterTable.h"
#include "store/Schema.h"
#include "store/Store.h"

namespace zav::store {

namespace {

bool addColumnIfMissing(Database& db, const QString& table, const QString& column,
                        const QString& kind) {
    if (!db.tableExists(table)) return false;
    if (db.columnExists(table, column)) return true;
    // Table and column names are this file's own constants.
    return db.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3").arg(table, column, kind));
}

bool indexExists(Database& db, const QString& index) { return db.indexExists(index); }

bool upgradeSchema(Database& db) {
    bool ok = true;
    ok = addColumnIfMissing(db, QStringLiteral("ZAV_Clientes"), QStringLiteral("CL_Dta_Opcao"),
                            QStringLiteral("DATE")) && ok;
    ok = addColumnIfMissing(db, QStringLiteral("ZAV_Clientes"), QStringLiteral("CL_Tp_Opcao"),
                            QStringLiteral("INTEGER")) && ok;
    if (!db.tableExists(QStringLiteral("ZAV_Linha")))
        ok = db.exec(QStringLiteral("CREATE TABLE ZAV_Linha (Linha TEXT(255))")) && ok;
    ok = ensureParameterTable(db) && ok;
    // The engine keeps text of any length, so RM_Nm_Arq_Ret holds 30 characters as it is; it
    // only has to be there.
    ok = addColumnIfMissing(db, QStringLiteral("ZAV_Remessas"), QStringLiteral("RM_Nm_Arq_Ret"),
                            QStringLiteral("TEXT(30)")) && ok;
    if (addColumnIfMissing(db, QStringLiteral("ZAV_Empresa"), QStringLiteral("EM_Sigla"),
                           QStringLiteral("TEXT(2)"))) {
        if (!indexExists(db, QStringLiteral("ID_SIGLA")))
            ok = db.exec(QStringLiteral(
                     "CREATE UNIQUE INDEX ID_SIGLA ON ZAV_Empresa (EM_Sigla)")) && ok;
        // Old rows get the empty text, as far as the unique index lets them: the first row
        // without an acronym takes it, the others stay null.
        ok = db.exec(QStringLiteral(
                 "UPDATE ZAV_Empresa SET EM_Sigla = '' WHERE rowid = "
                 "(SELECT min(rowid) FROM ZAV_Empresa WHERE EM_Sigla IS NULL) "
                 "AND NOT EXISTS (SELECT 1 FROM ZAV_Empresa WHERE EM_Sigla = '')")) && ok;
    } else {
        ok = false;
    }
    // The client list reads its pages in the order of the column clicked, the account ending
    // every order: one index per order keeps a page of a large register an index read (the
    // order by name: store/NameOrder.h).
    ok = db.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS IX_CLIENTES_ID ON ZAV_Clientes "
                                "(CL_Id_Emp, CL_Cta_Corrente)")) && ok;
    // The client's agency (step 8) is looked for on every start too: a database taken to a
    // later version by a build that did not have that step yet still gets it.
    if (db.userVersion() >= 8) {
        ok = ensureBankTable(db) && ok;
        ok = addColumnIfMissing(db, QStringLiteral("ZAV_Clientes"), QStringLiteral("CL_Agencia"),
                                QStringLiteral("TEXT(4)")) && ok;
        ok = addColumnIfMissing(db, QStringLiteral("ZAV_Remessas"), QStringLiteral("RM_Agencia"),
                                QStringLiteral("TEXT(4)")) && ok;
    }
    // The lot editor reads a lot's rows a page at a time in account order.
    ok = db.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS IX_REMESSAS_LOTE_CONTA ON ZAV_Remessas "
                                "(RM_NSA_Rem, RM_Cta_Corrente)")) && ok;
    return ok;
}

// Version 3. A return is known by the SHA-256 (hex) of its records, whatever its name and its
// line ends: the same file under another name is the same return. Its size is kept beside.
bool addAppliedReturns(Database& db) {
    Transaction tx(db);
    if (!tx.isActive()) return false;
    const bool ok =
        db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS ZAV_Ret_Aplicado ("
                               " RA_Nm_Arquivo TEXT(255) NOT NULL,"
                               " RA_Tamanho INTEGER NOT NULL,"
                               " RA_Hash TEXT(64) NOT NULL,"
                               " RA_Dta_Processamento DATE,"
                               " RA_Hra_Processamento TIME)")) &&
        db.exec(QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS ID_RET_APLICADO ON "
                               "ZAV_Ret_Aplicado (RA_Hash)"));
    return ok && tx.commit();
}

struct Company {
    qint64 rowid = 0;
    QString name;
    QString convenio;
};

// Tries the candidates in turn; true when one was stored.
bool assignAcronym(Database& db, const Company& company) {
    const QString& name = company.name;
    Statement save = db.prepare(
        QStringLiteral("UPDATE ZAV_Empresa SET EM_Sigla = ?1 WHERE rowid = ?2"));
    int k = 2;
    while (!name.isEmpty() && k <= name.size()) {
        const QString candidate = QString(name.at(0)) + name.at(k - 1);
        save.reset();
        if (save.bindAll(candidate, company.rowid).exec()) return true;
        if ((save.error().code & 0xff) != SQLITE_CONSTRAINT) return false;
        ++k;
        while (k <= name.size() && name.at(k - 1) == QLatin1Char(' ')) ++k;
    }
    // No free acronym in the name: it stays to be filled in the company form.
    return false;
}

void copyRemittanceFiles(const QString& toFolder) {
    const QDir from(programPath(QStringLiteral("Remessas")));
    static const QRegularExpression pattern(
        QRegularExpression::wildcardToRegularExpression(QStringLiteral("DA*.*")),
        QRegularExpression::CaseInsensitiveOption);
    const QStringList files = from.entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& file : files) {
        if (!pattern.match(file).hasMatch()) continue;
        // A copy that fails keeps the older file there; the original stays in "Remessas".
        copyFile(from.filePath(file), toFolder + QLatin1Char('/') + file);
    }
}

bool migrationDone(Database& db) {
    Statement first =
        db.prepare(QStringLiteral("SELECT EM_Sigla FROM ZAV_Empresa ORDER BY rowid LIMIT 1"));
    if (!first.next()) return first.ok();  // no company: nothing to migrate
    return !first.text(0).isEmpty();
}

bool migrateAcronymsAndFolders(Database& db) {
    if (migrationDone(db)) return true;
    QList<Company> companies;
    {
        Statement rows = db.prepare(QStringLiteral(
            "SELECT rowid, EM_Nome, EM_Cod_Convenio FROM ZAV_Empresa ORDER BY rowid"));
        while (rows.next())
            companies.append({rows.integer(0), rows.text(1), rows.text(2)});
        if (!rows.ok()) return false;
    }
    {
        Transaction tx(db);
        if (!tx.isActive()) return false;
        for (const Company& company : companies) assignAcronym(db, company);
        if (!tx.commit()) return false;
    }
    for (const Company& company : companies) {
        const QString folder = companyFolder(company.convenio);
        if (!QDir().mkpath(folder)) continue;
        copyRemittanceFiles(folder);
    }
    return true;
}

// Version 4. The per-lot row counters; running it again changes nothing.
bool addLotRowCounters(Database& db) {
    Transaction tx(db);
    return tx.isActive() && ensureLotRowCounters(db) && tx.commit();
}

// Version 7. The lot's own index is the first column of the lot and account index, which answers
// every lookup by lot as well: the shorter one was only a cost on every write.
bool dropLotIndex(Database& db) {
    return db.exec(QStringLiteral("DROP INDEX IF EXISTS IX_REMESSAS_LOTE"));
}

// Version 8. The folder's bank (ZAV_Banco, no row: the bank the program was written for) and the
// client's agency, kept with the client and copied into its debit rows as the account is.
bool addBankAndAgency(Database& db) {
    Transaction tx(db);
    return tx.isActive() && ensureBankTable(db) &&
           addColumnIfMissing(db, QStringLiteral("ZAV_Clientes"), QStringLiteral("CL_Agencia"),
                              QStringLiteral("TEXT(4)")) &&
           addColumnIfMissing(db, QStringLiteral("ZAV_Remessas"), QStringLiteral("RM_Agencia"),
                              QStringLiteral("TEXT(4)")) &&
           tx.commit();
}

// Version 9. An account is unique per agency: the same number at two agencies is two clients.
// Without agencies (the bank the program was written for) every agency is the empty text, so the
// account alone stays unique as before. The account leads the index, which keeps the lookups by
// account an index read.
bool accountUniquePerAgency(Database& db) {
    Transaction tx(db);
    return tx.isActive() &&
           db.exec(QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS ID_CONTA_AGENCIA ON "
                                  "ZAV_Clientes (CL_Cta_Corrente, ifnull(CL_Agencia, ''))")) &&
           db.exec(QStringLiteral("DROP INDEX IF EXISTS ID_CONTA")) && tx.commit();
}

// Version 10. A return is known by its identity (the agreement, the file number and the records
// the run applies; bankfiles/ReturnIdentity.h), kept in RA_Identidade. The hash of every record
// that version 3 kept becomes optional: the rows that hold it keep it and still answer for their
// file sent again as it was; new rows leave it empty. The table is rebuilt, the only way to let
// go of a NOT NULL, keeping its rows in their order.
bool addReturnIdentity(Database& db) {
    if (db.columnExists(QStringLiteral("ZAV_Ret_Aplicado"), QStringLiteral("RA_Identidade")))
        return true;
    Transaction tx(db);
    if (!tx.isActive()) return false;
    const bool ok =
        db.exec(QStringLiteral("CREATE TABLE ZAV_Ret_Aplicado_Novo ("
                               " RA_Nm_Arquivo TEXT(255) NOT NULL,"
                               " RA_Tamanho INTEGER NOT NULL,"
                               " RA_Hash TEXT(64),"
                               " RA_Identidade TEXT(64),"
                               " RA_Dta_Processamento DATE,"
                               " RA_Hra_Processamento TIME)")) &&
        db.exec(QStringLiteral(
            "INSERT INTO ZAV_Ret_Aplicado_Novo (RA_Nm_Arquivo, RA_Tamanho, RA_Hash, "
            "RA_Dta_Processamento, RA_Hra_Processamento) SELECT RA_Nm_Arquivo, RA_Tamanho, "
            "RA_Hash, RA_Dta_Processamento, RA_Hra_Processamento FROM ZAV_Ret_Aplicado "
            "ORDER BY rowid")) &&
        db.exec(QStringLiteral("DROP TABLE ZAV_Ret_Aplicado")) &&
        db.exec(QStringLiteral("ALTER TABLE ZAV_Ret_Aplicado_Novo RENAME TO ZAV_Ret_Aplicado")) &&
        db.exec(QStringLiteral("CREATE UNIQUE INDEX ID_RET_APLICADO ON ZAV_Ret_Aplicado "
                               "(RA_Hash)")) &&
        db.exec(QStringLiteral("CREATE INDEX IX_RET_APLICADO_IDENTIDADE ON ZAV_Ret_Aplicado "
                               "(RA_Identidade)"));
    return ok && tx.commit();
}

// Version 11. The company's commitment account (16 digits) and its and the bank's environments
// (P, T) that Caixa's header carries, and the scheduling number a cancellation names: its
// debit's (null in a debit row, which takes its own from its RM_Id: lots/LotCreation.h).
bool addCommitmentAndScheduling(Database& db) {
    Transaction tx(db);
    return tx.isActive() &&
           addColumnIfMissing(db, QStringLiteral("ZAV_Empresa"), QStringLiteral("EM_Cta_Compromisso"),
                              QStringLiteral("TEXT(16)")) &&
           addColumnIfMissing(db, QStringLiteral("ZAV_Empresa"), QStringLiteral("EM_Amb_Cliente"),
                              QStringLiteral("TEXT(1)")) &&
           addColumnIfMissing(db, QStringLiteral("ZAV_Empresa"), QStringLiteral("EM_Amb_Banco"),
                              QStringLiteral("TEXT(1)")) &&
           addColumnIfMissing(db, QStringLiteral("ZAV_Remessas"), QStringLiteral("RM_Agendamento"),
                              QStringLiteral("INTEGER")) &&
           tx.commit();
}

// Version 12. The records of an applied return that changed nothing (its closing message named
// them), kept for the return's critique: its NSA and file, the line, the record as shown, why.
bool addUnappliedRecords(Database& db) {
    Transaction tx(db);
    return tx.isActive() &&
           db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS ZAV_Ret_Nao_Aplicado ("
                                  " RN_NSA_Ret INTEGER, RN_Nm_Arq_Ret TEXT(30), RN_Linha INTEGER,"
                                  " RN_Registro TEXT, RN_Motivo TEXT)")) &&
           db.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS IX_RET_NAO_APLICADO ON "
                                  "ZAV_Ret_Nao_Aplicado (RN_NSA_Ret)")) &&
           tx.commit();
}

// Version 13. A debit presented again from a return names the refused debit it repeats, so that
// debit is presented again once; the index holds only those rows.
bool addPresentedAgain(Database& db) {
    Transaction tx(db);
    return tx.isActive() &&
           addColumnIfMissing(db, QStringLiteral("ZAV_Remessas"), QStringLiteral("RM_Id_Origem"),
                              QStringLiteral("INTEGER")) &&
           db.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS IX_REMESSAS_ORIGEM ON ZAV_Remessas "
                                  "(RM_Id_Origem) WHERE RM_Id_Origem IS NOT NULL")) &&
           tx.commit();
}

}  // namespace

bool upgradeDatabase(Database& db) {
    if (!db.isOpen()) return false;
    const int version = db.userVersion();
    bool schemaOk;
    {
        Transaction tx(db);
        if (!tx.isActive()) return false;
        schemaOk = upgradeSchema(db);
        // A change that failed leaves the others in place.
        if (!tx.commit()) return false;
    }
    if (!schemaOk) return false;
    // Numbered steps, each run once and then recorded in the version.
    if (version < 2) {
        if (!migrateAcronymsAndFolders(db) || !db.setUserVersion(2)) return false;
    }
    // Numbered steps, each taking the database to its version.
    struct Step {
        int version;
        bool (*apply)(Database&);
    };
    const Step steps[] = {
        {3, &addAppliedReturns},
        {4, &addLotRowCounters},
        {5, &addClientNameOrder},
        {6, &addLotOrderIndexes},
        {7, &dropLotIndex},
        {8, &addBankAndAgency},
        {9, &accountUniquePerAgency},
        {10, &addReturnIdentity},
        {11, &addCommitmentAndScheduling},
        {12, &addUnappliedRecords},
        {13, &addPresentedAgain},
    };
    static_assert(kSchemaVersion == 13, "a new schema version needs its step here");
    for (const Step& step : steps) {
        if (version >= step.version) continue;
        if (!step.apply(db) || !db.setUserVersion(step.version)) return false;
    }
    return true;
}

void Atualiza_Banco(Database& db) {
    if (db.isOpen()) {
        upgradeDatabase(db);
        return;
    }
    DbError error;
    Database own = openInstallationDatabase(programPath(QString::fromLatin1(kDatabaseFile)), &error);
    if (own.isOpen()) upgradeDatabase(own);
}

}  // namespace zav::store
