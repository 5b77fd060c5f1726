/*
 * Copies a file register's rows into an empty server database, table by table, within one server
 * transaction. moveToServer() drives the run: it checks the server, creates the tables there, then
 * for each table finds the shared columns, copies the rows and compares both sides. One Columns
 * value serves the copy and both sets of figures, so they speak of the same columns. The identity
 * numbering follows once the tables are filled, and the commit comes last. An early return leaves
 * before the commit, with the status at Failed unless a more exact one was set.
 */
#include "store/RegisterMove.h"

#include "store/ServerRegister.h"
#include "store/ServerSchema.h"

namespace zav::store {

namespace {

// Kept by each engine itself: the check mark is the file's, the counters come from the triggers.
bool moved(const QString& table) {
    static const QStringList kept = {QStringLiteral("zav_verificacao"), QStringLiteral("zav_contagem"),
                                     QStringLiteral("zav_contagem_lote"), QStringLiteral("zav_versao")};
    // The list is in lower case, so the name is lowered before the lookup. Names starting with
    // sqlite_ belong to SQLite's own bookkeeping.
    return !table.startsWith(QStringLiteral("sqlite_")) && !kept.contains(table.toLower());
}

QStringList fileTables(Database& file) {
    QStringList tables;
    Statement st = file.prepare(QStringLiteral(
        "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"));
    while (st.next())
        if (moved(st.text(0))) tables << st.text(0);
    return tables;
}

// The columns both engines' tables have, and which of them hold whole numbers (compared by sum).
struct Columns {
    QStringList names;
    QStringList whole;
};

Columns commonColumns(Database& file, Database& server, const QString& table) {
    Columns columns;
    // A table's own name from the file's catalog (checked by fileTables) reaches the text.
    Statement info = file.prepare(QStringLiteral("PRAGMA table_info(\"%1\")").arg(table));
    while (info.next()) {
        const QString name = info.text(1);
        // A column the server lacks takes part in neither the copy nor the figures.
        if (!server.columnExists(table, name)) continue;
        columns.names << name;
        // Goes by the declared type: INTEGER and bigint both match, while a TEXT column is copied
        // but not summed.
        if (info.text(2).contains(QStringLiteral("INT"), Qt::CaseInsensitive)) columns.whole << name;
    }
    return columns;
}

// Row count and sums, as one line to compare: "n|sum|sum...".
QString figures(Database& db, const QString& table, const Columns& columns) {
    QString sql = QStringLiteral("SELECT count(*)");
    for (const QString& c : columns.whole) sql += QStringLiteral(", sum(%1)").arg(c);
    Statement st = db.prepare(sql + QStringLiteral(" FROM ") + table);
    if (!st.next()) return QStringLiteral("?");
    QStringList out;
    // sum() gives NULL for no rows or only NULLs; the "-" keeps that apart from a sum of 0. Three
    // rows with sums 6 and NULL give "3|6|-".
    for (int i = 0; i < st.columnCount(); ++i) out << (st.isNull(i) ? QStringLiteral("-") : QString::number(st.integer(i)));
    return out.join(u'|');
}

bool copyTable(Database& file, Database& server, const QString& table, const Columns& columns,
               DbError* error) {
    const QString list = columns.names.join(QStringLiteral(", "));
    QStringList marks;
    // Numbered from 1 to match bind(i + 1) below: three columns give "?1, ?2, ?3".
    for (int i = 1; i <= columns.names.size(); ++i) marks << QStringLiteral("?%1").arg(i);
    // The delivered rows the register was made with give way to the file's own.
    if (!server.exec(QStringLiteral("DELETE FROM ") + table)) {
        *error = server.lastError();
        return false;
    }
    Statement read = file.prepare(QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid").arg(list, table));
    Statement write = server.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                         .arg(table, list, marks.join(QStringLiteral(", "))));
    while (read.next()) {
        write.reset();
        for (int i = 0; i < columns.names.size(); ++i) write.bind(i + 1, read.value(i));
        if (!write.exec()) {
            *error = write.error();
            return false;
        }
    }
    *error = read.error();
    // The loop also ends when reading fails, so the statement's own state decides whether the copy
    // ran to the last row.
    return read.ok();
}

// An identity column given its numbers by the copy goes on after the highest, as the file's.
bool continueNumbers(Database& server) {
    for (const auto& [table, column] : {qMakePair(QStringLiteral("zav_empresa"), QStringLiteral("em_codigo")),
                                        qMakePair(QStringLiteral("zav_remessas"), QStringLiteral("rm_id"))}) {
        // The name goes in as text where SQL wants a table, and as a bound value where the
        // function wants a string. With false as last argument, setval() makes the given number
        // the next one handed out: a highest of 36 leads to 37, an empty table to 1.
        if (!server.prepare(QStringLiteral(
                 "SELECT setval(pg_get_serial_sequence(?1, ?2), coalesce((SELECT max(%2) FROM %1), 0) + 1, false)")
                 .arg(table, column)).bindAll(table, column).next())
            return false;
    }
    return true;
}

}  // namespace

MoveOutcome moveToServer(Database& file, const QString& connection) {
    MoveOutcome out;
    DbError error;
    Database server = Database::connect(connection, &error);
    const QString place = ServerAddress::parse(connection).place();
    if (!server.isOpen()) {
        out.status = MoveOutcome::Status::ServerRefused;
        out.error = error;
        out.message = serverFaultText(faultOf(error), place, error);
        return out;
    }
    // Has to come before any copying, because copyTable() deletes the rows of each server table it
    // fills.
    if (serverRegisterState(server).kind != ServerRegisterState::Kind::Empty) {
        out.status = MoveOutcome::Status::NotEmpty;
        out.message = QStringLiteral("O banco de dados %1 não está vazio: o registro só é levado a um "
                                     "banco vazio, e este fica como está.").arg(place);
        return out;
    }
    // The tables are created inside the transaction too, so a copy that fails later does not leave
    // them behind empty.
    Transaction tx(server);
    if (!tx.isActive() || !createServerRegister(server, &out.error)) {
        // A transaction that did not start leaves out.error unset; the server's last error then
        // supplies the text.
        out.message = serverFaultText(ServerFault::Other, place, out.error.isError() ? out.error : server.lastError());
        return out;
    }
    for (const QString& table : fileTables(file)) {
        if (!server.tableExists(table)) continue;
        const Columns columns = commonColumns(file, server, table);
        if (!copyTable(file, server, table, columns, &out.error)) {
            out.message = QStringLiteral("%1: %2").arg(table, out.error.text());
            return out;
        }
        // Read over the connection that holds the open transaction, so the uncommitted rows are
        // counted. "36|666" against "36|660" stops the move although the row counts agree.
        const QString before = figures(file, table, columns), after = figures(server, table, columns);
        if (before != after) {
            out.status = MoveOutcome::Status::Mismatch;
            out.message = QStringLiteral("%1: o arquivo tem %2 e o servidor %3; nada foi levado.")
                              .arg(table, before, after);
            return out;
        }
        // The first field is the row count. Entries are added before the commit, so they stand for
        // a finished move only when the status is Moved.
        out.tables << QStringLiteral("%1: %2 linha(s)").arg(table, before.section(u'|', 0, 0));
    }
    // The numbering is worked out from each column's highest value, so it has to wait for the
    // copied rows. If it fails, the commit is not tried.
    if (!continueNumbers(server) || !tx.commit()) {
        out.message = serverFaultText(ServerFault::Other, place, server.lastError());
        return out;
    }
    out.status = MoveOutcome::Status::Moved;
    return out;
}

}  // namespace zav::store
