/*
 * Loads a query's rows into memory page by page and serves the view from there. setQuery chooses
 * the sort column and reload reads the first page; later pages come through readPage, when the
 * view calls fetchMore or findRow searches past the loaded rows. Each later page starts after the
 * last loaded row, so m_rows must stay in query order.
 */
#include "lots/ui/PagedQueryModel.h"

namespace zav::ui {

PagedQueryModel::PagedQueryModel(store::Database& db, QObject* parent)
    : QAbstractTableModel(parent), m_db(db) {}

int PagedQueryModel::columnOf(const QString& field) const {
    for (int c = 0; c < m_spec.fields.size(); ++c)
        if (m_spec.fields.at(c).compare(field, Qt::CaseInsensitive) == 0) return c;
    return -1;
}

void PagedQueryModel::setQuery(const Spec& spec, const QString& sortField) {
    m_spec = spec;
    int column = columnOf(sortField);
    if (column < 0) column = columnOf(spec.defaultSort);
    if (column < 0) column = spec.keyColumn;
    m_sortColumn = column;
    m_sort = spec.fields.value(column);
    reload();
}

void PagedQueryModel::reload() {
    beginResetModel();
    // With no rows left, readPage adds no continuation condition; m_atEnd must be cleared too, or
    // it would return without reading.
    m_rows.clear();
    m_atEnd = false;
    readPage(kPageRows, false);
    endResetModel();
}

bool PagedQueryModel::readPage(int rows, bool announce) {
    if (m_atEnd || m_spec.select.isEmpty()) return false;
    // Only names of the spec's own fields reach the SQL text; every value is bound.
    const QString sort = m_spec.fields.value(m_sortColumn);
    const QString key = m_spec.keyField;
    // Placeholders after the n filter values: n+1 is the last sort value, n+2 the last key, n+3
    // the limit. With two values these are ?3, ?4 and ?5, and the numbers hold even when a
    // condition leaves some out.
    const int n = int(m_spec.values.size());
    QString sql = m_spec.select;
    QVariant lastSort, lastKey;
    // The conditions count on NULLs sorting first: after a NULL come the NULLs with a higher key,
    // then the other values. After a row with sort value 10 and key 7, the page goes on with 10
    // and a key above 7, or a value above 10.
    if (!m_rows.isEmpty()) {
        lastSort = m_rows.last().value(m_sortColumn);
        lastKey = m_rows.last().value(m_spec.keyColumn);
        if (sort.compare(key, Qt::CaseInsensitive) == 0)
            sql += QStringLiteral(" AND %1 > ?%2").arg(key).arg(n + 2);
        else if (lastSort.isNull())
            sql += QStringLiteral(" AND ((%1 IS NULL AND %2 > ?%3) OR %1 IS NOT NULL)")
                       .arg(sort, key).arg(n + 2);
        else  // the ">=" lets an index on the sort field start at the right place
            sql += QStringLiteral(" AND %1 >= ?%3 AND (%1 > ?%3 OR %2 > ?%4)")
                       .arg(sort, key).arg(n + 1).arg(n + 2);
    }
    if (sort.compare(key, Qt::CaseInsensitive) == 0)
        sql += QStringLiteral(" ORDER BY %1 LIMIT ?%2").arg(key).arg(n + 3);
    else
        sql += QStringLiteral(" ORDER BY %1, %2 LIMIT ?%3").arg(sort, key).arg(n + 3);

    store::Statement st = m_db.prepare(sql);
    for (int i = 0; i < n; ++i) st.bind(i + 1, m_spec.values.at(i));
    if (!m_rows.isEmpty()) {
        if (!lastSort.isNull()) st.bind(n + 1, lastSort);
        st.bind(n + 2, lastKey);
    }
    st.bind(n + 3, rows);
    QVector<QVariantList> page;
    const int columns = int(m_spec.fields.size());
    while (st.next()) {
        QVariantList row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c) row << (st.isNull(c) ? QVariant() : st.value(c));
        page.append(row);
    }
    // A short page marks the end. With exactly 400 rows, the end is noticed only by a third read
    // that returns nothing.
    if (page.size() < rows) m_atEnd = true;
    if (page.isEmpty()) return false;
    const int before = int(m_rows.size());
    // The range must be announced before m_rows grows; inside a model reset it is not, since the
    // reset already covers it.
    if (announce) beginInsertRows({}, before, before + int(page.size()) - 1);
    m_rows += page;
    if (announce) endInsertRows();
    return true;
}

QVariant PagedQueryModel::value(int row, int column) const {
    if (row < 0 || row >= m_rows.size()) return {};
    return m_rows.at(row).value(column);
}

// Only the copy in memory changes; the row keeps its place even when this is the sort column.
void PagedQueryModel::setCachedValue(int row, int column, const QVariant& value) {
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_rows.at(row).size()) return;
    m_rows[row][column] = value;
    emit dataChanged(index(row, column), index(row, column));
}

// Compares as text. Each further read is as long as what is already loaded, so the loaded rows go
// 200, 400, 800.
int PagedQueryModel::findRow(int column, const QVariant& wanted) {
    const QString text = wanted.toString();
    for (int row = 0;; ++row) {
        if (row >= m_rows.size()) {
            if (m_atEnd) return -1;
            // Larger reads while searching far down.
            if (!readPage(std::max(kPageRows, int(m_rows.size())), true)) return -1;
        }
        if (m_rows.at(row).value(column).toString() == text) return row;
    }
}

int PagedQueryModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

int PagedQueryModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_spec.fields.size());
}

QVariant PagedQueryModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size()) return {};
    const QVariant raw = m_rows.at(index.row()).value(index.column());
    if (role == Qt::DisplayRole) return m_format ? m_format(index.column(), raw) : raw;
    if (role == Qt::TextAlignmentRole && m_align.contains(index.column()))
        return QVariant::fromValue(m_align.value(index.column()));
    return {};
}

QVariant PagedQueryModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) return m_spec.captions.value(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

// m_atEnd starts true, so nothing is fetched before a query is set.
bool PagedQueryModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && !m_atEnd;
}

void PagedQueryModel::fetchMore(const QModelIndex& parent) {
    if (parent.isValid() || m_atEnd) return;
    readPage(kPageRows, true);
}

}  // namespace zav::ui
