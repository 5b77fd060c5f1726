#pragma once

#include <QTemporaryDir>

#include "app/Dialogs.h"
#include "store/Database.h"

namespace zav::test {

// A fresh program folder per test: sets the program's folder to a temporary directory, installs
// a scripted dialog service and resets the shared state. withDatabase() adds a delivered
// ZAV.mdb opened as the main connection.
class TestEnv {
public:
    TestEnv();
    ~TestEnv();

    QString folder() const { return m_dir.path(); }
    QString path(const QString& relative) const;
    ScriptedDialogs& dialogs() { return m_dialogs; }

    // Creates the delivered database (and, with upgraded, the program's own tables and columns
    // as the upgrade leaves them) and opens it as the main connection.
    store::Database& withDatabase();

private:
    QTemporaryDir m_dir;
    ScriptedDialogs m_dialogs;
};

}  // namespace zav::test
