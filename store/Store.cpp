#include "store/Store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include "store/Connection.h"
#include "store/Installation.h"
#include "store/ParameterTable.h"

namespace zav::store {

namespace {

// The tables a delivered database holds; a file without them is no database of this program.
const char* const kDeliveredTables[] = {"ZAV_Empresa", "ZAV_Clientes", "ZAV_Remessas",
                                        "ZAV_Cod_Retorno"};

}  // namespace

int parametersInvalid(const Parameters& params) {
    const bool valid = folderParameterExists(params.remessa) &&
                       folderParameterExists(params.retorno) &&
                       fileParameterExists(params.arquivo) &&
                       folderParameterExists(params.reimpressao);
    return valid ? 0 : 1;
}

QList<DbError> Repara_Banco(const QString& path) {
    QList<DbError> errors;
    const QFileInfo info(path);
    if (!info.isFile()) {
        errors.append(DbError{SQLITE_CANTOPEN, QStringLiteral("unable to open database file")});
        return errors;
    }
    // An empty file opens as an empty database; here it is a lost one.
    if (info.size() == 0) {
        errors.append(DbError{SQLITE_NOTADB, QStringLiteral("file is encrypted or is not a database")});
        return errors;
    }
    DbError error;
    Database db = Database::open(path, databasePassword(), &error);
    if (!db.isOpen()) {
        errors.append(error);
        return errors;
    }
    Statement check = db.prepare(QStringLiteral("PRAGMA integrity_check"));
    while (check.next()) {
        const QString line = check.text(0);
        if (line.compare(QLatin1String("ok"), Qt::CaseInsensitive) != 0)
            errors.append(DbError{SQLITE_CORRUPT, line});
    }
    if (!check.ok()) {
        errors.append(check.error());
        return errors;
    }
    if (errors.isEmpty()) {
        for (const char* table : kDeliveredTables) {
            if (!db.tableExists(QString::fromLatin1(table)))
                errors.append(DbError{SQLITE_CORRUPT,
                                      QStringLiteral("no such table: %1").arg(QLatin1String(table))});
        }
    }
    return errors;
}

OpenOutcome Abrir_Banco() {
    OpenOutcome out;
    const QString folder = programFolder();
    if (!QDir::setCurrent(folder)) {
        out.error = DbError{SQLITE_CANTOPEN,
                            QStringLiteral("Caminho não encontrado: %1")
                                .arg(QDir::toNativeSeparators(folder))};
        return out;
    }
    const QString file = programPath(QString::fromLatin1(kDatabaseFile));
    if (!QFileInfo(file).isFile()) {
        out.status = OpenOutcome::Status::Missing;
        return out;
    }
    out.repairErrors = Repara_Banco(file);
    if (!out.repairErrors.isEmpty()) {
        out.status = OpenOutcome::Status::Damaged;
        return out;
    }

    DbError error;
    Database db = Database::open(file, databasePassword(), &error);
    if (!db.isOpen()) {
        out.error = error;
        return out;
    }
    setMainDb(std::move(db));
    Database& main = mainDb();

    if (!ensureParameterTable(main)) {
        out.error = main.lastError();
        return out;
    }
    std::optional<Parameters> params = loadParameters(main);
    if (!params) {
        if (main.lastError().isError()) {
            out.error = main.lastError();
            return out;
        }
        params = defaultParameters();
        if (!saveParameters(main, *params)) {
            out.error = main.lastError();
            return out;
        }
        if (!createDefaultParameterFolders()) {
            out.error = DbError{SQLITE_CANTOPEN,
                                QStringLiteral("Não foi possível criar as pastas em %1")
                                    .arg(QDir::toNativeSeparators(folder))};
            return out;
        }
    }
    out.params = *params;
    out.paramsLoaded = true;
    out.paramsInvalid = parametersInvalid(out.params);
    out.status = OpenOutcome::Status::Opened;
    return out;
}

}  // namespace zav::store
