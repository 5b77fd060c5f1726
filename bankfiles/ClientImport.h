#pragma once

#include <QString>
#include <QStringView>

#include <optional>

#include "services/Dialogs.h"
#include "services/RunContext.h"
#include "store/Database.h"

class QFile;

namespace zav::bankfiles {

// The account of a client list line (positions 56-69 as read): its digits "0" to "9", the last
// eight of them (all when fewer), the last seven when the first kept is "0", then Formata_Conta;
// valid when Valida_Conta accepts it.
struct ImportedAccount {
    QString account;
    bool valid = false;
    QString agency;         // a real bank's: positions 70-73, 4 digits (store::formatAgency)
    bool noAgency = false;  // refused because the bank needs an agency and the line has none
    QString refusal;        // why the line is refused besides its account (Cliente.log's words)
};
ImportedAccount importAccount(QStringView positions56to69);
// A real bank's line: the account in its stored form (store::formatAccount) and the agency of
// positions 70-73 (a shorter line has none). Refused without an agency when the bank needs one,
// without a significant character, or when the bank's check digit refuses it (a rule that only
// warns lets it through).
struct BankProfile;
ImportedAccount importAccount(QStringView positions56to69, QStringView positions70to73,
                              const BankProfile& profile);
// A whole line of a client list, as read (Windows-1252). A control byte in its fields (1-73)
// refuses it: a NUL would be stored and cut the name wherever it is shown, and a byte
// Windows-1252 leaves undefined would become one. A real bank's agency (70-73) is digits, padded
// with blanks at most, that end there: "14 7", "-148" or the first four of "99999999" are no
// agency and are refused as unreadable, never read as 0147, 0148 or 9999; letters too. Then the
// account as importAccount() reads it.
ImportedAccount importLine(QByteArrayView line, const BankProfile& profile);

enum class ImportStatus {
    NoDatabase,  // Import.Mdb is not in the program's folder: nothing changed
    Failed,      // a database or file failure: ZAV.mdb as it was, the file where it was
    Busy,        // another program holds Import.Mdb or ZAV.mdb: nothing changed
    Imported     // the valid clients were added (duplicates of existing accounts skipped)
};

struct ImportOutcome {
    ImportStatus status = ImportStatus::Failed;
    qint64 lines = 0;     // lines read
    qint64 refused = 0;   // written to Cliente.log
    qint64 staged = 0;    // rows put into Import.Mdb
    qint64 added = 0;     // rows added to ZAV.mdb
    // Lines whose account was registered already, in ZAV.mdb or by an earlier line of the same
    // file: lines = refused + added + skipped.
    qint64 skipped = 0;
    bool moved = false;   // the file went into Ret_Proc
    QString error;        // Failed: "number - description", as shown
};

// Client import from a client list file, one client a line: name at 1-30 (stored upper-cased),
// identification at the company at 31-55 (as read), account at 56-69, and for a bank whose
// clients carry one (the folder's profile, given to the importer) the agency at 70-73. The
// file is read as Windows-1252 (ISO-8859-1 reads the same letters), with CR LF or LF line ends;
// a line shorter than 69 characters gives what it has.
//
// Refused accounts are listed in Cliente.log in the program's folder ("A conta: " + positions
// 56-69 + " é inválida.", Windows-1252, CR LF), created at the first refusal; an import without
// refusals leaves none. The valid clients are staged in Import.Mdb (opened like ZAV.mdb, emptied
// first) and then copied, in their stored order, into ZAV.mdb's ZAV_Clientes in ONE transaction:
// a row whose account is already there is skipped, and an import that fails half-way adds none.
// The file is moved into Ret_Proc only after that commit (not when a file of its name is there).
// After the closing messages one more tells how the file's lines were spent (importSummary()),
// so that a file of many lines of one account does not end with "1 incluído" alone.
class ClientImporter {
public:
    // db is the register the clients go into, profile the folder's bank (how it numbers
    // accounts, and whether its clients carry an agency).
    ClientImporter(store::Database& db, const BankProfile& profile, Dialogs& dialogs);

    ImportOutcome run(const QString& path);

    // Test hook: the copy into ZAV.mdb fails after this many rows, as a failing disk would
    // (0: never).
    void setFailureAfterRows(qint64 rows) { m_failAfter = rows; }

    static QString importDatabasePath();  // programFolder + "/Import.Mdb"
    static QString logPath();             // programFolder + "/Cliente.log"
    // programFolder + "/Ret_Proc", where the return run also puts what it has done with.
    static QString processedFolder();

private:
    // Why a step stopped the import: the outcome's status and error, and what run() shows.
    struct Failure {
        ImportStatus status = ImportStatus::Failed;
        QString error;
        QString message;
    };
    static Failure failure(const QString& error);
    // A database failure; one that another program's lock caused says the file is busy.
    static Failure failure(const store::DbError& error, const QString& file);

    // The steps of run(), each leaving its counts in the outcome.
    std::optional<Failure> openStaging(store::Database* staging);
    std::optional<Failure> stage(store::Database& staging, QFile& source, ImportOutcome* outcome);
    std::optional<Failure> copyIntoRegister(store::Database& staging, ImportOutcome* outcome);

    store::Database& m_db;
    const BankProfile& m_profile;
    Dialogs& m_dialogs;
    qint64 m_failAfter = 0;
};

// "7 linha(s) lida(s):" CR "4 cliente(s) incluído(s);" CR "2 conta(s) recusada(s);" CR
// "1 linha(s) com conta já cadastrada.": the last message of an import, in the window and in the
// batch run (one line each).
QString importSummary(const ImportOutcome& outcome);

// Button 1 of Processar_Retorno in mode "2" and the batch import: a rap or rel file is moved into
// Ret_Proc as a return run does and nothing is imported; a cad or dbt file is imported into the
// context's register with its bank's rules; any other file is left alone (false).
bool importChosenFile(RunContext& context, Dialogs& dialogs, const QString& path,
                      ImportOutcome* outcome = nullptr);

}  // namespace zav::bankfiles
