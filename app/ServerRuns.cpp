#include "app/ServerRuns.h"

#include <QDir>
#include <QFileInfo>

#include "services/ExitStatus.h"
#include "store/Installation.h"
#include "store/Schema.h"
#include "store/ServerRegister.h"

namespace zav {

namespace {

int showPlace(QTextStream& out) {
    const QString connection = store::serverConnection();
    if (connection.isEmpty()) {
        out << "O registro desta pasta está no arquivo "
            << QDir::toNativeSeparators(store::programPath(QString::fromLatin1(store::kDatabaseFile)))
            << '.' << Qt::endl;
        return kExitDone;
    }
    out << "O registro desta pasta está no servidor "
        << store::ServerAddress::parse(connection).place() << '.' << Qt::endl;
    return kExitDone;
}

int nameServer(const QString& connection, QTextStream& out, QTextStream& err) {
    if (!QFileInfo(store::programFolder()).isDir()) {
        err << "Caminho não encontrado: " << QDir::toNativeSeparators(store::programFolder()) << Qt::endl;
        return kExitRefused;
    }
    store::ServerOpenOutcome opened;
    store::Database db = store::openServerRegister(connection, &opened);
    if (!db.isOpen()) {
        err << store::serverOpenText(opened) << '\n'
            << "A conexão não foi gravada; a pasta continua como estava." << Qt::endl;
        return store::worthRetrying(opened.error) ? kExitInUse : kExitRefused;
    }
    db.close();
    store::DbError error;
    // The client import stages its lines in the folder's own Import.Mdb, on a server as well.
    const QString staging = store::programPath(QString::fromLatin1(store::kImportDatabaseFile));
    if (!QFileInfo(staging).isFile()) {
        const std::optional<store::DatabaseKey> key = store::ensureInstallationKey(&error);
        if (!key || !store::createImportDatabase(staging, *key, &error)) {
            err << error.text() << Qt::endl;
            return kExitRefused;
        }
    }
    if (!store::saveServerConnection(connection, &error)) {
        err << error.text() << Qt::endl;
        return kExitRefused;
    }
    if (opened.made) out << "Registro criado no servidor " << opened.place << '.' << Qt::endl;
    if (opened.upgraded) out << "Registro do servidor " << opened.place << " atualizado." << Qt::endl;
    out << "Conexão gravada em ZAV.ini: o registro desta pasta está no servidor " << opened.place
        << '.' << Qt::endl;
    if (QFileInfo(store::programPath(QString::fromLatin1(store::kDatabaseFile))).isFile())
        out << "O ZAV.mdb desta pasta fica como está, e não é mais usado por ela." << Qt::endl;
    return kExitDone;
}

}  // namespace

int runServidor(const CommandOptions& options, ConsoleDialogs&, QTextStream& out, QTextStream& err) {
    if (!options.isSet(kConexao)) return showPlace(out);
    return nameServer(options.value(kConexao), out, err);
}

}  // namespace zav
