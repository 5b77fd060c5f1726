#pragma once

#include <QTemporaryDir>

#include <memory>

class QWidget;

namespace zav::test {
class ServerDatabase;
}

#include "services/Dialogs.h"
#include "services/RunContext.h"
#include "store/Database.h"
#include "store/Parameters.h"

namespace zav::test {

// A fresh program folder per test: sets the program's folder to a temporary directory, installs
// a scripted dialog service and resets the shared list state. The test's register (db()) and
// its run context (context(): the folder, the parameters, Corvelta's profile, no company) are
// the test's own; windows under test get the context with ui::setRunContext(&window, &ctx).
class TestEnv {
public:
    TestEnv();
    ~TestEnv();

    QString folder() const { return m_dir.path(); }
    QString path(const QString& relative) const;
    ScriptedDialogs& dialogs() { return m_dialogs; }

    // A database as the first start leaves it, opened as the test's register (db()): the
    // delivered tables, the upgrade (schema version 2), the folders "Remessas", "Retornos",
    // "Ret_Proc" and "Reimpressao", the file "EDI/EDI.EXE", and the ZAV_Parametro row pointing
    // at them (also in context().params, with context().paramsInvalid = 0).
    // Under ZAV_TEST_ENGINE=servidor (the tests' server variants, labelled "servidor" in CTest)
    // the register is a new database on the test server (support/TestServer.h), named in the
    // folder's ZAV.ini as a desk names its server.
    store::Database& withDatabase();
    bool onServer() const { return m_server != nullptr; }
    // The test's register: open after withDatabase(); a test may open another file into it.
    store::Database& db() { return m_db; }
    // The run context over db(), made with the temporary folder.
    RunContext& context() { return m_context; }
    // A widget that carries context(), never shown: the parent of a window under test that
    // finds its context while it is built (a window parented to it is still a window of its own).
    QWidget* windowParent();
    // Only the delivered database (schema version 1), as it comes with an installation; not
    // opened.
    QString withDeliveredDatabase();

    // The parameters of withDatabase().
    Parameters defaultParameters() const;
    // Writes the ZAV_Parametro row and context().params.
    void setParameters(const Parameters& params);

private:
    QTemporaryDir m_dir;
    ScriptedDialogs m_dialogs;
    store::Database m_db;
    RunContext m_context;
    std::unique_ptr<QWidget> m_windowParent;
    std::unique_ptr<ServerDatabase> m_server;
};

}  // namespace zav::test
