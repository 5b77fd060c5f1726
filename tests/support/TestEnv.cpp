/*
 * Builds the surroundings a test needs: a temporary program folder, scripted dialogs, a register
 * and a run context. The constructor points the program's global settings at them, and
 * withDatabase() then makes the register, the folders and the parameters. Those settings belong to
 * the whole process, so two environments must not be in use at once.
 */
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QWidget>

#include <cstdlib>

#include "services/State.h"
#include "bankfiles/BankProfile.h"
#include "store/Store.h"
#include "store/FolderLock.h"
#include "store/Installation.h"
#include "store/ParameterTable.h"
#include "store/Schema.h"
#include "store/Upgrade.h"
#include "store/ServerRegister.h"
#include "support/TestServer.h"
#include "widgets/WindowContext.h"

namespace zav::test {

// m_context is built from m_db and m_dir, so both must stay declared before it in the class.
TestEnv::TestEnv() : m_context(m_db, m_dir.path(), bankfiles::corveltaProfile()) {
    store::setProgramFolder(m_dir.path());
    store::setDatabasePassword(QStringLiteral("QTZN83"));
    // A run that finds the data folder taken gives up soon in tests.
    store::setFolderLockWait(300);
    Dialogs::setInstance(&m_dialogs);
    resetState();
}

// The register is closed before m_server goes, because that drops the database the register is
// connected to.
TestEnv::~TestEnv() {
    store::closeRegister(m_db);
    m_db.close();
    m_server.reset();
    Dialogs::setInstance(nullptr);
}

// The widget is made on the first call and kept, so that tests which open no window need no GUI
// application.
QWidget* TestEnv::windowParent() {
    if (!m_windowParent) {
        m_windowParent = std::make_unique<QWidget>();
        ui::setRunContext(m_windowParent.get(), &m_context);
    }
    return m_windowParent.get();
}

QString TestEnv::path(const QString& relative) const {
    return m_dir.path() + QLatin1Char('/') + relative;
}

QString TestEnv::withDeliveredDatabase() {
    store::DbError error;
    const QString file = path(QString::fromLatin1(store::kDatabaseFile));
    store::createDeliveredDatabase(file, store::databasePassword(), &error);
    return file;
}

Parameters TestEnv::defaultParameters() const {
    Parameters p;
    p.remessa = path(QStringLiteral("Remessas"));
    p.retorno = path(QStringLiteral("Retornos"));
    p.arquivo = path(QStringLiteral("EDI/EDI.EXE"));
    p.reimpressao = path(QStringLiteral("Reimpressao"));
    return p;
}

store::Database& TestEnv::withDatabase() {
    store::DbError error;
    if (qEnvironmentVariable("ZAV_TEST_ENGINE") == u"servidor") {
        // No server started for this run: the whole variant is skipped (CTest's skip status).
        if (testServer().isEmpty()) std::exit(77);
        // The server database is held in m_server because it is dropped when that object goes; it
        // has to outlast the register opened on it.
        m_server = std::make_unique<ServerDatabase>();
        m_db = serverRegister(*m_server);
        store::saveServerConnection(m_server->connection());
    } else {
        const QString file = withDeliveredDatabase();
        m_db = store::Database::open(file, store::databasePassword(), &error);
        store::upgradeDatabase(m_db);
    }
    for (const char* folder : {"Remessas", "Retornos", "Ret_Proc", "Reimpressao", "EDI"})
        QDir().mkpath(path(QString::fromLatin1(folder)));
    // An empty file is enough here, since it only has to exist at the path the parameters name.
    QFile edi(path(QStringLiteral("EDI/EDI.EXE")));
    if (edi.open(QIODevice::WriteOnly)) edi.close();
    // Init.log: the first run is over.
    QFile init(path(QStringLiteral("Init.log")));
    if (init.open(QIODevice::WriteOnly)) init.close();
    // Needs m_db open, as it writes the row through it, and gives the context the same values.
    setParameters(defaultParameters());
    m_context.paramsInvalid = 0;
    return m_db;
}

void TestEnv::setParameters(const Parameters& params) {
    store::saveParameters(m_db, params);
    m_context.params = params;
}

}  // namespace zav::test
