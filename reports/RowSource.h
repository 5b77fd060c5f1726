#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <memory>
#include <vector>

#include "store/Database.h"

// The rows of a report, in report order, read as a stream: a report of a million rows never holds
// them. The paginator reads them once from the start; drawing a page reads that page's rows again
// from the position (RowKey) the paginator kept for its first row.
namespace zav::reports {

using RowKey = QVariantList;

class RowCursor {
public:
    virtual ~RowCursor() = default;
    // Moves to the next row: false at the end or on an error.
    virtual bool next() = 0;
    // The value of the i-th column asked for in RowSource::open().
    virtual QVariant value(int column) const = 0;
    // The same value as a whole number (0 for null), without making a QVariant where the source can.
    virtual qint64 integer(int column) const { return value(column).toLongLong(); }
    // Where the current row is, for opening a cursor at it again.
    virtual RowKey key() const = 0;
    virtual store::DbError error() const { return {}; }
};

class RowSource {
public:
    virtual ~RowSource() = default;
    // A cursor over the columns named (case-insensitive), from the first row or from the row at
    // `from`, for at most `limit` rows (all when negative). A column the source does not have
    // reads as null.
    virtual std::unique_ptr<RowCursor> open(const QStringList& columns, const RowKey* from = nullptr,
                                            int limit = -1) = 0;
};

// Rows held in memory: small reports and tests.
class MemoryRowSource : public RowSource {
public:
    MemoryRowSource(QStringList columns, std::vector<QVariantList> rows)
        : m_columns(std::move(columns)), m_rows(std::move(rows)) {}
    std::unique_ptr<RowCursor> open(const QStringList& columns, const RowKey* from = nullptr,
                                    int limit = -1) override;
    // How many times open() was called (a test sees a page drawn without re-reading everything).
    int opened() const { return m_opened; }

private:
    QStringList m_columns;
    std::vector<QVariantList> m_rows;
    int m_opened = 0;
};

// One SELECT of this program's own text, its values bound. The order keys are the ORDER BY: their
// last one must be unique and never null, so a row's key values say where it is; a page is read
// again from its first row with a seek on those keys (an index on them makes it a short read).
//
//   SqlRowSource clients(db);
//   clients.column("CL_Nome", "CL_Nome").column("CL_Cta_Corrente", "CL_Cta_Corrente");
//   clients.from("ZAV_Clientes").orderBy({"CL_Nome", "CL_Cta_Corrente"});
class SqlRowSource : public RowSource {
public:
    explicit SqlRowSource(store::Database& db) : m_db(db) {}

    // A column of the rows: its name in the layout and the SQL expression that gives it.
    SqlRowSource& column(const QString& name, const QString& expression);
    // FROM with its joins, and WHERE (may be empty), with the values of its ?1, ?2, ...
    SqlRowSource& from(const QString& fromClause, const QString& whereClause = {}, QVariantList values = {});
    SqlRowSource& orderBy(const QStringList& keys);

    std::unique_ptr<RowCursor> open(const QStringList& columns, const RowKey* from = nullptr,
                                    int limit = -1) override;

    // The SQL text open() prepares, and the values it binds first (?1, ?2, ...).
    QString sql(const QStringList& columns, const RowKey* from, int limit = -1) const;
    const QVariantList& values() const { return m_values; }

private:
    struct Column {
        QString name;
        QString expression;
    };
    QString expressionOf(const QString& name) const;

    store::Database& m_db;
    std::vector<Column> m_columns;
    QString m_from;
    QString m_where;
    QVariantList m_values;
    QStringList m_order;
};

}  // namespace zav::reports
