/*
 * Sets up a working program folder once and lets a target return to that state after each input.
 * The constructor creates, opens and upgrades the database, commits the seed rows, and only then
 * copies the tables of main into an in-memory database attached to the same connection. restore()
 * refills main from that copy, so the connection must stay open: closing it would lose the copy.
 * Files on disk are handled apart, by clearFiles(). A failed seed statement ends the process
 * through fail().
 */
#include "ReturnSeed.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QStringList>

#include "FuzzSupport.h"
#include "services/State.h"
#include "bankfiles/BankProfile.h"
#include "store/Installation.h"
#include "store/ParameterTable.h"
#include "store/Schema.h"
#include "store/Suporte.h"
#include "store/Upgrade.h"

namespace zav::fuzz {

namespace {

// Names the tables of main only, so the copies in the attached seed are left out. Names starting
// with sqlite_ are skipped because SQLite reserves them and would refuse to create their copies.
QStringList seededTables(store::Database& db) {
    QStringList tables;
    store::Statement list = db.prepare(QStringLiteral(
        "SELECT name FROM main.sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name"));
    while (list.next()) tables << list.text(0);
    return tables;
}

void run(store::Database& db, const QString& sql) {
    if (!db.exec(sql)) fail("seed statement failed", sql + QStringLiteral(": ") + db.lastError().text());
}

}  // namespace

QString ReturnSeed::account(int client) {
    // Seven digits whose last is the check digit that makes the account valid.
    const QString base = QString::number(100000 + client * 37).rightJustified(6, QLatin1Char('0'));
    // Client 1 has the base 100037, so 1000370 to 1000379 are tried, each formatted first, and the
    // first that Valida_Conta accepts is returned. The base keeps six digits up to client 24324.
    for (int digit = 0; digit <= 9; ++digit) {
        const QString candidate = Formata_Conta(base + QString::number(digit));
        if (Valida_Conta(candidate)) return candidate;
    }
    fail("no check digit", base);
}

ReturnSeed::ReturnSeed(const QString& folder) : m_folder(folder) {
    store::setProgramFolder(folder);
    store::setDatabasePassword(QStringLiteral("fuzz-seed-key"));
    resetState();
    store::DbError error;
    // The parameter hides the method of the same name, hence this->.
    const QString file = this->folder(QString::fromLatin1(store::kDatabaseFile));
    if (!store::createDeliveredDatabase(file, store::databasePassword(), &error)) fail("create", error.text());
    m_db = store::Database::open(file, store::databasePassword(), &error);
    store::Database& db = m_db;
    m_context = std::make_unique<RunContext>(m_db, folder, bankfiles::corveltaProfile());
    if (!db.isOpen()) fail("open", error.text());
    store::upgradeDatabase(db);
    for (const char* sub : {"Remessas", "Retornos", "Ret_Proc", "Reimpressao", "Recepcao", "EDI"})
        QDir().mkpath(this->folder(QString::fromLatin1(sub)));

    Parameters params;
    params.remessa = this->folder(QStringLiteral("EDI"));
    params.retorno = receptionFolder();
    params.arquivo = this->folder(QStringLiteral("EDI/edi.sh"));
    params.reimpressao = this->folder(QStringLiteral("Reimpressao"));
    QFile edi(params.arquivo);
    // Opening for writing is enough to leave an empty file at the path the parameters name.
    if (edi.open(QIODevice::WriteOnly)) edi.close();
    store::saveParameters(db, params);
    // The context was built before these parameters existed, so it gets them here besides their
    // being saved in the database.
    m_context->params = params;

    store::Transaction tx(db);
    store::Statement company = db.prepare(QStringLiteral(
        "INSERT INTO ZAV_Empresa (EM_Codigo, EM_Nome, EM_Cod_Convenio, EM_Sigla) VALUES (1, 'EMPRESA TESTE', '4321', 'ET')"));
    if (!company.exec()) fail("company", company.error().text());
    store::Statement client = db.prepare(QStringLiteral(
        "INSERT INTO ZAV_Clientes (CL_Cta_Corrente, CL_Nome, CL_Id_Emp, CL_CNPJ_CPF, CL_Selecionado) "
        "VALUES (?1, ?2, ?3, ?4, 'NAO')"));
    store::Statement debit = db.prepare(QStringLiteral(
        "INSERT INTO ZAV_Remessas (RM_Id, RM_Cod_Emp, RM_NSA_Rem, RM_Cta_Corrente, RM_Id_Emp, RM_CNPJ_CPF, "
        "RM_Cod_Movimento, RM_Dta_Vencimento, RM_Vlr_Debito, RM_Dta_Criacao, RM_Hra_Criacao) "
        "VALUES (?1, 1, 7, ?2, ?3, ?4, 0, ?5, ?6, ?7, '10:00:00')"));
    // Client i and debit i share the account and the company's id for the client, so each debit
    // belongs to exactly one client. The values run from 1000 to 20000, so each debit has a
    // different one.
    for (int i = 1; i <= 20; ++i) {
        client.reset();
        if (!client.bindAll(account(i), QStringLiteral("CLIENTE %1").arg(i), QString::number(i),
                            QStringLiteral("12345678901")).exec())
            fail("client", client.error().text());
        debit.reset();
        if (!debit.bindAll(qint64(i), account(i), QString::number(i), QStringLiteral("12345678901"),
                           QDate(2027, 1, 10), qint64(i * 1000), QDate(2026, 12, 1)).exec())
            fail("debit", debit.error().text());
    }
    if (!tx.commit()) fail("seed commit", db.lastError().text());

    // These values must match the ZAV_Empresa row inserted above.
    m_context->selectCompany(Company{1, QStringLiteral("ET"), QStringLiteral("4321"), QStringLiteral("EMPRESA TESTE")});

    // The seed's copy, kept beside the database in memory.
    run(db, QStringLiteral("ATTACH DATABASE ':memory:' AS seed KEY ''"));
    // CREATE TABLE AS copies columns and rows but no keys or indexes, which is enough for tables
    // that restore() only reads.
    for (const QString& table : seededTables(db))
        run(db, QStringLiteral("CREATE TABLE seed.\"%1\" AS SELECT * FROM main.\"%1\"").arg(table));
}

QString ReturnSeed::folder(const QString& relative) const { return m_folder + QLatin1Char('/') + relative; }

void ReturnSeed::clearFiles() {
    for (const QString& sub : {QStringLiteral("Recepcao"), QStringLiteral("Retornos"), QStringLiteral("Ret_Proc")}) {
        QDir d(folder(sub));
        for (const QString& name : d.entryList(QDir::Files)) d.remove(name);
    }
}

// The SELECT * relies on main and seed having the same columns in the same order, and a table
// added to main after the constructor ran would have no copy to read from. One transaction covers
// all the tables.
void ReturnSeed::restore() {
    store::Database& db = m_db;
    store::Transaction tx(db);
    for (const QString& table : seededTables(db)) {
        run(db, QStringLiteral("DELETE FROM main.\"%1\"").arg(table));
        run(db, QStringLiteral("INSERT INTO main.\"%1\" SELECT * FROM seed.\"%1\"").arg(table));
    }
    if (!tx.commit()) fail("restore commit", db.lastError().text());
}

}  // namespace zav::fuzz
