#pragma once

#include <QHash>
#include <QStringList>
#include <QTextStream>

#include <optional>

#include "services/Dialogs.h"

namespace zav::bankfiles {

// Batch runs: the remittance of one lot and the processing of returns for the company given by
// its agreement code, with no window, through the same routines the windows call:
//
//   zav [--data DIR] remessa --convenio N --lote N [--substituir sim|nao] [--criar-pastas sim|nao]
//   zav [--data DIR] retorno --convenio N [--arquivo F] [--criar-pastas sim|nao]
//
// Exit codes (batchUsage() lists them for --help): 0 done; 1 refused or failed (a check refused,
// a question had no answer, a write, copy or move failed); 2 wrong use of the command line;
// 3 nothing to process (no return file in the return folder); 4 the data folder or its database
// is in use (another run kept the folder's lock for the whole wait, or the database stayed busy):
// try again.
inline constexpr int kExitInUse = 4;

// Every batch run that writes ZAV.mdb opens it through this: takes the data folder's lock
// (waiting store::folderLockWait() at most), opens the database with the installation's key,
// loads the parameters into the shared state and upgrades the schema. When it cannot, it prints
// why on err and gives the exit status (1, or kExitInUse). The lock is let go by
// store::closeMainDb().
std::optional<int> openForBatch(QTextStream& err);

// True when the command line names a batch subcommand (no window system is needed then).
bool isBatchRun(int argc, char* argv[]);

// Runs the batch subcommand the arguments name (arguments[0] is the program). Nothing when they
// name none: the caller goes on with the windows.
std::optional<int> runBatch(const QStringList& arguments);
std::optional<int> runBatch(const QStringList& arguments, QTextStream& out, QTextStream& err);

// The "Batch runs" part of the program's --help.
QString batchUsage();

// The dialog service of a batch run: messages are printed, questions are answered from the
// command line's options. Results go to the standard output; refusals, errors, and every
// question with its answer, to the error stream. A question with no answer given is answered
// No and counts as a refusal.
class ConsoleDialogs : public Dialogs {
public:
    enum class Question { CreateFolder, Replace, Confirm, Other };

    ConsoleDialogs(QTextStream& out, QTextStream& err) : m_out(out), m_err(err) {}

    void setAnswer(Question question, bool yes) { m_answers.insert(int(question), yes); }
    // A question was asked that no option answered.
    bool unanswered() const { return m_unanswered; }

    static Question classify(const Message& message);
    // A message that tells what was done (printed on the standard output).
    static bool isResult(const Message& message);

    Answer show(const Message& message) override;
    std::optional<QString> input(const InputRequest& request) override;

private:
    QTextStream& m_out;
    QTextStream& m_err;
    QHash<int, bool> m_answers;
    bool m_unanswered = false;
};

}  // namespace zav::bankfiles
