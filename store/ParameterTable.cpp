/*
 * Keeps the four folder values in one database row and turns them into usable paths. Loading and
 * saving both settle on the row with the lowest rowid, so further rows in the table are ignored.
 * Values go in and out of the row as written; a relative one is resolved only by parameterPath(),
 * which the existence checks call themselves. Loading and saving need the table, so
 * ensureParameterTable() has to come first.
 */
#include "store/ParameterTable.h"

#include <QDir>
#include <QFileInfo>

#include "store/Installation.h"

namespace zav::store {

namespace {
// The same names stand in defaultParameters(); changed here alone, the default row would point to
// folders that are not created.
const char* const kDefaultFolders[] = {"Remessas", "Retornos", "Reimpressao"};
}

bool ensureParameterTable(Database& db) {
    if (db.tableExists(QStringLiteral("ZAV_Parametro"))) return true;
    return db.exec(QStringLiteral(
        "CREATE TABLE ZAV_Parametro (PR_Remessa TEXT(255), PR_Retorno TEXT(255), "
        "PR_Arquivo TEXT(255), PR_Reimpressao TEXT(255))"));
}

Parameters defaultParameters() {
    Parameters p;
    p.remessa = programPath(QStringLiteral("Remessas"));
    p.retorno = programPath(QStringLiteral("Retornos"));
    p.arquivo = QDir::rootPath();
    p.reimpressao = programPath(QStringLiteral("Reimpressao"));
    return p;
}

std::optional<Parameters> loadParameters(Database& db) {
    Statement st = db.prepare(QStringLiteral(
        "SELECT PR_Remessa, PR_Retorno, PR_Arquivo, PR_Reimpressao FROM ZAV_Parametro "
        "ORDER BY rowid LIMIT 1"));
    if (!st.next()) return std::nullopt;
    Parameters p;
    p.remessa = st.text(0);
    p.retorno = st.text(1);
    p.arquivo = st.text(2);
    p.reimpressao = st.text(3);
    return p;
}

bool saveParameters(Database& db, const Parameters& p) {
    Transaction tx(db);
    if (!tx.isActive()) return false;
    const QVariant first = queryValue(db, QStringLiteral("SELECT min(rowid) FROM ZAV_Parametro"));
    if (!db.lastError().isError() && first.isValid()) {
        Statement update = db.prepare(QStringLiteral(
            "UPDATE ZAV_Parametro SET PR_Remessa = ?1, PR_Retorno = ?2, PR_Arquivo = ?3, "
            "PR_Reimpressao = ?4 WHERE rowid = ?5"));
        if (!update.bindAll(p.remessa, p.retorno, p.arquivo, p.reimpressao, first.toLongLong())
                 .exec())
            return false;
    } else {
        // No valid value and no error means there is no row yet. After an error that is unknown,
        // and an insert could add a second row.
        if (db.lastError().isError()) return false;
        Statement insert = db.prepare(QStringLiteral(
            "INSERT INTO ZAV_Parametro (PR_Remessa, PR_Retorno, PR_Arquivo, PR_Reimpressao) "
            "VALUES (?1, ?2, ?3, ?4)"));
        if (!insert.bindAll(p.remessa, p.retorno, p.arquivo, p.reimpressao).exec()) return false;
    }
    return tx.commit();
}

QString parameterPath(const QString& value) {
    // QDir counts an empty string as relative, so without the first test an unset parameter would
    // become the program's folder.
    if (value.isEmpty() || !QDir::isRelativePath(value)) return value;
    return joinFolderAndFile(programFolder(), value);
}

Parameters parameterPaths(const Parameters& params) {
    return {parameterPath(params.remessa), parameterPath(params.retorno), parameterPath(params.arquivo),
            parameterPath(params.reimpressao)};
}

bool folderParameterExists(const QString& value) {
    return !value.isEmpty() && QFileInfo(parameterPath(value)).isDir();
}

bool fileParameterExists(const QString& value) {
    if (value.isEmpty()) return false;
    // For a value such as "edi/" the folder must itself hold a file; subfolders and hidden files
    // do not count.
    if (value.endsWith(QLatin1Char('/'))) {
        const QDir dir(parameterPath(value));
        return dir.exists() && !dir.entryList(QDir::Files).isEmpty();
    }
    return QFileInfo(parameterPath(value)).isFile();
}

QString joinFolderAndFile(const QString& folder, const QString& name) {
    if (folder.endsWith(QLatin1Char('/'))) return folder + name;
    return folder + QLatin1Char('/') + name;
}

bool createDefaultParameterFolders() {
    bool ok = true;
    // mkpath() stands before ok, so one failure does not keep the remaining folders from being
    // made. It also succeeds for a folder that exists.
    for (const char* folder : kDefaultFolders)
        ok = QDir().mkpath(programPath(QString::fromLatin1(folder))) && ok;
    return ok;
}

}  // namespace zav::store
