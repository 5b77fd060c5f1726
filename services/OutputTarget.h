#pragma once

#include <QString>

#include "services/Dialogs.h"
#include "store/Database.h"

namespace zav {

// Before a report or export is written to a file the user named (the report viewer's
// "Salvar PDF", the report run's --pdf): the program's own files and folders are refused with
// a message, and an existing file is replaced only when the user says so; the question is the
// one the remittance asks ("Deseja substitui-lo?"), so a run's --substituir answers it. db is the
// run's register: its folder parameters are the program's folders too (store/OutputFile.h).
// True: go on and write.
bool confirmOutputTarget(const QString& file, store::Database& db, Dialogs& dialogs);

}  // namespace zav
