/*
 * Shows a SQL result through a limited window of held rows, paged by value and not by offset: each
 * further page is read relative to the sort and tie values of the first or last held row. setQuery
 * must come first; it settles the order, counts the rows and loads the first page. fetchMore and
 * fetchBefore then grow the window at one end and trim it at the other, while toStart, toEnd and
 * locate can replace it. Rows are read through readPage, m_atStart and m_atEnd tell whether an end
 * of the result is reached, and m_error keeps a failed read's error.
 */
#include "widgets/ListModel.h"

#include <QScopedValueRollback>
#include <QWidget>

#include <algorithm>

#include "widgets/WindowContext.h"
#include "store/ShownText.h"


namespace zav::ui {

using store::Statement;

// A model built this way needs a QWidget as its parent by the first read, since db() finds the
// database through it and ends the program otherwise.
ListModel::ListModel(QObject* parent) : QAbstractTableModel(parent) {}

// The address of the database is kept, so the database must outlive the model.
ListModel::ListModel(store::Database& db, QObject* parent) : QAbstractTableModel(parent), m_db(&db) {}

store::Database& ListModel::db() const {
    if (m_db) return *m_db;
    // Looked up at each read: a window built before it was given its context reads the one it has.
    const auto* window = qobject_cast<const QWidget*>(parent());
    if (!window) qFatal("ListModel: a list with neither a register nor a window");
    return runContext(window).db;
}

bool ListModel::setQuery(const ListQuery& query, const QString& sortField) {
    m_query = query;
    // The tie must differ from row to row: paging goes on with "zt > ?" among equal sort values
    // and would skip rows that share the anchor's tie, and locate() recognises a row by its tie
    // alone.
    if (m_query.tieBreak.isEmpty()) m_query.tieBreak = m_query.keyField;
    // An unknown sort field falls back to the query's default, and with no default to the first
    // column.
    m_sortField = columnOf(sortField) >= 0 ? sortField : m_query.defaultSort;
    if (m_sortField.isEmpty() && !m_query.columns.isEmpty())
        m_sortField = m_query.columns.first().field;
    const int sorted = columnOf(m_sortField);
    const ListColumn* column = sorted >= 0 ? &m_query.columns.at(sorted) : nullptr;
    // A column may sort by an expression other than its field, and may bring its own FROM for it.
    // A default sort that is no column is used as the expression as it stands.
    m_sortExpr = column && !column->order.isEmpty() ? column->order : m_sortField;
    m_from = column && !column->from.isEmpty() ? column->from : m_query.from;
    m_tieExpr = m_query.tieBreak;
    m_error = {};
    m_total = countRows();
    // A count of zero is a valid answer, so the error decides and not the total.
    if (m_error.isError()) {
        beginResetModel();
        m_rows.clear();
        // With both ends marked as reached, no view goes on asking for pages of a query that
        // failed.
        m_atStart = m_atEnd = true;
        endResetModel();
        return false;
    }
    return loadAround(nullptr, false);
}

// Reads the held stretch again at its present length, or one page if that is longer. The rows are
// replaced once the read has succeeded, so a failure leaves the old ones on show.
bool ListModel::reload() {
    m_error = {};
    m_total = countRows();
    if (m_error.isError()) return false;
    // At the start the read has no anchor, so that rows added before the first held one appear
    // too.
    if (m_atStart || m_rows.isEmpty()) {
        const int wanted = qMax(int(m_rows.size()), m_pageSize);
        QVector<Row> rows;
        if (!readAfter(nullptr, false, wanted, rows)) return false;
        beginResetModel();
        m_rows = std::move(rows);
        m_atStart = true;
        m_atEnd = m_rows.size() < wanted;
        endResetModel();
        return true;
    }
    const int wanted = qMax(int(m_rows.size()), m_pageSize);
    const Row first = m_rows.first();
    QVector<Row> rows;
    // Inclusive: the first held row stays first if it still exists, else the next one in the order
    // takes its place.
    if (!readAfter(&first, true, wanted, rows)) return false;
    beginResetModel();
    m_rows = std::move(rows);
    m_atEnd = m_rows.size() < wanted;
    endResetModel();
    if (m_rows.isEmpty()) return toEnd();  // every held row went away
    return true;
}

int ListModel::columnOf(const QString& field) const {
    if (field.isEmpty()) return -1;
    for (int i = 0; i < m_query.columns.size(); ++i) {
        if (m_query.columns.at(i).field.compare(field, Qt::CaseInsensitive) == 0) return i;
    }
    return -1;
}

int ListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_query.columns.size());
}

QVariant ListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size()) return {};
    const ListColumn& column = m_query.columns.at(index.column());
    if (role == Qt::DisplayRole) {
        const QVariant& v = m_rows.at(index.row()).at(index.column());
        // The formatter gets the raw value, nulls included, and has to cope with them.
        if (column.format) return column.format(v);
        return v.isNull() ? QString() : store::shownText(v.toString());
    }
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(column.alignment);
    return {};
}

QVariant ListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= m_query.columns.size()) return {};
    const ListColumn& column = m_query.columns.at(section);
    if (role == Qt::DisplayRole) return column.caption;
    // A heading stands where its cells stand (centred over centred cells).
    if (role == Qt::TextAlignmentRole)
        return int((column.alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter);
    return {};
}

bool ListModel::canFetchMore(const QModelIndex& parent) const {
    // An empty list has no last row to read on from, so it reports nothing more.
    return !parent.isValid() && !m_atEnd && !m_rows.isEmpty() && !m_moving;
}

void ListModel::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent)) return;
    // A view answering the rows put in or dropped here (its current row dropped, its scroll bar
    // moved to the bottom) asks for more at once: it waits until this page is done.
    const QScopedValueRollback<bool> moving(m_moving, true);
    const Row last = m_rows.last();
    QVector<Row> rows;
    // A failed read leaves m_atEnd as it was, so the page can be asked for again.
    if (!readAfter(&last, false, m_pageSize, rows)) return;
    // A full page proves nothing about the end: with 100 rows and pages of 50, the third read
    // comes back empty and sets the flag.
    if (rows.size() < m_pageSize) m_atEnd = true;
    if (rows.isEmpty()) return;
    const int first = int(m_rows.size());
    beginInsertRows({}, first, first + int(rows.size()) - 1);
    m_rows += rows;
    endInsertRows();
    // Trimmed after the insertion is finished, so views see two complete changes; the rows dropped
    // are numbered from 0, which the grid's pager uses to correct its scroll bar.
    trimFront();
}

// Returns how many rows were put in front, 0 also when the read failed. trimBack cuts at the far
// end, so this is how far the old first row moved down, and the pager scrolls by it.
int ListModel::fetchBefore() {
    if (m_atStart || m_rows.isEmpty() || m_moving) return 0;
    const QScopedValueRollback<bool> moving(m_moving, true);
    const Row first = m_rows.first();
    QVector<Row> rows;
    if (!readBefore(first, m_pageSize, rows)) return 0;
    if (rows.size() < m_pageSize) m_atStart = true;
    if (rows.isEmpty()) return 0;
    beginInsertRows({}, 0, int(rows.size()) - 1);
    m_rows = rows + m_rows;
    endInsertRows();
    trimBack();
    return int(rows.size());
}

bool ListModel::toStart() { return loadAround(nullptr, false); }

bool ListModel::toEnd() {
    QVector<Row> rows;
    // The last page is the first one in descending order; it is then turned round to stand in list
    // order.
    if (!readPage(QString(), {}, true, m_pageSize, rows)) return false;
    std::reverse(rows.begin(), rows.end());
    beginResetModel();
    m_rows = std::move(rows);
    m_atEnd = true;
    m_atStart = m_rows.size() < m_pageSize;
    endResetModel();
    return true;
}

QVariant ListModel::value(int row, int column) const {
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_query.columns.size())
        return {};
    return m_rows.at(row).at(column);
}

// Changes the held copy and tells the views; nothing is written to the database, and the next
// reload replaces it. The row's separate sort and tie values stay as read, so paging from this row
// is unaffected.
bool ListModel::setHeldValue(int row, int column, const QVariant& value) {
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_query.columns.size())
        return false;
    m_rows[row][column] = value;
    emit dataChanged(index(row, column), index(row, column));
    return true;
}

QVariant ListModel::value(int row, const QString& field) const {
    if (row < 0 || row >= m_rows.size()) return {};
    const int column = columnOf(field);
    if (column >= 0) return m_rows.at(row).at(column);
    // The key can be asked for by name even when it is not among the columns, since each row
    // carries it in a slot of its own.
    if (field.compare(m_query.keyField, Qt::CaseInsensitive) == 0)
        return m_rows.at(row).at(keySlot());
    return {};
}

QVariant ListModel::key(int row) const {
    if (row < 0 || row >= m_rows.size()) return {};
    return m_rows.at(row).at(keySlot());
}

// Gives the row number of the first row in list order whose field equals the value, loading the
// rows around it if it is not held. The result is -1 when the field is neither a column nor the
// key, when no row matches and when a read fails.
int ListModel::locate(const QString& field, const QVariant& value) {
    const QString alias = aliasOf(field);
    if (alias.isEmpty()) return -1;
    QVector<Row> found;
    // The rows equal to the value, sorted: read through the field's own index when it has one
    // rather than by walking the order's index until one of them comes up.
    if (!readPage(alias + QStringLiteral(" = ?"), {value}, false, 1, found, false) || found.isEmpty())
        return -1;
    const QVariant tie = found.first().at(tieSlot());
    // Searching the held rows first avoids a reset, which would cost the views their current row
    // and scroll position.
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).at(tieSlot()) == tie) return i;
    }
    const Row anchor = found.first();
    if (!loadAround(&anchor, true)) return -1;
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).at(tieSlot()) == tie) return i;
    }
    return -1;
}

// The order of the selected items is the slot order of a Row: columns, key, sort, tie. Columns
// Codigo and Nome with key Codigo, sorted by Nome, give Codigo AS c0, Nome AS c1, Codigo AS zk,
// Nome AS zs, Codigo AS zt. Callers wrap this as a subquery so that they can filter and sort by
// alias, also over grouped rows.
QString ListModel::innerSql() const {
    QString sql = QStringLiteral("SELECT ");
    for (int i = 0; i < m_query.columns.size(); ++i)
        sql += m_query.columns.at(i).field + QStringLiteral(" AS c%1, ").arg(i);
    sql += m_query.keyField + QStringLiteral(" AS zk, ") + m_sortExpr + QStringLiteral(" AS zs, ") +
           m_tieExpr + QStringLiteral(" AS zt FROM ") + m_from;
    if (!m_query.where.isEmpty()) sql += QStringLiteral(" WHERE (") + m_query.where + u')';
    if (!m_query.groupBy.isEmpty()) sql += QStringLiteral(" GROUP BY ") + m_query.groupBy;
    return sql;
}

// Covers the whole result in the list's order, not just the held rows. Columns of zero width are
// left out.
std::unique_ptr<store::Table> ListModel::table(const QString& title) const {
    QStringList columns;
    for (int i = 0; i < m_query.columns.size(); ++i)
        if (m_query.columns.at(i).widthTwips > 0) columns << QStringLiteral("c%1").arg(i);
    // NULL keeps the statement valid when no column has a width.
    const QString sql = QStringLiteral("SELECT ") + (columns.isEmpty() ? QStringLiteral("NULL") : columns.join(u','))
                        + QStringLiteral(" FROM (") + innerSql() + QStringLiteral(") AS zl ORDER BY zs, zt");
    auto table = std::make_unique<store::SqlTable>(title, db(), sql, m_query.values);
    // Same test and same order as the selected columns above; the two loops must stay in step or
    // captions land over other data.
    for (const ListColumn& c : m_query.columns)
        if (c.widthTwips > 0) table->addColumn(c.caption, c.kind);
    return table;
}

QString ListModel::aliasOf(const QString& field) const {
    const int column = columnOf(field);
    if (column >= 0) return QStringLiteral("c%1").arg(column);
    if (!field.isEmpty() && field.compare(m_query.keyField, Qt::CaseInsensitive) == 0)
        return QStringLiteral("zk");
    return {};
}

// Appends to `rows` without clearing it, which lets callers build one page from several reads.
// After a false return it may hold part of a page and must not be used.
bool ListModel::readPage(const QString& condition, const QVariantList& values, bool descending,
                         int limit, QVector<Row>& rows, bool orderIndex) {
    QString sql = QStringLiteral("SELECT * FROM (") + innerSql() + QStringLiteral(") AS zl");
    if (!condition.isEmpty()) sql += QStringLiteral(" WHERE ") + condition;
    // A unary plus keeps the engine from reading the order off an index.
    const QString plus = orderIndex ? QString() : QStringLiteral("+");
    // Both parts turn round together; a descending read without the order's index ends in "ORDER
    // BY +zs DESC, +zt DESC".
    sql += QStringLiteral(" ORDER BY %1zs%2, %1zt%2").arg(plus, descending ? QStringLiteral(" DESC") : QString());
    sql += QStringLiteral(" LIMIT ?");
    Statement st = db().prepare(sql);
    if (!st.isValid()) {
        m_error = db().lastError();
        return false;
    }
    int position = 1;
    // Values are bound in the order their marks stand in the text: the inner query's, the
    // condition's, then the limit.
    for (const QVariant& v : m_query.values) st.bind(position++, v);
    for (const QVariant& v : values) st.bind(position++, v);
    st.bind(position, limit);
    const int width = tieSlot() + 1;
    while (st.next()) {
        Row row(width);
        for (int i = 0; i < width; ++i) row[i] = st.value(i);
        rows.append(std::move(row));
    }
    // next() also ends the loop on an error, so the end of the rows has to be told from a failure
    // here.
    if (!st.ok()) {
        m_error = st.error();
        return false;
    }
    return true;
}

// Rows after `anchor` in the order (sort, tie), nulls of the sort field first as SQLite orders
// them. The rows that share the anchor's sort value are read on their own ("zs = ? AND zt > ?")
// before those with a greater one: the engine then seeks straight to the anchor on a
// (sort, tie) index, also where the tie is the row id that ends every index, which a row-value
// comparison (zs, zt) > (?, ?) would not use; in a long run of equal values (one movement code
// for a whole lot) that comparison reads the run from its start. A null sort value cannot take
// part in a comparison, so the null run is read on its own too.
bool ListModel::readAfter(const Row* anchor, bool inclusive, int limit, QVector<Row>& rows) {
    if (!anchor) return readPage(QString(), {}, false, limit, rows);
    const QVariant& s = anchor->at(sortSlot());
    const QVariant& t = anchor->at(tieSlot());
    const QString op = inclusive ? QStringLiteral(">=") : QStringLiteral(">");
    if (!s.isNull()) {
        if (!readPage(QStringLiteral("zs = ? AND zt ") + op + QStringLiteral(" ?"), {s, t}, false,
                      limit, rows))
            return false;
        if (rows.size() >= limit) return true;
        // Asks for what is still lacking: with a limit of 50 and 12 rows sharing the anchor's sort
        // value, 38 come from here.
        return readPage(QStringLiteral("zs > ?"), {s}, false, limit - int(rows.size()), rows);
    }
    if (!readPage(QStringLiteral("zs IS NULL AND zt ") + op + QStringLiteral(" ?"), {t}, false, limit,
                  rows))
        return false;
    if (rows.size() >= limit) return true;
    return readPage(QStringLiteral("zs IS NOT NULL"), {}, false, limit - int(rows.size()), rows);
}

// Rows before `anchor`, returned in the order of the list; read in the same three parts.
bool ListModel::readBefore(const Row& anchor, int limit, QVector<Row>& rows) {
    const QVariant& s = anchor.at(sortSlot());
    const QVariant& t = anchor.at(tieSlot());
    QVector<Row> reversed;
    if (!s.isNull()) {
        if (!readPage(QStringLiteral("zs = ? AND zt < ?"), {s, t}, true, limit, reversed))
            return false;
        if (reversed.size() < limit &&
            !readPage(QStringLiteral("zs < ?"), {s}, true, limit - int(reversed.size()), reversed))
            return false;
        // Nulls sort before every value, so going backwards they come last.
        if (reversed.size() < limit &&
            !readPage(QStringLiteral("zs IS NULL"), {}, true, limit - int(reversed.size()), reversed))
            return false;
    } else if (!readPage(QStringLiteral("zs IS NULL AND zt < ?"), {t}, true, limit, reversed)) {
        return false;
    }
    std::reverse(reversed.begin(), reversed.end());
    rows = std::move(reversed);
    return true;
}

// Without an anchor this loads the first page. With one it puts half a page before it: for pages
// of 50, 25 rows before and 50 from the anchor on, which then stands at row 25. Both reads finish
// before the reset, so a failure leaves the held rows alone.
bool ListModel::loadAround(const Row* anchor, bool centre) {
    QVector<Row> before;
    QVector<Row> after;
    const int half = m_pageSize / 2;
    if (anchor && centre && !readBefore(*anchor, half, before)) return false;
    if (!readAfter(anchor, true, m_pageSize, after)) return false;
    beginResetModel();
    m_atStart = !anchor || !centre || before.size() < half;
    m_atEnd = after.size() < m_pageSize;
    m_rows = before + after;
    endResetModel();
    return true;
}

void ListModel::trimFront() {
    const int extra = int(m_rows.size()) - m_maxRows;
    if (extra <= 0) return;
    beginRemoveRows({}, 0, extra - 1);
    m_rows.remove(0, extra);
    // Cleared before endRemoveRows tells the listeners, who may ask at once whether rows remain
    // above.
    m_atStart = false;
    endRemoveRows();
}

void ListModel::trimBack() {
    const int extra = int(m_rows.size()) - m_maxRows;
    if (extra <= 0) return;
    // With 350 rows held and a limit of 300, rows 300 to 349 go.
    const int first = int(m_rows.size()) - extra;
    beginRemoveRows({}, first, int(m_rows.size()) - 1);
    m_rows.remove(first, extra);
    m_atEnd = false;
    endRemoveRows();
}

// Returns 0 on a failed read and leaves the reason in m_error. A query that brings its own count
// function is not counted by SQL; for the others the count runs over the wrapped query, so a
// grouped list counts its groups.
qint64 ListModel::countRows() {
    if (m_query.count) return m_query.count();
    Statement st = db().prepare(QStringLiteral("SELECT count(*) FROM (") + innerSql() + QStringLiteral(") AS zl"));
    if (!st.isValid()) {
        m_error = db().lastError();
        return 0;
    }
    int position = 1;
    for (const QVariant& v : m_query.values) st.bind(position++, v);
    if (!st.next()) {
        // A count without a row and without an error still counts as a failure, so an error is
        // made up for it.
        m_error = st.ok() ? store::DbError{1, QStringLiteral("no count")} : st.error();
        return 0;
    }
    return st.integer(0);
}

}  // namespace zav::ui
