/*
 * Keeps desks from writing the same thing at once with a PostgreSQL advisory lock, taken inside a
 * transaction the caller must already have open, or the lock would go with the statement that took
 * it. The session is first labelled with this desk's name and the time, then the lock is tried
 * until it is had or the wait runs out. A desk that gives up reads the holder's label from the
 * server's list of sessions and puts it in the refusal.
 */
#include "store/ServerLock.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QSysInfo>
#include <QThread>

#include "store/FolderLock.h"

namespace zav::store {

namespace {

// The program's own class of the server's advisory locks ("ZAV"); the name's hash is the key.
constexpr int kLockClass = 0x5A4156;

// The server lists a lock of two numbers with the first in classid, the second in objid and 2 in
// objsubid. If the holder let go meanwhile there is no row and the name is empty, which
// inUseText() words as another station.
QString holderOf(Database& db, const QString& key) {
    const QVariant name = queryValue(
        db, QStringLiteral("SELECT a.application_name FROM pg_catalog.pg_locks l JOIN "
                           "pg_catalog.pg_stat_activity a ON a.pid = l.pid WHERE l.locktype = "
                           "'advisory' AND l.granted AND l.classid = ?1 AND l.objid = "
                           "hashtext(?2)::oid AND l.objsubid = 2 AND l.database = (SELECT oid "
                           "FROM pg_catalog.pg_database WHERE datname = current_database()) LIMIT 1"),
        {kLockClass, key});
    QString text = name.toString();
    if (text.startsWith(QStringLiteral("zav "))) text = text.mid(4);
    return text;
}

}  // namespace

QString deskName() {
    QString user = qEnvironmentVariable("USER", qEnvironmentVariable("LOGNAME"));
    if (user.isEmpty()) user = QStringLiteral("?");
    return user + u'@' + QSysInfo::machineHostName();
}

QString inUseText(const QString& what, const QString& holder) {
    return QStringLiteral("%1 está em uso por %2.")
        .arg(what, holder.isEmpty() ? QStringLiteral("outra estação") : holder);
}

ServerLockOutcome lockForTransaction(Database& db, const QString& key, const QString& what) {
    return lockForTransaction(db, key, what, folderLockWait());
}

ServerLockOutcome lockForTransaction(Database& db, const QString& key, const QString& what, int waitMs) {
    ServerLockOutcome out;
    if (!db.isServer()) return out;
    // Who holds it, for a desk that finds it taken: this desk, and since when.
    const QString name = QStringLiteral("zav %1 desde %2")
                             .arg(deskName(), QTime::currentTime().toString(QStringLiteral("HH:mm")));
    // Set before the first try, so the label is already there when the lock is won.
    if (!queryValue(db, QStringLiteral("SELECT set_config('application_name', ?1, false)"), {name}).isValid()) {
        out.held = false;
        out.error = db.lastError();
        return out;
    }
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        const QVariant taken = queryValue(
            db, QStringLiteral("SELECT pg_try_advisory_xact_lock(?1, hashtext(?2))"), {kLockClass, key});
        if (!taken.isValid()) {
            out.held = false;
            out.error = db.lastError();
            return out;
        }
        if (taken.toLongLong() == 1) return out;
        // Tested after a try, so a wait of 0 still tries once; with 250 the tries fall near 0,
        // 100, 200 and 300 ms.
        if (waited.elapsed() >= waitMs) break;
        QThread::msleep(100);
    }
    out.held = false;
    out.holder = holderOf(db, key);
    out.error = DbError{5, inUseText(what, out.holder), QStringLiteral("55P03")};
    return out;
}

}  // namespace zav::store
