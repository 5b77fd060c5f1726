#pragma once

#include <QTextStream>

#include <optional>

#include "services/CommandOptions.h"
#include "services/ConsoleDialogs.h"
#include "services/ExitStatus.h"

namespace zav::bankfiles {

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

// Every run that writes ZAV.mdb opens it through this: takes the data folder's lock (waiting
// store::folderLockWait() at most), opens the database with the installation's key, loads the
// parameters into the shared state and upgrades the schema. When it cannot, it prints why on
// err and gives the exit status (kExitRefused, or kExitInUse). The lock is let go by
// store::closeMainDb().
std::optional<int> openForBatch(QTextStream& err);

}  // namespace zav::bankfiles
