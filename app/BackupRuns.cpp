/*
 * Turns the options of the backup and restore commands into calls on the store functions and
 * reports each outcome as a text and an exit status. Both runs first ask for a server connection
 * and stop with the refusal status when there is one, before reading their own options. Success
 * goes to out and refusals to err, so a script can tell them apart.
 */
#include "app/BackupRuns.h"

#include "store/ServerRegister.h"

#include <QDateTime>
#include <QDir>

#include "bankfiles/Batch.h"
#include "services/ConsoleDialogs.h"
#include "store/Backup.h"
#include "store/BackupRotation.h"
#include "store/FolderLock.h"

namespace zav {

namespace {

// The outcome of a backup on the console, and the status the run ends with.
int reportBackup(const store::BackupOutcome& made, const QString& text, QTextStream& out, QTextStream& err) {
    switch (made.status) {
        case store::BackupOutcome::Status::Done:
            out << consoleText(text) << Qt::endl;
            return kExitDone;
        // This text is written here, not taken from the caller, because its advice names a
        // command-line option.
        case store::BackupOutcome::Status::TargetHoldsDatabase:
            err << consoleText(QStringLiteral("A pasta %1 já tem uma cópia do Banco de Dados ( ZAV.mdb ).\r"
                                              "Escolha outra pasta, ou substitua-a com --substituir sim.")
                                   .arg(QDir::toNativeSeparators(made.folder)))
                << Qt::endl;
            return kExitRefused;
        case store::BackupOutcome::Status::InUse:
        case store::BackupOutcome::Status::Busy:
            err << consoleText(text) << Qt::endl;
            return kExitInUse;
        default:
            err << consoleText(text) << Qt::endl;
            return kExitRefused;
    }
}

}  // namespace

int runCopiaSeguranca(const CommandOptions& options, ConsoleDialogs&, QTextStream& out, QTextStream& err) {
    if (const QString connection = store::serverConnection(); !connection.isEmpty()) {
        err << store::serverBackupText(connection) << Qt::endl;
        return kExitRefused;
    }
    bool replace = false;
    if (options.isSet(bankfiles::kSubstituir)) {
        // Spaces and case are ignored, so " SIM " counts as sim. An empty or unknown answer is a
        // usage error, not a no. The accented spelling needs QStringLiteral, since Latin-1 would
        // read its UTF-8 bytes as two characters.
        const QString answer = options.value(bankfiles::kSubstituir).trimmed().toLower();
        if (answer == QLatin1String("sim"))
            replace = true;
        else if (answer != QLatin1String("nao") && answer != QStringLiteral("não"))
            return options.usageError(bankfiles::kSubstituir.flag() + QStringLiteral(" aceita sim ou nao"));
    }
    if (options.isSet(kManter)) {
        const std::optional<qint32> keep = options.number(kManter);
        if (!keep) return options.usageError(kManter.flag() + QStringLiteral(" aceita um número a partir de 1"));
        // A new dated folder each run: nothing to replace.
        const store::DatedBackupOutcome made =
            store::makeDatedBackup(options.path(kDestino), *keep, QDateTime::currentDateTime());
        // Only the backup part decides the exit status; whatever else the dated outcome holds can
        // reach the user only through the text.
        return reportBackup(made.backup, store::datedBackupText(made), out, err);
    }
    const store::BackupOutcome made = store::makeBackup(options.path(kDestino), replace, nullptr);
    return reportBackup(made, store::backupText(made), out, err);
}

int runRestaurar(const CommandOptions& options, ConsoleDialogs&, QTextStream& out, QTextStream& err) {
    if (const QString connection = store::serverConnection(); !connection.isEmpty()) {
        err << store::serverBackupText(connection) << Qt::endl;
        return kExitRefused;
    }
    const store::RestoreOutcome back =
        store::restoreBackup(options.path(kOrigem), QDateTime::currentDateTime(), nullptr);
    // Done whatever the restore's status. RunScope in app/CommandLine.cpp calls this again when
    // the run ends, so a second call must stay harmless.
    store::releaseProgramFolder();
    const QString text = consoleText(store::restoreText(back));
    switch (back.status) {
        case store::RestoreOutcome::Status::Restored:
            out << text << Qt::endl;
            return kExitDone;
        case store::RestoreOutcome::Status::InUse:
        case store::RestoreOutcome::Status::Busy:
            err << text << Qt::endl;
            return kExitInUse;
        default:
            err << text << Qt::endl;
            return kExitRefused;
    }
}

}  // namespace zav
