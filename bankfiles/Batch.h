#pragma once

#include <QTextStream>

#include <memory>
#include <optional>

#include "services/CommandOptions.h"
#include "services/ConsoleDialogs.h"
#include "services/ExitStatus.h"
#include "services/RunContext.h"

namespace zav::bankfiles {

// The options of the bank file runs (app/Commands.cpp says what each means to each command).
inline constexpr Option kConvenio{QLatin1String("convenio"), QLatin1String("N")};
inline constexpr Option kLote{QLatin1String("lote"), QLatin1String("N")};
inline constexpr Option kArquivo{QLatin1String("arquivo"), QLatin1String("F")};
// The answers of the run's questions: read by takeAnswers().
inline constexpr Option kSubstituir{QLatin1String("substituir"), QLatin1String("sim|nao")};
inline constexpr Option kCriarPastas{QLatin1String("criar-pastas"), QLatin1String("sim|nao")};

// --lote N as the remittance and the borderô read it: the lot, or nothing when the line gives no
// lot number (lotProblem() says so).
std::optional<qint32> lotNumber(const CommandOptions& options);
QString lotProblem();

// The bank file runs of the command line (app/Commands.h lists them with their options), through
// the same routines the windows call: the remittance of one lot and the processing of returns
// for the company given by its agreement code, and the client import (no company needed).
int runRemessa(const CommandOptions& options, ConsoleDialogs& dialogs, QTextStream& out, QTextStream& err);
int runRetorno(const CommandOptions& options, ConsoleDialogs& dialogs, QTextStream& out, QTextStream& err);
int runImportar(const CommandOptions& options, ConsoleDialogs& dialogs, QTextStream& out, QTextStream& err);

// Sets the answers of the questions the options answer (--substituir, --criar-pastas; the command
// line itself is the user's confirmation). Nothing, or the usage problem ("--substituir aceita
// sim ou nao").
std::optional<QString> takeAnswers(const CommandOptions& options, ConsoleDialogs& dialogs);

// The register of a batch run: every run that writes ZAV.mdb opens it through this. open() takes
// the data folder's lock (waiting store::folderLockWait() at most), opens the database with the
// installation's key, upgrades the schema, reads the folder's bank profile and makes the run's
// context on it (the parameters loaded, no company yet; openCompany() makes the company of an
// agreement the current one). When it cannot, it prints why on err and gives the exit status
// (kExitRefused, or kExitInUse). The connection is closed and the lock let go when it ends.
class BatchRegister {
public:
    BatchRegister();
    ~BatchRegister();
    BatchRegister(const BatchRegister&) = delete;
    BatchRegister& operator=(const BatchRegister&) = delete;

    std::optional<int> open(QTextStream& err);
    // After open(): the company whose EM_Cod_Convenio is agreement becomes the context's; nothing
    // when it is, otherwise the status to end with ("Empresa não cadastrada..." told through
    // dialogs, a failed query printed on err).
    std::optional<int> openCompany(const QString& agreement, Dialogs& dialogs, QTextStream& err);

    // Valid after a successful open().
    RunContext& context() { return *m_context; }
    store::Database& db() { return m_db; }

private:
    store::Database m_db;
    std::unique_ptr<RunContext> m_context;
};

}  // namespace zav::bankfiles
