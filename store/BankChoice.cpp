/*
 * Keeps one bank code in ZAV_Banco, and answers with kCorveltaBankCode when the table, its row or
 * the text in it is missing.
 */
#include "store/BankChoice.h"

namespace zav::store {

bool ensureBankTable(Database& db) {
    return db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS ZAV_Banco (BA_Codigo TEXT(3) NOT NULL)"));
}

QString storedBankCode(Database& db) {
    if (!db.tableExists(QStringLiteral("ZAV_Banco"))) return QString::fromLatin1(kCorveltaBankCode);
    // The table's definition does not limit it to one row; with several, the lowest rowid decides.
    Statement st = db.prepare(QStringLiteral("SELECT BA_Codigo FROM ZAV_Banco ORDER BY rowid LIMIT 1"));
    if (!st.next()) return QString::fromLatin1(kCorveltaBankCode);
    const QString code = st.text(0).trimmed();
    return code.isEmpty() ? QString::fromLatin1(kCorveltaBankCode) : code;
}

bool storeBankCode(Database& db, const QString& code) {
    Transaction tx(db);
    if (!tx.isActive() || !ensureBankTable(db)) return false;
    Statement clear = db.prepare(QStringLiteral("DELETE FROM ZAV_Banco"));
    Statement insert = db.prepare(QStringLiteral("INSERT INTO ZAV_Banco (BA_Codigo) VALUES (?1)"));
    // The chain stops at the first failure, so commit() is reached only after both the delete and
    // the insert succeeded.
    return clear.exec() && insert.bindAll(code).exec() && tx.commit();
}

}  // namespace zav::store
