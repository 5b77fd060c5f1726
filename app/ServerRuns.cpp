/*
 * Carries out the two console commands that deal with a folder's database server: showing or
 * naming the server, and copying the folder's database file to one. Naming a server opens it first
 * and saves the connection last, so an earlier failure leaves the folder's setting alone. Copying
 * never changes that setting; the user names the server in a separate step. Results go to the
 * output stream and refusals to the error stream, and the exit status separates a state worth
 * retrying from a plain refusal.
 */
#include "app/ServerRuns.h"

#include <QDir>
#include <QFileInfo>

#include "services/ExitStatus.h"
#include "services/ConsoleDialogs.h"
#include "store/FolderLock.h"
#include "store/Installation.h"
#include "store/RegisterMove.h"
#include "store/Schema.h"
#include "store/ServerRegister.h"

namespace zav {

namespace {

// The stored connection is parsed and only its place is printed, not the text itself. An empty
// connection means that the register is the folder's own file.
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
    // Tested before the server is contacted, because opening the server's register can already
    // create or upgrade it.
    if (!QFileInfo(store::programFolder()).isDir()) {
        err << "Caminho não encontrado: " << QDir::toNativeSeparators(store::programFolder()) << Qt::endl;
        return kExitRefused;
    }
    store::ServerOpenOutcome opened;
    store::Database db = store::openServerRegister(connection, &opened);
    if (!db.isOpen()) {
        err << store::serverOpenText(opened) << '\n'
            << "A conexão não foi gravada; a pasta continua como estava." << Qt::endl;
        // A script can read kExitInUse as "try again later" and kExitRefused as an error that
        // repeating will not cure.
        return store::worthRetrying(opened.error) ? kExitInUse : kExitRefused;
    }
    // The connection was opened only to prove that it works; what it found stays in opened for the
    // messages below.
    db.close();
    store::DbError error;
    // The client import stages its lines in the folder's own Import.Mdb, on a server as well.
    const QString staging = store::programPath(QString::fromLatin1(store::kImportDatabaseFile));
    if (!QFileInfo(staging).isFile()) {
        // The key must exist before the staging file can be made with it. The test of key comes
        // first in the condition, so *key is not read when there is none, and either failure
        // leaves its reason in error.
        const std::optional<store::DatabaseKey> key = store::ensureInstallationKey(&error);
        if (!key || !store::createImportDatabase(staging, *key, &error)) {
            err << error.text() << Qt::endl;
            return kExitRefused;
        }
    }
    // If saving fails, a staging file made above stays in place, and the next run finds it and
    // skips that step.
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

int runMigrar(const CommandOptions& options, ConsoleDialogs&, QTextStream& out, QTextStream& err) {
    // Refused before the folder is claimed, so this return has no lock to release.
    if (!store::serverConnection().isEmpty()) {
        err << "Esta pasta já usa o registro do servidor; só o ZAV.mdb de uma pasta é levado a um "
               "servidor." << Qt::endl;
        return kExitRefused;
    }
    // The claim is held from before the file is opened until after it is closed. Each return below
    // this point releases it, and a new one must do the same.
    const store::FolderClaim claim = store::claimProgramFolder();
    if (claim.status != store::FolderLock::Status::Held) {
        err << (claim.status == store::FolderLock::Status::Busy ? consoleText(store::folderInUseText())
                                                                 : claim.error.text()) << Qt::endl;
        store::releaseProgramFolder();
        return claim.status == store::FolderLock::Status::Busy ? kExitInUse : kExitRefused;
    }
    const QString path = store::programPath(QString::fromLatin1(store::kDatabaseFile));
    store::DbError error;
    // When the file is absent, a default Database stands in: it is not open and error stays unset,
    // which is how the message below chooses "não encontrado" over an error text.
    store::Database file = QFileInfo(path).isFile() ? store::openInstallationDatabase(path, &error)
                                                    : store::Database();
    if (!file.isOpen()) {
        err << QDir::toNativeSeparators(path) << ": " << (error.isError() ? error.text() : QStringLiteral("banco de dados não encontrado."))
            << Qt::endl;
        store::releaseProgramFolder();
        return kExitRefused;
    }
    const store::MoveOutcome moved = store::moveToServer(file, options.value(kPara));
    // Closed while the folder is still claimed, so the file is never open here without the lock.
    file.close();
    store::releaseProgramFolder();
    if (moved.status != store::MoveOutcome::Status::Moved) {
        err << moved.message << Qt::endl;
        // Only a refusal by the server can be worth retrying; any other status gives kExitRefused
        // whatever its error says.
        return moved.status == store::MoveOutcome::Status::ServerRefused && store::worthRetrying(moved.error)
                   ? kExitInUse : kExitRefused;
    }
    for (const QString& line : moved.tables) out << line << Qt::endl;
    out << "Registro levado ao servidor " << store::ServerAddress::parse(options.value(kPara)).place()
        << ": as linhas e as somas de cada tabela conferem. O ZAV.mdb ficou como estava; para esta "
           "pasta usar o servidor: zav servidor --conexao URL." << Qt::endl;
    return kExitDone;
}

}  // namespace zav
