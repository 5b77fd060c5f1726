#include "support/TestEnv.h"

#include "app/State.h"
#include "store/Connection.h"
#include "store/Installation.h"
#include "store/Schema.h"

namespace zav::test {

TestEnv::TestEnv() {
    store::setProgramFolder(m_dir.path());
    store::setDatabasePassword(QStringLiteral("QTZN83"));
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

store::Database& TestEnv::withDatabase() {
    store::DbError error;
    const QString file = path(QString::fromLatin1(store::kDatabaseFile));
    store::createDeliveredDatabase(file, store::databasePassword(), &error);
    store::setMainDb(store::Database::open(file, store::databasePassword(), &error));
    return store::mainDb();
}

}  // namespace zav::test
