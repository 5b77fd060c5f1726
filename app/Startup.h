#pragma once

#include <QString>

#include <functional>
#include <memory>

#include "services/RunContext.h"
#include "store/Database.h"

class QLockFile;

namespace zav {

class Dialogs;
class WindowHost;

// The short-date check: true when today's date written in the program's short format
// (shortDate) suits the program. Refused: fewer than 10 characters, or a four-character part
// before the first "-", else before the first "/", else before the first ".".
bool Verifica_Formato_Data(const QString& shortDate);

// The main window's loading steps and its activation, free of widgets so that they can be driven
// with scripted answers. The main window supplies the window parts through hooks.
class Startup {
public:
    struct Hooks {
        std::function<void()> buildTree;
        std::function<void(const QString&)> setVersionText;
        std::function<void()> sizeBanners;
        // Shows the restore window (a damaged database found at the opening, the user asked to
        // restore a backup now).
        std::function<void()> restoreBackup;
        // Shows the backup window (the user wants the database compacted and has no backup);
        // true when a backup was made.
        std::function<bool()> makeBackup;
    };

    // shortDateText: today's date in the program's short-date format. lockPath: the file that
    // marks a running instance (one per user and data folder).
    Startup(Dialogs& dialogs, QString shortDateText = programShortDate(),
            QString lockPath = defaultLockPath());
    ~Startup();
    Startup(const Startup&) = delete;
    Startup& operator=(const Startup&) = delete;

    // Loading steps 1 to 10. False when the program must end (the message was shown).
    bool load(const Hooks& hooks);
    // The program's exit status after a load that ended it: kExitInUse for a second instance or
    // a data folder in use, kExitDone when the user chose to end (the first run's question),
    // kExitRefused for every other refusal or failure.
    int exitStatus() const { return m_exitStatus; }

    // The run's context: made with the program's folder and Corvelta's profile; the opening
    // fills in the register, its parameters and the folder's bank. The windows receive it from
    // the main window.
    RunContext& context() { return m_context; }
    // Closes the register and lets the data folder go (the main window's closing, a failed load).
    void closeRegister();

    enum class Activation { Done, CloseMain };
    // The activation steps; they repeat while a forced window was shown, so that closing the
    // company list without a choice brings it back.
    Activation activate(WindowHost& host);

    // "ZAV ( Versão 2.8.3 - 14/11/2013 )".
    static QString versionText();
    static QString defaultLockPath();
    // Today's date as the program writes every date, dd/mm/yyyy: the same under every system
    // locale, so the short-date check always passes (the program never reads the system's format).
    static QString programShortDate();

    static QString dateFormatMessage();
    static QString firstRunMessage();
    static QString secondInstanceMessage();
    static QString notCompactedMessage();

private:
    bool loadSteps(const Hooks& hooks);
    bool offerCompaction(const Hooks& hooks);
    bool offerBackup(const Hooks& hooks);
    // Verifica_Instancia: refuses a second instance on this machine.
    bool Verifica_Instancia();
    bool checkDateFormat();
    bool openDatabase(const Hooks& hooks);
    void offerRestore(const Hooks& hooks);
    bool createFolders();
    bool firstRun();
    bool claimInstance();

    Dialogs& m_dialogs;
    store::Database m_db;
    RunContext m_context;
    QString m_shortDate;
    QString m_lockPath;
    std::unique_ptr<QLockFile> m_lock;
    bool m_instanceClaimed = false;
    bool m_activating = false;
    int m_exitStatus = 0;
};

}  // namespace zav
