/*
 * Loads two tab-separated return code tables from the program's resources and answers lookups from
 * them. The bank's code picks the table; describeReturnCode searches it in memory, while
 * keepReturnCodes compares it with the copy in the database and rewrites that copy only when the
 * two differ. The debited and presentsAgain flags live in memory alone, since the database copy
 * keeps just code and description.
 */
#include "store/ReturnCodes.h"

#include <QFile>

#include "store/FolderBank.h"

namespace zav::store {

namespace {

// The table's lines: code TAB description, after a first line naming the columns.
QList<ReturnCode> readTable(const QString& resource, std::initializer_list<const char*> debited,
                            std::initializer_list<const char*> presentsAgain) {
    QList<ReturnCode> table;
    QFile file(resource);
    // qFatal ends the process, so no caller has to handle a table whose resource did not open.
    if (!file.open(QIODevice::ReadOnly)) qFatal("return code table missing: %s", qPrintable(resource));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList fields = lines.at(i).trimmed().split(QLatin1Char('\t'));
        // The newline that ends the file leaves an empty last line, which splits into one field
        // and is passed over here.
        if (fields.size() != 2) continue;
        ReturnCode row{fields.at(0), fields.at(1)};
        for (const char* c : debited) row.debited = row.debited || row.code == QLatin1String(c);
        for (const char* c : presentsAgain) row.presentsAgain = row.presentsAgain || row.code == QLatin1String(c);
        table.append(row);
    }
    return table;
}

}  // namespace

// Both lists are built on the first call, whichever is asked for, and stay for the life of the
// process; the pointers describeReturnCode returns into them rely on that.
const QList<ReturnCode>& returnCodeTable(CodeTable table) {
    // Presented again: a refusal the same debit may overcome on another day (no funds that day,
    // a date the bank could not take); not an account, agreement or authorisation refused.
    static const QList<ReturnCode> interbank =
        readTable(QStringLiteral(":/store/codigos_retorno.tsv"), {"00", "31"}, {"01", "13", "18"});
    static const QList<ReturnCode> caixa =
        readTable(QStringLiteral(":/store/codigos_retorno_104.tsv"), {"00"}, {"05", "19", "34", "95"});
    return table == CodeTable::Caixa ? caixa : interbank;
}

CodeTable codeTableOf(QStringView bankCode) {
    return bankCode.trimmed() == QLatin1String("104") ? CodeTable::Caixa : CodeTable::Interbank;
}

const ReturnCode* describeReturnCode(const FolderBank& bank, QStringView code) {
    const QStringView trimmed = code.trimmed();
    for (const ReturnCode& row : returnCodeTable(codeTableOf(bank.code))) {
        if (row.code == trimmed) return &row;
    }
    return nullptr;
}

bool keepReturnCodes(Database& db, const FolderBank& bank) {
    const QList<ReturnCode>& table = returnCodeTable(codeTableOf(bank.code));
    QList<ReturnCode> stored;
    {
        Statement rows = db.prepare(QStringLiteral("SELECT CR_Codigo, CR_Descricao FROM ZAV_Cod_Retorno ORDER BY CR_Codigo"));
        while (rows.next()) stored.append({rows.text(0), rows.text(1)});
        if (!rows.ok()) return false;
    }
    // Rows are compared by position, so the resource must list its codes in the order the query
    // sorts them; otherwise equal tables would look different and be rewritten on each call.
    bool same = stored.size() == table.size();
    for (qsizetype i = 0; same && i < table.size(); ++i)
        same = stored[i].code == table[i].code && stored[i].description == table[i].description;
    if (same) return true;
    Transaction tx(db);
    if (!tx.isActive() || !db.exec(QStringLiteral("DELETE FROM ZAV_Cod_Retorno"))) return false;
    Statement insert = db.prepare(QStringLiteral("INSERT INTO ZAV_Cod_Retorno (CR_Codigo, CR_Descricao) VALUES (?1, ?2)"));
    for (const ReturnCode& row : table) {
        // The one prepared insert serves every row, so it is reset before it takes the next
        // values.
        insert.reset();
        if (!insert.bindAll(row.code, row.description).exec()) return false;
    }
    return tx.commit();
}

}  // namespace zav::store
