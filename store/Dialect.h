#pragma once

#include <QByteArray>
#include <QString>

namespace zav::store {

// Every difference between the file's engine and the database server in the SQL the program
// writes, in one place. The program's statements are written once, for the file's engine; on a
// server, serverSql() turns each into the server's form:
//
// - parameters: ?1, ?2 (and a bare ?) become $1, $2;
// - INSERT OR IGNORE becomes INSERT ... ON CONFLICT DO NOTHING; BEGIN IMMEDIATE a plain BEGIN
//   (who writes what is kept apart by the server's locks, store/ServerLock.h);
// - ifnull() is coalesce(), char() is chr(), a IS b (b not NULL) is IS NOT DISTINCT FROM, the
//   unary + that keeps the file's engine off an index in an ORDER BY goes, CAST(... AS INTEGER)
//   is a 64-bit integer, "Name" a plain name (the server folds unquoted names alike);
// - in CREATE TABLE and ALTER TABLE: INTEGER is a 64-bit integer, INTEGER PRIMARY KEY
//   AUTOINCREMENT an identity column (a number never given twice, as the file's), TEXT(n), DATE
//   and TIME are text in the byte order ("C" collation: the file's order, whatever the server's
//   locale), and every table gets the rowid column the file's engine gives by itself (the
//   identity column's own value, or a number of its own), so that "ORDER BY rowid" and
//   "WHERE rowid = ?" read alike on both.
//
// Dates and times stay text ("yyyy-MM-dd", "HH:mm:ss") and amounts whole centavos, as in the
// file: every report, export and bank file reads the same bytes from either engine. The functions
// the file's engine has and the server lacks (typeof, date of a text) are made on the server by
// serverFunctions(); the triggers of the counters and the name order are each file's own
// (store/RowCount.cpp, store/LotRowCount.cpp, store/NameOrder.cpp) in the server's form.
QByteArray serverSql(const QString& sql);

// The statements that make the file engine's functions the program's SQL uses, on a server
// database; run when its register is made or upgraded (running them again changes nothing).
QStringList serverFunctions();

// The version of the register's schema on a server (the file keeps it in PRAGMA user_version):
// a table of one row.
inline constexpr const char* kServerVersionTable = "ZAV_Versao";

}  // namespace zav::store
