/*
 * Takes the program from launch to a usable main window, then checks folders and settings each
 * time that window is activated. load() runs its steps in a fixed order: claim the instance, offer
 * a compaction, check the date format, open the database, create the folders and greet a first
 * run. A step that returns false has already told the user why, and load() then closes the
 * register. The steps share the context, the database, the instance claim and the exit status,
 * which stands at refused unless a step changes it. activate() relies on the context that these
 * steps filled in.
 */
#include "app/Startup.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

#include <sqlite3.h>
#include <sys/stat.h>
#include <cerrno>

#include "app/InstanceLock.h"
#include "app/Version.h"
#include "app/WindowHost.h"
#include "bankfiles/BankProfile.h"
#include "lots/DebitRules.h"
#include "services/ConsoleDialogs.h"
#include "services/Dialogs.h"
#include "services/ExitStatus.h"
#include "services/State.h"
#include "store/ErrorText.h"
#include "store/FileModes.h"
#include "store/FolderLock.h"
#include "store/Installation.h"
#include "store/KeyFile.h"
#include "store/ParameterTable.h"
#include "store/Store.h"

namespace zav {

namespace {

const QString kCompactTitle = QStringLiteral("Compactação do Banco de Dados");
const QString kBackupTitle = QStringLiteral("Backup");
const QString kNoPermissionCompact =
    QStringLiteral("Você não tem permissão para compactar o arquivo!");
// Appended to a complete message, hence the leading carriage return that puts it on its own line.
const QString kProgramEnds = QStringLiteral("\rO programa será finalizado...");

using store::errorText;

// mkdir with the system's reason on failure (0 when created).
int makeFolder(const QString& path) {
    // mkdir needs the name as bytes in the file system's encoding. The mode 0777 is narrowed by
    // the process's umask, and errno is read at once, before another call can change it.
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0777) == 0)
        return 0;
    return errno;
}

// A read-only file system counts as a refusal too, so createFolders() and activate() show the
// permission message for it and not a numbered error.
bool isAccessRefusal(int error) {
    return error == EACCES || error == EPERM || error == EROFS;
}

}  // namespace

// The context starts with the corveltaProfile() bank; loadSteps() calls useFolderProfile() once
// the database is open.
Startup::Startup(Dialogs& dialogs, QString shortDateText, QString lockPath)
    : m_dialogs(dialogs),
      m_context(m_db, store::programFolder(), bankfiles::corveltaProfile()),
      m_shortDate(std::move(shortDateText)),
      m_lockPath(std::move(lockPath)) {}

Startup::~Startup() = default;

void Startup::closeRegister() { store::closeRegister(m_db); }

QString Startup::defaultLockPath() { return instanceLockPath(store::programFolder()); }

QString Startup::programShortDate() { return lots::showDate(QDate::currentDate()); }

QString Startup::versionText() {
    return QStringLiteral("ZAV ( Versão %1.%2.%3 - %4 )")
        .arg(kVersionMajor)
        .arg(kVersionMinor)
        .arg(kVersionRevision)
        .arg(QLatin1String(kVersionDate));
}

bool Verifica_Formato_Data(const QString& shortDate) {
    // Only the length and the place of the first separator of each kind are tested. "31/05/2024"
    // passes, with its slash at index 2; "31/05/24" has 8 characters and fails; "2024-05-31" fails
    // because its dash is at index 4, after a leading year.
    if (shortDate.size() < 10)
        return false;
    for (const QChar separator : {QLatin1Char('-'), QLatin1Char('/'), QLatin1Char('.')}) {
        if (shortDate.indexOf(separator) == 4)
            return false;
    }
    return true;
}

QString Startup::dateFormatMessage() {
    return QStringLiteral(
        "A data do sistema de sua máquina não está no formato adequado para este programa.\r"
        "O formato deverá ser ajustado para DD/MM/AAAA.\r\r"
        "Para ajustá-la use a opção CONFIGURAÇÕES REGIONAIS no PAINEL DE CONTROLE.\r"
        "e siga as instruções abaixo:\r\r"
        "1) Clique na guia de DATA. \r"
        "2) No campo ESTILO DA DATA ABREVIADA, selecione o formato dd/MM/aaaa.\r"
        "3) Clique no botão OK para aplicar e finalizar a alteração.\r"
        "4) Feche as janelas e execute novamente o programa.");
}

QString Startup::firstRunMessage() {
    const QString nine(9, QLatin1Char(' '));
    return QStringLiteral(
               "Esta é a primeira vez que este programa é executado.\r\r"
               "Se o motivo desta instalação, foi problemas técnicos\r"
               "ocorridos com a instalação anterior, você deverá restaurar\r"
               "sua Cópia de Segurança do Banco de Dados ( ZAV.Mdb ).\r\r"
               "Copie a segurança para a pasta na qual este programa foi instalado.\r\r"
               "Nota: Caso sua segurança tenha sido gravada em CD,\r") +
           nine + QStringLiteral("você deverá retirar do Banco de Dados a propriedade\r") + nine +
           QStringLiteral(
               "de 'Somente Leitura', só então será possível sua utilização...\r\r"
               "Deseja fechar o programa para restaurar a segurança?");
}

QString Startup::secondInstanceMessage() {
    return QStringLiteral(
        "Atenção! Já existe uma chamada para este programa ativa nesta máquina. \r"
        "Esta 2ª chamada  será abortada.");
}

bool Startup::load(const Hooks& hooks) {
    // Refused is set in advance, so a failing step changes the status only when it means something
    // else: kExitInUse for a busy folder or instance, kExitDone when the user chooses to leave.
    m_exitStatus = kExitRefused;
    if (loadSteps(hooks))
        return true;
    // The program ends here: the database and the data folder are let go as at a shutdown.
    closeRegister();
    return false;
}

// Hooks are optional, and each is tested before it is called. Moving a step can break a later one:
// the folders and the first-run marker use the context's folder, which openDatabase() sets.
bool Startup::loadSteps(const Hooks& hooks) {
    // The instance is claimed before anything else, silently: a compaction must never run while
    // another instance has the database open. The refusal itself is shown at its own step.
    m_instanceClaimed = claimInstance();
    if (!offerCompaction(hooks))
        return false;
    if (hooks.buildTree)
        hooks.buildTree();
    // Only here does a second instance end, after the compaction offer and the building of the
    // tree.
    if (!Verifica_Instancia())
        return false;
    if (!checkDateFormat())
        return false;
    if (!openDatabase(hooks))
        return false;
    if (!createFolders())
        return false;
    if (hooks.setVersionText)
        hooks.setVersionText(versionText());
    if (!firstRun())
        return false;
    if (hooks.sizeBanners)
        hooks.sizeBanners();
    store::Atualiza_Banco(m_db);
    // openDatabase() also lets loading go on after a failed opening, so the database may be closed
    // at this point and must be tested.
    if (m_db.isOpen()) bankfiles::useFolderProfile(m_context);
    return true;
}

bool Startup::claimInstance() {
    // The lock object is a member because destroying it would give up the claim; it has to live as
    // long as the program runs.
    m_lock = std::make_unique<QLockFile>(m_lockPath);
    // A lock left by a program that is no longer running is taken over.
    m_lock->setStaleLockTime(0);
    // Zero means no waiting: the answer is immediate. With the stale time at zero, age alone does
    // not make a lock stale, so an instance that has been running for hours keeps its claim.
    return m_lock->tryLock(0);
}

QString Startup::notCompactedMessage() {
    return QStringLiteral("O banco de dados não foi compactado: a compactação pede uma cópia de "
                          "segurança feita antes.\rO programa continua sem ela.");
}

// Without a backup the user is offered one, made by the program's own backup window; once it
// is made the compaction goes on. Declined, or left without a copy, the program starts
// uncompacted and says so. A second instance is refused at its own step.
bool Startup::offerBackup(const Hooks& hooks) {
    // True means that a copy was made and the compaction may go on. False is no failure of the
    // start: offerCompaction() then skips the compaction and returns true.
    m_dialogs.exclaim(QStringLiteral("Favor providenciar o backup!"));
    // No backup is offered and no notice shown, since Verifica_Instancia() is about to refuse this
    // instance anyway.
    if (!m_instanceClaimed) return false;
    // The three parts run in order and stop at the first false: without a hook the question is not
    // asked, and without a yes the backup window does not open.
    const bool made =
        hooks.makeBackup &&
        m_dialogs.ask(QStringLiteral("Deseja fazer agora a cópia de segurança do Banco de Dados?"), kBackupTitle) &&
        hooks.makeBackup();
    if (!made) m_dialogs.inform(notCompactedMessage());
    return made;
}

// The result tells whether the program goes on, not whether anything was compacted. Declining
// returns true, while a refused or failed compaction returns false and ends the start.
bool Startup::offerCompaction(const Hooks& hooks) {
    if (!m_dialogs.ask(QStringLiteral("Aplicativo ZAV\r\nVocê quer compactar o banco de dados?"),
                       kCompactTitle))
        return true;
    // offerBackup() is called only when the user answers no. A yes is taken at its word and leads
    // straight to the claim test below.
    if (!m_dialogs.ask(
            QStringLiteral("É imprescindível que você faça o backup do arquivo 'zav.mdb' "
                           "antes de continuar\r\nVocê já o fez?"),
            kBackupTitle) &&
        !offerBackup(hooks))
        return true;
    if (!m_instanceClaimed) {
        // The database is in use by the running instance.
        m_dialogs.exclaim(kNoPermissionCompact);
        return false;
    }
    const store::CompactOutcome outcome = store::compactDatabase(&m_db);
    switch (outcome.status) {
        case store::CompactOutcome::Status::Compacted:
            m_dialogs.exclaim(QStringLiteral("Arquivo compactado com sucesso!"));
            return true;
        // Nothing to compact is not an error here; openDatabase() has its own case for a missing
        // database.
        case store::CompactOutcome::Status::NoDatabase:
            return true;
        case store::CompactOutcome::Status::AccessDenied:
            m_dialogs.exclaim(kNoPermissionCompact);
            return false;
        case store::CompactOutcome::Status::Failed:
            break;
    }
    // Only the Failed case breaks out of the switch and gets here.
    m_dialogs.plain(QStringLiteral("Erro: ") +
                    errorText(outcome.error.code, outcome.error.message));
    return false;
}

bool Startup::Verifica_Instancia() {
    if (m_instanceClaimed)
        return true;
    // Set before the message, so that load() leaves with "in use" in place of its default.
    m_exitStatus = kExitInUse;
    m_dialogs.critical(secondInstanceMessage());
    return false;
}

bool Startup::checkDateFormat() {
    // The text tested is the one given to the constructor; the system's format is not read here.
    if (Verifica_Formato_Data(m_shortDate))
        return true;
    m_dialogs.critical(dateFormatMessage());
    return false;
}

// A damaged database, or one the key does not open, ends the program; before it does, the user
// may restore a backup at once.
void Startup::offerRestore(const Hooks& hooks) {
    // The outcome of the restore is not looked at, because both callers in openDatabase() return
    // false right after this. The restored database is used at the next start.
    if (!hooks.restoreBackup) return;
    if (m_dialogs.ask(QStringLiteral("Deseja restaurar agora uma cópia de segurança do Banco de Dados?")))
        hooks.restoreBackup();
}

bool Startup::openDatabase(const Hooks& hooks) {
    // Both protections run before the first notice appears, as the list is built in full before
    // the loop starts. A notice only informs; the opening goes on after it.
    for (const std::optional<QString>& notice : {store::protectKeyFile(), store::protectDataFolder()})
        if (notice) m_dialogs.show({*notice, kNoticeTitle, Icon::Exclamation});
    m_context.folder = store::programFolder();
    const store::OpenOutcome outcome = store::Abrir_Banco(m_db);
    // Parameters are taken over whenever they were loaded, whatever the status; otherwise the
    // context keeps the ones it had.
    if (outcome.paramsLoaded)
        m_context.params = store::parameterPaths(outcome.params);
    // activate() reads this value later, and opens the parameter window while it is 1.
    m_context.paramsInvalid = outcome.paramsInvalid;
    switch (outcome.status) {
        case store::OpenOutcome::Status::Opened:
            return true;
        case store::OpenOutcome::Status::Missing:
            m_dialogs.critical(
                QStringLiteral("O Banco de Dados ( ZAV.Mdb ) não foi encontrado.\r"
                               "O programa será finalizado..."));
            return false;
        case store::OpenOutcome::Status::Damaged:
            // Each repair error gets its own message before the summary, and the restore is
            // offered last, once the user knows what happened.
            for (const store::DbError& error : outcome.repairErrors)
                m_dialogs.critical(store::damagedErrorText(error));
            m_dialogs.critical(store::damagedDatabaseText() +
                               QStringLiteral("\r\rO programa agora, será finalizado..."));
            offerRestore(hooks);
            return false;
        case store::OpenOutcome::Status::WrongKey:
            m_dialogs.critical(store::wrongKeyText() + kProgramEnds);
            offerRestore(hooks);
            return false;
        case store::OpenOutcome::Status::Failed:
            // The opening stops where it failed; loading goes on with what it has.
            m_dialogs.plain(errorText(outcome.error.code, outcome.error.message));
            return true;
        // InUse and Busy differ in their text but both exit with kExitInUse, so a caller can try
        // again; ServerRefused keeps the default status.
        case store::OpenOutcome::Status::InUse:
            m_exitStatus = kExitInUse;
            m_dialogs.critical(store::folderInUseText() + kProgramEnds);
            return false;
        case store::OpenOutcome::Status::ServerRefused:
            m_dialogs.critical(outcome.error.message + kProgramEnds);
            return false;
        case store::OpenOutcome::Status::Busy:
            m_exitStatus = kExitInUse;
            m_dialogs.critical(store::databaseBusyText() + kProgramEnds);
            return false;
        case store::OpenOutcome::Status::LockFailed:
            // Without the data folder's lock nothing is written.
            if (outcome.error.code == SQLITE_PERM)
                m_dialogs.exclaim(kNoPermissionCompact);
            else
                m_dialogs.plain(QStringLiteral("Erro: ") +
                                errorText(outcome.error.code, outcome.error.message));
            return false;
    }
    return true;
}

// Existing folders are kept, so this can run at each start. A plain file with one of these names
// is not a folder: mkdir then fails with EEXIST, which is shown as an error and ends the start.
bool Startup::createFolders() {
    for (const char* name : {"Remessas", "Retornos", "Ret_Proc"}) {
        const QString path = m_context.path(QString::fromLatin1(name));
        if (QFileInfo(path).isDir())
            continue;
        const int error = makeFolder(path);
        if (error == 0)
            continue;
        if (isAccessRefusal(error))
            m_dialogs.exclaim(kNoPermissionCompact);
        else
            m_dialogs.plain(QStringLiteral("Erro: ") + errorText(error, qt_error_string(error)));
        return false;
    }
    return true;
}

bool Startup::firstRun() {
    // The marker's mere existence tells that the program has run in this folder; nothing is
    // written into it.
    const QString marker = m_context.path(QStringLiteral("Init.log"));
    if (QFile::exists(marker))
        return true;
    const Answer answer = m_dialogs.show(
        Message{firstRunMessage(), kMessageTitle, Icon::Information, Buttons::YesNo, 1});
    // The marker is created whatever the answer was, so the question is asked once. If it cannot
    // be created the start ends here, and the next start asks again.
    QFile file(marker);
    if (!file.open(QIODevice::WriteOnly)) {
        const bool refused = file.error() == QFileDevice::PermissionsError;
        if (refused)
            m_dialogs.exclaim(kNoPermissionCompact);
        else
            m_dialogs.plain(QStringLiteral("Erro: ") +
                            errorText(int(file.error()), file.errorString()));
        return false;
    }
    file.close();
    if (answer != Answer::Yes) return true;
    m_exitStatus = kExitDone;  // the user ends the program to restore a backup
    return false;
}

Startup::Activation Startup::activate(WindowHost& host) {
    // A window opened below can make the main window active again when it closes, which would call
    // this method within itself. The flag turns such a nested call into an immediate Done.
    if (m_activating)
        return Activation::Done;
    m_activating = true;
    Activation result = Activation::Done;
    bool opened = true;
    // The checks are repeated as long as a window was opened, because its result may have changed
    // them. With no company chosen and invalid parameters, the first pass opens both windows; if
    // the user settles both, the second opens none and the loop ends.
    while (opened) {
        opened = false;
        // 1. Permission probe. A probe folder left by an earlier run is removed first.
        const QString probe = m_context.path(QStringLiteral("Remessas/Tmp"));
        // rmdir removes only an empty folder, so anything stored in the probe folder keeps it in
        // place. The mkdir below then gives EEXIST, which is let through.
        if (QFileInfo(probe).isDir())
            QDir().rmdir(probe);
        const int error = makeFolder(probe);
        if (error == 0) {
            QDir().rmdir(probe);
        } else if (isAccessRefusal(error)) {
            m_dialogs.plain(
                QStringLiteral("Você não tem permissão para criar Pastas\r\n"
                               "Favor procurar o responsável pela TI"));
            result = Activation::CloseMain;
            // Leaves the loop, not the method, so m_activating is still reset below.
            break;
        } else if (error != ENOENT && error != ENOTDIR && error != EEXIST) {
            m_dialogs.plain(errorText(error, qt_error_string(error)));
            break;
        }
        // 2. to 5.
        state().repositionKey = QStringLiteral("0");
        if (!m_context.company().isChosen())
            opened = host.open(OpenRequest{registers::CompanyListMode::MustChoose}) || opened;
        // host.open() stands to the left of the "or" so that it is always called; with the
        // operands swapped, this window would be skipped whenever the company list had just
        // opened. The isShown() test keeps a second parameter window from opening over the first.
        if (m_context.paramsInvalid == 1 && !host.isShown(ui::WindowId::Parametros))
            opened = host.open(OpenRequest{ui::WindowId::Parametros}) || opened;
        host.sizeBanners();
    }
    // Each way out of the loop comes through here; a return inside it would leave the flag set and
    // turn later activations into no-ops.
    m_activating = false;
    return result;
}

}  // namespace zav
