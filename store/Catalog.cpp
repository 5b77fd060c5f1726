// What a register holds, asked of each engine's own catalog.

#include "store/Database.h"
#include "store/Dialect.h"

namespace zav::store {

// The server's catalog is read in the register's own schema (current_schema()); names are
// compared as the server keeps unquoted names, in small letters.
bool Database::tableExists(const QString& table) {
    // The query selects a constant, so a valid value means that a row matched and an invalid one
    // that none did. The other server lookups here read their answer the same way.
    if (m_server)
        return queryValue(*this, QStringLiteral(
                              "SELECT 1 FROM pg_catalog.pg_tables WHERE schemaname = current_schema() "
                              "AND tablename = lower(?1)"), {table}).isValid();
    // The type filter leaves out views and indexes, which sqlite_master lists as well.
    Statement st = prepare(QStringLiteral(
        "SELECT 1 FROM sqlite_master WHERE type = 'table' AND lower(name) = lower(?1)"));
    st.bind(1, table);
    return st.next();
}

bool Database::columnExists(const QString& table, const QString& column) {
    if (m_server)
        return queryValue(*this, QStringLiteral(
                              "SELECT 1 FROM information_schema.columns WHERE table_schema = "
                              "current_schema() AND table_name = lower(?1) AND column_name = lower(?2)"),
                          {table, column}).isValid();
    // PRAGMA table_info cannot take a bound table name; the name is checked against
    // sqlite_master first, so only an existing table's own name reaches the text.
    Statement find = prepare(QStringLiteral(
        "SELECT name FROM sqlite_master WHERE type = 'table' AND lower(name) = lower(?1)"));
    find.bind(1, table);
    if (!find.next()) return false;
    const QString name = find.text(0);
    Statement info = prepare(QStringLiteral("PRAGMA table_info(\"%1\")").arg(name));
    // table_info gives one row per column with the column's name in field 1. SQLite ignores case
    // in column names, and so does this comparison.
    while (info.next()) {
        if (info.text(1).compare(column, Qt::CaseInsensitive) == 0) return true;
    }
    return false;
}

// Both engines keep index names unique within a schema, so the name is enough and the index's
// table is not asked for.
bool Database::indexExists(const QString& index) {
    if (m_server)
        return queryValue(*this, QStringLiteral(
                              "SELECT 1 FROM pg_catalog.pg_indexes WHERE schemaname = current_schema() "
                              "AND indexname = lower(?1)"), {index}).isValid();
    return queryValue(*this, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'index' AND "
                                            "lower(name) = lower(?1)"), {index}).isValid();
}

// pg_trigger has no schema field, so the schema is reached through the trigger's table. The server
// keeps trigger names unique per table only: a trigger of this name on any table of the schema
// counts.
bool Database::triggerExists(const QString& trigger) {
    if (m_server)
        return queryValue(*this, QStringLiteral(
                              "SELECT 1 FROM pg_catalog.pg_trigger t JOIN pg_catalog.pg_class c ON "
                              "c.oid = t.tgrelid JOIN pg_catalog.pg_namespace n ON n.oid = "
                              "c.relnamespace WHERE n.nspname = current_schema() AND "
                              "t.tgname = lower(?1)"), {trigger}).isValid();
    return queryValue(*this, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'trigger' "
                                            "AND name = ?1 COLLATE NOCASE"), {trigger}).isValid();
}

int Database::userVersion() {
    if (m_server) {
        // A missing version table reads as 0, as does an empty one, whose max() is NULL. This
        // matches SQLite, where user_version is 0 until it is set.
        if (!tableExists(QString::fromLatin1(kServerVersionTable))) return 0;
        return queryValue(*this, QStringLiteral("SELECT max(Versao) FROM ZAV_Versao")).toInt();
    }
    Statement st = prepare(QStringLiteral("PRAGMA user_version"));
    return st.next() ? int(st.integer(0)) : 0;
}

// On the server the version is a row, replaced by a delete and an insert. No transaction is opened
// here, so the two are one step only inside a transaction of the caller's.
bool Database::setUserVersion(int version) {
    if (m_server)
        return exec(QStringLiteral("CREATE TABLE IF NOT EXISTS ZAV_Versao (Versao INTEGER NOT NULL)")) &&
               exec(QStringLiteral("DELETE FROM ZAV_Versao")) &&
               prepare(QStringLiteral("INSERT INTO ZAV_Versao (Versao) VALUES (?1)"))
                   .bind(1, version).exec();
    return exec(QStringLiteral("PRAGMA user_version = %1").arg(version));
}

// Pairs each column's name with its default as text, in table order, in a form meant to be alike
// for both engines. A column without a default gives the text NULL. A missing table gives an empty
// list on either engine.
QList<QPair<QString, QString>> Database::columnDefaults(const QString& table) {
    QList<QPair<QString, QString>> columns;
    if (m_server) {
        // The server writes a default with its type ('857'::text); the file without.
        Statement st = prepare(QStringLiteral(
            "SELECT column_name, column_default FROM information_schema.columns WHERE table_schema = "
            "current_schema() AND table_name = lower(?1) ORDER BY ordinal_position"));
        st.bind(1, table);
        while (st.next()) {
            QString value = st.isNull(1) ? QStringLiteral("NULL") : st.text(1);
            // Only a quoted literal loses its cast: '857'::text is cut at the last :: and leaves
            // '857' with its quotes. An expression such as nextval('s'::regclass) does not start
            // with a quote and stays whole, since cutting it would leave half a call.
            if (const qsizetype cast = value.lastIndexOf(QStringLiteral("::")); cast > 0 && value.startsWith(u'\''))
                value.truncate(cast);
            columns.append({st.text(0), value});
        }
        return columns;
    }
    if (!tableExists(table)) return columns;
    // An existing table's own name only (checked above) reaches the text.
    Statement info = prepare(QStringLiteral("PRAGMA table_info(\"%1\")").arg(table));
    while (info.next()) columns.append({info.text(1), info.isNull(4) ? QStringLiteral("NULL") : info.text(4)});
    return columns;
}

}  // namespace zav::store
