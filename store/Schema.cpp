/*
 * Creates new database files: the delivered one, with its tables, return codes and version number,
 * and the import one, with a clients table alone. Both creators refuse a path already in use, open
 * the file in create mode and remove it again when its tables cannot be made.
 * createDeliveredSchema works on a database that is already open and does everything in one
 * transaction.
 */
#include "store/Schema.h"

#include <QFile>
#include <QStringList>

namespace zav::store {

namespace {

// Run in array order, so an index has to follow the table it is on. Together these statements are
// what version 1 means: a column of a later version belongs to the upgrade, not here.
const char* const kDeliveredTables[] = {
    "CREATE TABLE ZAV_Empresa ("
    " EM_Codigo INTEGER PRIMARY KEY AUTOINCREMENT,"
    " EM_Nome TEXT(20),"
    " EM_Cod_Convenio TEXT(6),"
    " EM_Cod_Banco TEXT(3) DEFAULT '857',"
    " EM_Nme_Banco TEXT(15) DEFAULT 'CORVELTA',"
    " EM_Lay_Out TEXT(2) DEFAULT '04',"
    " EM_Servico TEXT DEFAULT 'DEBITO AUTOMATICO',"
    " EM_Moeda TEXT(2) DEFAULT '03')",
    "CREATE UNIQUE INDEX ID_CONVENIO ON ZAV_Empresa (EM_Cod_Convenio)",

    "CREATE TABLE ZAV_Clientes ("
    " CL_Cta_Corrente TEXT(14) NOT NULL,"
    " CL_Nome TEXT(30),"
    " CL_Id_Emp TEXT(25),"
    " CL_CNPJ_CPF TEXT(25),"
    " CL_Selecionado TEXT(3))",
    "CREATE UNIQUE INDEX ID_CONTA ON ZAV_Clientes (CL_Cta_Corrente)",

    // AUTOINCREMENT: an RM_Id is never given twice, since return files echo it back.
    "CREATE TABLE ZAV_Remessas ("
    " RM_Id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " RM_Cod_Emp INTEGER,"
    " RM_NSA_Rem INTEGER,"
    " RM_Cta_Corrente TEXT(14),"
    " RM_Id_Emp TEXT(25),"
    " RM_CNPJ_CPF TEXT(25),"
    " RM_Cod_Movimento INTEGER,"
    " RM_Dta_Vencimento DATE,"
    " RM_Vlr_Debito INTEGER,"
    " RM_Dta_Criacao DATE,"
    " RM_Hra_Criacao TIME,"
    " RM_Cod_Retorno TEXT(2),"
    " RM_Dta_Debito DATE,"
    " RM_Dta_Processamento DATE,"
    " RM_NSA_Ret INTEGER,"
    " RM_Nm_Arq_Ret TEXT(30))",
    "CREATE INDEX IX_REMESSAS_LOTE ON ZAV_Remessas (RM_NSA_Rem)",
    "CREATE INDEX IX_REMESSAS_CONTA ON ZAV_Remessas (RM_Cta_Corrente)",

    "CREATE TABLE ZAV_Cod_Retorno ("
    " CR_Codigo TEXT(2) PRIMARY KEY,"
    " CR_Descricao TEXT)",
};

}  // namespace

bool createDeliveredSchema(Database& db) {
    // Tables, codes and version number are committed together, so the version is not recorded
    // without the tables it stands for.
    Transaction tx(db);
    if (!tx.isActive()) return false;
    for (const char* sql : kDeliveredTables) {
        if (!db.exec(QString::fromLatin1(sql))) return false;
    }
    QFile codes(QStringLiteral(":/store/codigos_retorno.tsv"));
    if (!codes.open(QIODevice::ReadOnly)) return false;
    const QStringList lines = QString::fromUtf8(codes.readAll()).split(QLatin1Char('\n'));
    Statement insert = db.prepare(
        QStringLiteral("INSERT INTO ZAV_Cod_Retorno (CR_Codigo, CR_Descricao) VALUES (?1, ?2)"));
    for (int i = 1; i < lines.size(); ++i) {  // the first line names the columns
        // Trimming also drops the carriage return that a file with CRLF line ends leaves after the
        // split.
        const QString line = lines.at(i).trimmed();
        if (line.isEmpty()) continue;
        const QStringList fields = line.split(QLatin1Char('\t'));
        // Stricter than readTable in store/ReturnCodes.cpp: a line that is not blank and not code
        // TAB description fails the whole creation instead of being passed over.
        if (fields.size() != 2) return false;
        insert.reset();
        if (!insert.bindAll(fields.at(0), fields.at(1)).exec()) return false;
    }
    if (!db.setUserVersion(kDeliveredSchemaVersion)) return false;
    return tx.commit();
}

bool createDeliveredDatabase(const QString& path, const DatabaseKey& password, DbError* error) {
    // This test has to come before the open: the failure path below removes the file at this path,
    // which must then be one created here.
    if (QFile::exists(path)) {
        if (error) *error = DbError{17, QStringLiteral("file already exists")};
        return false;
    }
    Database db = Database::open(path, password, error, Database::Mode::Create);
    if (!db.isOpen()) return false;
    if (!createDeliveredSchema(db)) {
        // The error is copied before close and remove, while the database that holds it is still
        // open.
        if (error) *error = db.lastError();
        // Closed first because Windows does not remove a file that is still open.
        db.close();
        QFile::remove(path);
        return false;
    }
    return true;
}

// The import database: the clients table alone, created like the delivered one.
bool createImportDatabase(const QString& path, const DatabaseKey& key, DbError* error) {
    if (QFile::exists(path)) {
        if (error) *error = DbError{17, QStringLiteral("file already exists")};
        return false;
    }
    Database db = Database::open(path, key, error, Database::Mode::Create);
    if (!db.isOpen()) return false;
    // A single statement needs no transaction of its own. The last three columns are ones the
    // delivered table gains only by the upgrade, and no version number is set on this file.
    if (!db.exec(QStringLiteral("CREATE TABLE ZAV_Clientes ("
                                " CL_Cta_Corrente TEXT(14) NOT NULL,"
                                " CL_Nome TEXT(30),"
                                " CL_Id_Emp TEXT(25),"
                                " CL_CNPJ_CPF TEXT(25),"
                                " CL_Selecionado TEXT(3),"
                                " CL_Dta_Opcao DATE,"
                                " CL_Tp_Opcao INTEGER,"
                                " CL_Agencia TEXT(4))"))) {
        if (error) *error = db.lastError();
        db.close();
        QFile::remove(path);
        return false;
    }
    return true;
}

}  // namespace zav::store
