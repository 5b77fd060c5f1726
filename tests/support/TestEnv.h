#pragma once

#include <QTemporaryDir>

#include "services/Dialogs.h"
#include "store/Database.h"
#include "store/Parameters.h"

namespace zav::test {

// A fresh program folder per test: sets the program's folder to a temporary directory, installs
// a scripted dialog service and resets the shared state.
class TestEnv {
public:
    TestEnv();
    ~TestEnv();

    QString folder() const { return m_dir.path(); }
    QString path(const QString& relative) const;
    ScriptedDialogs& dialogs() { return m_dialogs; }

    // A database as the first start leaves it, opened as the main connection: the delivered
    // tables, the upgrade (schema version 2), the folders "Remessas", "Retornos", "Ret_Proc" and
    // "Reimpressao", the file "EDI/EDI.EXE", and the ZAV_Parametro row pointing at them (also
    // in state().params, with state().paramsInvalid = 0).
    store::Database& withDatabase();
    // Only the delivered database (schema version 1), as it comes with an installation; not
    // opened.
    QString withDeliveredDatabase();

    // The parameters of withDatabase().
    Parameters defaultParameters() const;
    // Writes the ZAV_Parametro row and state().params.
    void setParameters(const Parameters& params);

private:
    QTemporaryDir m_dir;
    ScriptedDialogs m_dialogs;
};

}  // namespace zav::test
