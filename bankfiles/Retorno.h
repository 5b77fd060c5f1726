#pragma once

#include <QString>

#include <optional>

#include "services/Dialogs.h"
#include "services/RunContext.h"
#include "store/Database.h"

class QFile;

namespace zav::bankfiles {

class AppliedReturns;
struct BankProfile;
class RecordApplier;
struct ReturnReport;
struct ReturnScan;

// How a return run tells its caller how far it got. The run reports a few times a second and
// once more at the end, never per record, so a window repaints without slowing the run down.
class ReturnProgress {
public:
    virtual ~ReturnProgress() = default;
    // The first pass counted the file's lines: the bar goes from 0 to lines, the counter is 0.
    virtual void started(qint64 lines) = 0;
    // counter lines of the second pass are done.
    virtual void advanced(qint64 counter, qint64 lines) = 0;
};

// The counter label: one blank + "Contador: " + counter + " de " + lines + one blank, both
// numbers with "." between thousands.
QString counterText(qint64 counter, qint64 lines);

enum class ReturnStatus {
    NoFile,     // no file chosen: "Não há arquivo selecionado."
    Moved,      // a rap or rel file, moved into Ret_Proc (or left there)
    Processed,  // a return run that went to its end and was committed
    Refused,    // a header check, or a record the layout cannot read, refused the file: nothing
                // changed, the file is where it was
    Incomplete, // no trailer at the end, or a trailer whose count is not the file's: nothing
                // changed, the file is where it was
    AlreadyApplied,  // the same records were applied before: nothing applied again; moved
                     // into Ret_Proc as a processed file is
    Failed,     // the file could not be read or copied into Retornos, or the database refused a
                // write: nothing changed, the file is where it was
    NotHandled  // another extension, or a cad/dbt file in another mode than 1
};

struct ReturnOutcome {
    ReturnStatus status = ReturnStatus::NotHandled;
    qint64 lines = 0;    // lines counted by the first pass
    bool moved = false;  // the file ended in Ret_Proc
    QString error;       // Failed, or a processed file that could not be moved: as shown
    QString warning;     // Processed, but the trailer's total is not the sum of the F amounts
    // Processed, but this many records changed nothing (their client is nobody, their debit
    // another client's or of a lot never sent, their code not the bank's, a second answer that
    // contradicts the first): named in the closing message; the run did not end well.
    qint64 unapplied = 0;
    QString movedAs;     // the name the file took in Ret_Proc, when one there had its own
};

// Processing of the files the EDI program leaves in PR_Retorno: a debit or authorisation return
// (cad, dbt) is checked, copied into Retornos, applied to ZAV_Remessas and ZAV_Clientes and moved
// into Ret_Proc; the bank's summary and report files (rap, rel) are only moved. The window
// Processar_Retorno and the batch run both use it; it talks to the user through the dialog
// service only. It works on the run's context: its register, its company (whose agreement the
// header must name), its folder parameters (PR_Retorno, PR_Reimpressao) and its data folder
// (Retornos, Ret_Proc), and the folder's bank profile, read once when it is made.
//
// All records of one file are applied in one transaction, which is taken before the file is
// read: a run that fails half-way leaves the database as it was and the file where it was, so
// running it again gives the result of one uninterrupted run (a C record marks the next
// unanswered debit of its account, so applying part of a file twice would mark two). The same
// transaction records the file in ZAV_Ret_Aplicado (AppliedReturns) by its identity: the
// agreement, the file number (NSA) and the records the run applies (ReturnIdentity). A file of
// the same identity is the same return, whatever its name, its line ends, its trailing blanks,
// its header's generation date or the records the run ignores: it is not applied again, only
// moved. A file with another NSA is another return, even with the same records. A return cut
// short (its last record is not the trailer Z, or the trailer's count is not the number of
// records) is refused whole. A return whose trailer total (Z 8-24) is not the sum of its F
// amounts is applied all the same and the closing message says so (TrailerTotals): the debits
// it reports were made, and the run does not read the amounts. A return holding a record the
// layout cannot read (RecordCheck.h) is refused whole; a record that finds nothing it may change
// (RecordApplier.h) is named in the closing message and the others applied (unapplied). Every copy and move goes through store::copyFile/moveFile; one that fails is shown: a
// failed copy into Retornos stops the run before anything is applied.
class ReturnProcessor {
public:
    ReturnProcessor(RunContext& context, Dialogs& dialogs, ReturnProgress* progress = nullptr);

    // Activation in mode 1: PR_Retorno must exist; the user may have it created. False: the
    // return cannot be processed (the window closes).
    bool checkReturnFolder();

    // Button 1: the chosen file (full path; empty when none is chosen), in the window's mode.
    ReturnOutcome process(const QString& path, int mode = 1);

    // Test hook: the second pass fails after this many lines, as a failing disk would (0: never).
    void setFailureAfterLines(qint64 lines) { m_failAfter = lines; }

    // The window's folder joined to the chosen name by one separator (none added after a root).
    static QString joinPath(const QString& folder, const QString& name);

private:
    ReturnOutcome moveReport(const QString& path);
    // A debit or authorisation return, in its steps (check, apply, commit), each of which
    // returns its failure (Refused, Incomplete or Failed, and the message): runReturn() alone
    // rolls back and shows it.
    ReturnOutcome runReturn(const QString& path);
    struct Failure {
        ReturnStatus status = ReturnStatus::Failed;
        QString message;
    };
    using Step = std::optional<Failure>;
    static Failure dbFailure(const store::DbError& error);
    Step checkReturn(QFile& file, AppliedReturns& applied, ReturnScan* scan);
    Step applyRecords(QFile& file, const ReturnScan& scan, ReturnReport* report);
    Step readRecords(QFile& file, const ReturnScan& scan, RecordApplier& applier,
                     ReturnReport* report);
    Step commitReturn(store::Transaction& transaction, AppliedReturns& applied,
                      const ReturnScan& scan, const ReturnReport& report,
                      const QString& fileName);
    void showClosing(const QString& fileName, const ReturnScan& scan, ReturnReport& report,
                     ReturnOutcome* outcome);
    // The refusal message of the header checks; empty when the header is accepted.
    QString headerRefusal(const QByteArray& headerLine);
    // Step 9: into Ret_Proc, under a name of its own when its name is taken there (said); a
    // file chosen in Ret_Proc stays; a failure is shown.
    void moveProcessed(const QString& path, ReturnOutcome* outcome);
    ReturnOutcome fail(ReturnOutcome outcome, const QString& error);

    RunContext& m_context;
    store::Database& m_db;
    const BankProfile& m_profile;
    Dialogs& m_dialogs;
    ReturnProgress* m_progress;
    qint64 m_failAfter = 0;
};

}  // namespace zav::bankfiles
