#include "support/TestEnv.h"

#include <QDir>
#include <QFile>

#include "services/State.h"
#include "store/Connection.h"
#include "store/FolderLock.h"
#include "store/Installation.h"
#include "store/ParameterTable.h"
#include "store/Schema.h"
#include "store/Upgrade.h"

namespace zav::test {

TestEnv::TestEnv() {
    store::setProgramFolder(m_dir.path());
    store::setDatabasePassword(QStringLiteral("QTZN83"));
    // A run that finds the data folder taken gives up soon in tests.
    store::setFolderLockWait(300);
    Dialogs::setInstance(&m_dialogs);
    resetState();
}

TestEnv::~TestEnv() {
    store::closeMainDb();
    Dialogs::setInstance(nullptr);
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
    const QString file = withDeliveredDatabase();
    store::setMainDb(store::Database::open(file, store::databasePassword(), &error));
    store::upgradeDatabase(store::mainDb());
    for (const char* folder : {"Remessas", "Retornos", "Ret_Proc", "Reimpressao", "EDI"})
        QDir().mkpath(path(QString::fromLatin1(folder)));
    QFile edi(path(QStringLiteral("EDI/EDI.EXE")));
    if (edi.open(QIODevice::WriteOnly)) edi.close();
    // Init.log: the first run is over.
    QFile init(path(QStringLiteral("Init.log")));
    if (init.open(QIODevice::WriteOnly)) init.close();
    setParameters(defaultParameters());
    state().paramsInvalid = 0;
    return store::mainDb();
}

void TestEnv::setParameters(const Parameters& params) {
    store::saveParameters(store::mainDb(), params);
    state().params = params;
}

}  // namespace zav::test
