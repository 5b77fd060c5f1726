/*
 * Finds, saves and opens the server register that a data folder names in its settings file.
 * Opening parses the connection text, connects, takes one lock for the whole database, and under
 * it makes, upgrades or refuses what is there. The outcome passed along gathers the status, the
 * error and the place, and serverOpenText() later turns these into the user's message. An empty
 * connection text means that the folder has no server.
 */
#include "store/ServerRegister.h"

#include <QFile>
#include <QSettings>

#include <sys/stat.h>

#include "store/Installation.h"
#include "store/Schema.h"
#include "store/ServerSchema.h"
#include "store/Upgrade.h"

namespace zav::store {

namespace {

const QString kConnectionKey = QStringLiteral("Servidor/Conexao");

// The entry's value as the settings writer wrote it: quoted when it holds a separator, with
// backslashes and quotes escaped.
QString unquoted(QString value) {
    // Blanks outside the quotes go first, or the test for quotes would miss them. As an example,
    // "a\"b;c" with its outer quotes comes back as a"b;c, while an unquoted value is only trimmed.
    value = value.trimmed();
    if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"')) {
        value = value.mid(1, value.size() - 2);
        value.replace(QStringLiteral("\\\""), QStringLiteral("\""));
        value.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
    }
    return value;
}

// There is no default, so a compiler that checks switches can point out a fault added later; None
// and Other both end as Failed.
ServerOpenOutcome::Status statusOf(ServerFault fault) {
    switch (fault) {
    case ServerFault::Unreachable: return ServerOpenOutcome::Status::Unreachable;
    case ServerFault::WrongPassword: return ServerOpenOutcome::Status::WrongPassword;
    case ServerFault::NoDatabase: return ServerOpenOutcome::Status::NoDatabase;
    case ServerFault::NoTls: return ServerOpenOutcome::Status::NoTls;
    case ServerFault::Busy: return ServerOpenOutcome::Status::Busy;
    case ServerFault::None:
    case ServerFault::Other: break;
    }
    return ServerOpenOutcome::Status::Failed;
}

// The lock every desk takes to make or upgrade the register: the first does it, the others wait
// for it (the server lets the lock go with a desk that is killed meanwhile).
constexpr qint64 kSchemaLock = 0x5A41560001;

// Makes, upgrades or refuses what the database holds.
bool prepareRegister(Database& db, ServerOpenOutcome* out) {
    // Read under kSchemaLock, so no other desk opening the register can change the answer before
    // it is acted on. A false return either sets NotOurs or Newer, or leaves the status as it was
    // and fills the error, which openServerRegister() then sorts.
    const ServerRegisterState state = serverRegisterState(db);
    switch (state.kind) {
    case ServerRegisterState::Kind::Failed:
        out->error = state.error;
        return false;
    case ServerRegisterState::Kind::Foreign:
        out->status = ServerOpenOutcome::Status::NotOurs;
        return false;
    case ServerRegisterState::Kind::Empty:
        out->made = createServerRegister(db, &out->error);
        return out->made;
    case ServerRegisterState::Kind::Ours:
        break;
    }
    // Refused before anything is written: the upgrade steps here know nothing past kSchemaVersion.
    if (state.version > kSchemaVersion) {
        out->status = ServerOpenOutcome::Status::Newer;
        return false;
    }
    out->upgraded = state.version < kSchemaVersion;
    // Both run even when the version is already current; the key's index is made only if it is
    // missing, so repeating that does no harm.
    if (!upgradeDatabase(db) || !ensureServerKeys(db)) {
        out->error = db.lastError();
        return false;
    }
    return true;
}

}  // namespace

// A file that cannot be opened, a missing entry and an empty one all give an empty text, so
// callers cannot tell them apart.
QString serverConnection() {
    QFile file(installationSettingsPath());
    if (!file.open(QIODevice::ReadOnly)) return {};
    QString section;
    // Read line by line, never through the settings reader, which would keep the whole file
    // (the installation's key with it) in memory for the life of the process.
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            section = line.mid(1, line.size() - 2).trimmed();
            continue;
        }
        // The first equals sign parts name from value, so those inside the connection text, as in
        // ?sslmode=verify-full, stay in the value.
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0 || section != u"Servidor") continue;
        if (line.first(equals).trimmed() == u"Conexao") return unquoted(line.mid(equals + 1));
    }
    return {};
}

bool saveServerConnection(const QString& connection, DbError* error) {
    const QString path = installationSettingsPath();
    {
        // The inner block ends the settings object before the file's mode is set and the file is
        // read again.
        QSettings settings(path, QSettings::IniFormat);
        if (connection.isEmpty())
            settings.remove(kConnectionKey);
        else
            settings.setValue(kConnectionKey, connection);
        // Forces the write now, so that a failure shows in status() rather than passing unseen
        // when the object is destroyed.
        settings.sync();
        if (settings.status() != QSettings::NoError) {
            if (error) *error = DbError{10, QStringLiteral("ZAV.ini: não foi possível gravar o arquivo")};
            return false;
        }
    }
    ::chmod(QFile::encodeName(path).constData(), 0600);
    // Read back with the program's own line reader, the one later openings use, so a text it would
    // not return the same is reported at once. After a removal both sides are empty and match.
    if (serverConnection() == connection.trimmed()) return true;
    if (error) *error = DbError{10, QStringLiteral("ZAV.ini: o arquivo gravado não confere")};
    return false;
}

Database openServerRegister(const QString& connection, ServerOpenOutcome* out) {
    const ServerAddress address = ServerAddress::parse(connection);
    out->place = address.isValid() ? address.place() : connection;
    if (!address.isValid()) {
        out->status = ServerOpenOutcome::Status::Failed;
        out->error = DbError{21, address.problem()};
        return Database();
    }
    Database db = Database::connect(connection, &out->error);
    if (!db.isOpen()) {
        out->status = statusOf(faultOf(out->error));
        return db;
    }
    // This lock belongs to the session, not to a transaction as in lockForTransaction(), because
    // it must outlast the commit that createServerRegister() makes. Its single 64-bit key cannot
    // meet the two-number keys used there.
    const QString lock = QString::number(kSchemaLock);
    if (!db.exec(QStringLiteral("SELECT pg_advisory_lock(%1)").arg(lock))) {
        out->error = db.lastError();
        out->status = statusOf(faultOf(out->error));
        return Database();
    }
    // prepareRegister() sets a status only for NotOurs and Newer, so the general failure has to
    // stand here beforehand.
    out->status = ServerOpenOutcome::Status::Failed;
    const bool ready = prepareRegister(db, out);
    // Let go on success and failure alike, since the session stays open in the returned database
    // and would keep the other desks waiting. prepareRegister() has already copied its error, so
    // this statement cannot replace it.
    db.exec(QStringLiteral("SELECT pg_advisory_unlock(%1)").arg(lock));
    if (!ready) {
        // Only the general failure is sorted further by its error; NotOurs and Newer are already
        // exact.
        if (out->status == ServerOpenOutcome::Status::Failed)
            out->status = statusOf(faultOf(out->error));
        return Database();
    }
    out->status = ServerOpenOutcome::Status::Opened;
    return db;
}

QString serverBackupText(const QString& connection) {
    const QString place = ServerAddress::parse(connection).place();
    // Both values go in with one arg() call, so a percent sequence in the connection text is not
    // taken for a place to fill.
    return QStringLiteral(
               "O registro desta pasta está no servidor %1: a cópia de segurança é a do próprio "
               "servidor, feita com as ferramentas dele.\n"
               "Para copiar:    pg_dump -Fc -f zav.dump \"%2\"\n"
               "Para restaurar: crie um banco vazio e rode pg_restore --no-owner -d \"CONEXAO DO "
               "BANCO VAZIO\" zav.dump; depois, em cada estação, zav servidor --conexao com o novo "
               "banco.\n"
               "A senha não vai na linha de comando: o pg_dump e o pg_restore a leem do ~/.pgpass.")
        .arg(place, connection);
}

QString serverOpenText(const ServerOpenOutcome& out) {
    switch (out.status) {
    case ServerOpenOutcome::Status::Opened:
        return {};
    case ServerOpenOutcome::Status::NotOurs:
        return QStringLiteral("O banco de dados %1 tem tabelas de outro programa: o ZAV não o usa "
                              "nem o altera.").arg(out.place);
    case ServerOpenOutcome::Status::Newer:
        return QStringLiteral("O banco de dados %1 foi atualizado por uma versão mais nova do ZAV: "
                              "atualize o programa desta estação.").arg(out.place);
    case ServerOpenOutcome::Status::Unreachable:
        return serverFaultText(ServerFault::Unreachable, out.place, out.error);
    case ServerOpenOutcome::Status::WrongPassword:
        return serverFaultText(ServerFault::WrongPassword, out.place, out.error);
    case ServerOpenOutcome::Status::NoDatabase:
        return serverFaultText(ServerFault::NoDatabase, out.place, out.error);
    case ServerOpenOutcome::Status::NoTls:
        return serverFaultText(ServerFault::NoTls, out.place, out.error);
    case ServerOpenOutcome::Status::Busy:
        return serverFaultText(ServerFault::Busy, out.place, out.error);
    case ServerOpenOutcome::Status::Failed:
        break;
    }
    // openServerRegister() sets this code when the text does not parse; the parser's message is
    // then shown alone, without a server's place around it.
    if (out.error.code == 21) return out.error.message;  // the connection text itself
    return serverFaultText(ServerFault::Other, out.place, out.error);
}

}  // namespace zav::store
