#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVector>

#include <functional>

#include "store/Database.h"
#include "store/Table.h"

namespace zav::ui {

// One grid column of a list window. `field` is an expression of this program's own SQL text
// (a column name, "c.CL_Nome", "Sum(RM_Vlr_Debito)"); it is also the name the shared sort column
// (zav::state().sortColumn) holds when the user sorts by this column.
struct ListColumn {
    ListColumn() = default;
    ListColumn(QString f, QString c, int width,
               Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter,
               std::function<QString(const QVariant&)> fmt = {})
        : field(std::move(f)), caption(std::move(c)), widthTwips(width), alignment(align),
          format(std::move(fmt)) {}

    QString field;
    QString caption;
    int widthTwips = 0;  // 0: the column is hidden (its value is still read)
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    // Display text of a stored value; empty function: the value as text (null as empty).
    std::function<QString(const QVariant&)> format;
    // While the list is sorted by this column: the expression it is ordered by (a key column
    // such as CL_Nome_Ordem, store/NameOrder.h), and the FROM it reads (the same tables joined
    // in another order, so that the engine follows this order's index). Empty: the field, and
    // ListQuery::from.
    QString order;
    QString from;
    // What the column's value is in a spreadsheet (a list saved as CSV or XLSX).
    store::CellKind kind = store::CellKind::Text;
};

// What a list shows. Every SQL piece is this program's own text, never the user's; the values
// that the user or the shared state supply travel in `values`, bound in order to the anonymous
// '?' placeholders of `from` and then of `where`.
//
//   ListQuery q;
//   q.columns = {{"CL_Cta_Corrente", "C. Corrente", 2000}, {"CL_Nome", "Nome", 5000}};
//   q.from = "ZAV_Clientes";
//   q.keyField = "CL_Cta_Corrente";
//   q.defaultSort = "CL_Cta_Corrente";
//
// Paging is by keyset on (sort field, tie break): give the table an index on
// (sort field, tie break) for every column a user can sort by, or the first screen of a large
// table costs a sort of the whole table.
struct ListQuery {
    QList<ListColumn> columns;
    QString from;          // "ZAV_Clientes", "ZAV_Remessas r INNER JOIN ZAV_Clientes c ON ..."
    QString where;         // condition without the keyword; empty: every row
    QVariantList values;   // bound to the '?' of from and where, in order
    QString groupBy;       // optional GROUP BY expressions (lot registers, totals)
    QString keyField;      // identifies one row: repositioning, the current row's key
    QString tieBreak;      // unique expression that ends the order; empty: keyField
    QString defaultSort;   // the sort field when the shared sort column names none of ours
    bool numericKey = false;  // keyField holds integers (the repositioning key is text)
    // The number of rows when the database can tell it without counting them (a maintained
    // row counter, store/RowCount.h); empty: SELECT count(*) over the query.
    std::function<qint64()> count;
};

// A read-only table model over a ListQuery that never holds the whole result: it holds a window
// of at most maxRows() consecutive rows of the ordered result, read a page at a time by keyset
// ("the rows after this one", "the rows before this one"), so that opening, sorting and finding
// a row cost about the same for ten thousand rows as for a million. The grid's rows are the rows
// of that window: row 0 is the first row of the window, which is the first row of the result
// only while atStart(). Views page forward through canFetchMore()/fetchMore() (QAbstractItemView
// calls them when scrolled to the bottom) and backward through fetchBefore(); ListWindow wires
// both. Runs on the register it is given (at construction, or by setDatabase() before the
// first read); a model made by a window without one (its parent) reads that window's register,
// context().db (widgets/WindowContext.h), as it is when the list is read. A model with neither
// stops the program at its first read, as a window without a context does.
class ListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ListModel(QObject* parent = nullptr);
    explicit ListModel(store::Database& db, QObject* parent = nullptr);
    void setDatabase(store::Database& db) { m_db = &db; }

    // Sets the query and its order (a field of one of the columns; any other text falls back to
    // defaultSort), reads the total and the first page. False with lastError() set when the
    // query fails (the model is then empty).
    bool setQuery(const ListQuery& query, const QString& sortField);
    // Reads the total again and the held rows from the first held row on (from the start while
    // atStart()), as many as were held: the data changed (a row deleted, added or edited).
    bool reload();

    const ListQuery& query() const { return m_query; }
    QString sortField() const { return m_sortField; }
    // Column index of a field (-1 when the list has no such column).
    int columnOf(const QString& field) const;
    // Number of rows of the whole result (not only those held).
    qint64 total() const { return m_total; }
    store::DbError lastError() const { return m_error; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent = {}) const override;
    void fetchMore(const QModelIndex& parent = {}) override;

    // True while the window holds the first (last) row of the result.
    bool atStart() const { return m_atStart; }
    bool atEnd() const { return m_atEnd; }
    // Reads the page before the window's first row; returns the number of rows put in front
    // (the view keeps its place by scrolling down as many rows).
    int fetchBefore();
    // Moves the window to the first page / the last page of the result.
    bool toStart();
    bool toEnd();

    // The whole result in the grid's order, as a table of the visible columns (width not 0) with
    // their captions and kinds: what "Salvar CSV" / "Salvar XLSX" of a list writes. It reads the
    // rows as it is written, not the held window.
    std::unique_ptr<store::Table> table(const QString& title) const;

    // Raw stored values of a held row (invalid QVariant outside the window).
    QVariant value(int row, int column) const;
    QVariant value(int row, const QString& field) const;
    QVariant key(int row) const;
    // Shows `value` in a held row's column until the rows are read again; the row keeps its
    // place (its order is the one read). For a change stored meanwhile that must not move rows.
    bool setHeldValue(int row, int column, const QVariant& value);

    // Finds the first row, in the current order, whose `field` (a column field or keyField)
    // equals `value`, moves the window there when it is not held, and returns its row; -1 when
    // no row matches (the window stays as it was) or the field is none of the list's.
    int locate(const QString& field, const QVariant& value);
    int locateKey(const QVariant& keyValue) { return locate(m_query.keyField, keyValue); }

    void setPageSize(int rows) { m_pageSize = qMax(8, rows); }
    int pageSize() const { return m_pageSize; }
    // Rows held at most; reading beyond drops rows at the other end.
    void setMaxRows(int rows) { m_maxRows = qMax(2 * m_pageSize, rows); }
    int maxRows() const { return m_maxRows; }

private:
    // The columns, then the key, the sort value and the tie value.
    using Row = QVector<QVariant>;
    store::Database& db() const;
    int keySlot() const { return int(m_query.columns.size()); }
    int sortSlot() const { return keySlot() + 1; }
    int tieSlot() const { return keySlot() + 2; }
    QString innerSql() const;
    QString aliasOf(const QString& field) const;
    bool readPage(const QString& condition, const QVariantList& values, bool descending,
                  int limit, QVector<Row>& rows, bool orderIndex = true);
    bool readAfter(const Row* anchor, bool inclusive, int limit, QVector<Row>& rows);
    bool readBefore(const Row& anchor, int limit, QVector<Row>& rows);
    bool loadAround(const Row* anchor, bool centre);
    void trimFront();
    void trimBack();
    qint64 countRows();

    store::Database* m_db = nullptr;
    ListQuery m_query;
    QString m_sortField;
    QString m_sortExpr;
    QString m_tieExpr;
    QString m_from;
    qint64 m_total = 0;
    QVector<Row> m_rows;
    bool m_atStart = true;
    bool m_atEnd = true;
    int m_pageSize = 200;
    int m_maxRows = 2000;
    bool m_moving = false;  // a page is being put in or dropped
    store::DbError m_error;
};

}  // namespace zav::ui
