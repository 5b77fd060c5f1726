#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

#include "store/Database.h"

// A table to be saved as a spreadsheet: its columns' captions and kinds, and its rows read once,
// in order, as a stream (a million rows are never held). Every list window and every report
// builds one; the CSV and XLSX writers read any of them.
//
//   SqlTable clients(QStringLiteral("Clientes"), db,
//                    "SELECT CL_Nome, CL_Cta_Corrente FROM ZAV_Clientes ORDER BY CL_Nome_Ordem");
//   clients.addColumn("Nome").addColumn("Conta Corrente");
//   writeCsv(clients, device);
namespace zav::store {

enum class CellKind {
    Text,     // as it is: an account, a CPF, a code is never turned into a number
    Integer,  // a whole number (a lot number, a count)
    Amount,   // whole centavos, shown with two decimals
    Date,     // stored "yyyy-MM-dd" (a time may follow): a calendar day
};

struct TableColumn {
    QString caption;
    CellKind kind = CellKind::Text;
};

// The rows, one at a time. The values of the current row are valid until next().
class TableCursor {
public:
    virtual ~TableCursor() = default;
    // Moves to the next row: false at the end or on an error (error() tells).
    virtual bool next() = 0;
    virtual bool isNull(int column) const = 0;
    // The value's UTF-8 text.
    virtual QByteArrayView text(int column) const = 0;
    virtual qint64 integer(int column) const = 0;
    virtual DbError error() const { return {}; }
};

class Table {
public:
    explicit Table(QString title) : m_title(std::move(title)) {}
    virtual ~Table() = default;

    // The sheet's name (and the suggested file name).
    QString title() const { return m_title; }
    const QList<TableColumn>& columns() const { return m_columns; }
    Table& addColumn(const QString& caption, CellKind kind = CellKind::Text) {
        m_columns.append({caption, kind});
        return *this;
    }
    // A cursor before the first row; one at a time.
    virtual std::unique_ptr<TableCursor> open() = 0;

private:
    QString m_title;
    QList<TableColumn> m_columns;
};

// The rows of one SELECT of this program's own text, its values bound: column i of the table is
// column `first + i` of the statement.
class SqlTable : public Table {
public:
    SqlTable(QString title, Database& db, QString sql, QVariantList values = {}, int firstColumn = 0)
        : Table(std::move(title)), m_db(db), m_sql(std::move(sql)), m_values(std::move(values)), m_first(firstColumn) {}
    std::unique_ptr<TableCursor> open() override;

private:
    Database& m_db;
    QString m_sql;
    QVariantList m_values;
    int m_first;
};

// Rows held in memory (small tables: a summary, tests). Text cells are QStrings, amounts and
// integers whole numbers, dates QDates; a null QVariant is an empty cell.
class MemoryTable : public Table {
public:
    explicit MemoryTable(QString title) : Table(std::move(title)) {}
    void addRow(QVariantList row) { m_rows.push_back(std::move(row)); }
    qsizetype rowCount() const { return qsizetype(m_rows.size()); }
    std::unique_ptr<TableCursor> open() override;

private:
    std::vector<QVariantList> m_rows;
};

// The first ten characters of a stored date as a day (an invalid QDate when they are none).
QDate storedDate(QByteArrayView text);

}  // namespace zav::store
