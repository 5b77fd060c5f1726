/*
 * Streams report rows from memory or from a SELECT, and can start again at a row whose key was
 * kept earlier. For memory the key is the row's index; for SQL it is the values of the ORDER BY
 * expressions, which sql() appends to the SELECT and atOrAfter turns into a WHERE condition. sql()
 * numbers the parameters and open() binds them by position, so both must keep one order: the
 * query's own values, the start key, the limit.
 */
#include "reports/RowSource.h"

namespace zav::reports {

namespace {

class MemoryCursor : public RowCursor {
public:
    // Starts one before the wanted row because next() advances first; value() and key() hold only
    // after next() returned true. The rows are held by reference, so the source must outlive its
    // cursors.
    MemoryCursor(const std::vector<QVariantList>& rows, std::vector<int> map, qsizetype start)
        : m_rows(rows), m_map(std::move(map)), m_at(start - 1) {}
    bool next() override { return ++m_at < qsizetype(m_rows.size()); }
    QVariant value(int column) const override {
        // The map leads from the position asked for to the position in the stored row; -1 marks a
        // column the source lacks.
        const int source = m_map.at(column);
        return source < 0 ? QVariant() : m_rows.at(m_at).value(source);
    }
    RowKey key() const override { return {QVariant(qlonglong(m_at))}; }

private:
    const std::vector<QVariantList>& m_rows;
    std::vector<int> m_map;
    qsizetype m_at;
};

class SqlCursor : public RowCursor {
public:
    SqlCursor(store::Statement statement, int columns, int keys)
        : m_st(std::move(statement)), m_columns(columns), m_keys(keys) {}
    bool next() override { return m_st.isValid() && m_st.next(); }
    QVariant value(int column) const override { return m_st.value(column); }
    qint64 integer(int column) const override { return m_st.integer(column); }
    RowKey key() const override {
        RowKey key;
        key.reserve(m_keys);
        // The key values come after the requested columns in the result: with 2 columns and 2 keys
        // they are at positions 2 and 3.
        for (int i = 0; i < m_keys; ++i) key << m_st.value(m_columns + i);
        return key;
    }
    store::DbError error() const override { return m_st.error(); }

private:
    store::Statement m_st;
    int m_columns;
    int m_keys;
};

// "The row is at or after the start", in the engine's order (NULL before every value). The row
// value form lets the engine seek an index on the keys; it holds when no start value is null,
// since a null in a row then compares as unknown, and such a row sorts before the start anyway.
QString atOrAfter(const QStringList& keys, const RowKey& start, int first, int firstParameter) {
    // Only the keys from `first` on are checked, so the recursion returns to the row value form
    // once the nulls are behind it. With keys A, B, start (null, 5) and firstParameter 1 the
    // result is "((A IS ?1 AND B >= ?2) OR A IS NOT NULL)".
    bool anyNull = false;
    for (int i = first; i < keys.size(); ++i) anyNull = anyNull || start.value(i).isNull();
    auto parameter = [&](int i) { return QStringLiteral("?%1").arg(firstParameter + i); };
    if (!anyNull) {
        if (first == keys.size() - 1) return keys.at(first) + QStringLiteral(" >= ") + parameter(first);
        QStringList left, right;
        for (int i = first; i < keys.size(); ++i) {
            left << keys.at(i);
            right << parameter(i);
        }
        return QStringLiteral("(%1) >= (%2)").arg(left.join(QStringLiteral(", ")), right.join(QStringLiteral(", ")));
    }
    // After the last key nothing is left to compare, so equality there is enough and the rest is
    // the constant true.
    const QString rest = first + 1 < keys.size() ? atOrAfter(keys, start, first + 1, firstParameter)
                                                 : QStringLiteral("1");
    // "IS ?n" with a null value: every bound value appears in the text.
    if (start.value(first).isNull())
        return QStringLiteral("((%1 IS %2 AND %3) OR %1 IS NOT NULL)").arg(keys.at(first), parameter(first), rest);
    return QStringLiteral("(%1 > %2 OR (%1 = %2 AND %3))").arg(keys.at(first), parameter(first), rest);
}

}  // namespace

std::unique_ptr<RowCursor> MemoryRowSource::open(const QStringList& columns, const RowKey* from, int limit) {
    (void)limit;  // the cursor's reader stops where it wants
    ++m_opened;
    std::vector<int> map;
    for (const QString& c : columns) {
        int found = -1;
        // The search does not stop at a match, so of two columns with the same name the last one
        // counts; expressionOf takes the first.
        for (int i = 0; i < m_columns.size(); ++i)
            if (m_columns.at(i).compare(c, Qt::CaseInsensitive) == 0) found = i;
        map.push_back(found);
    }
    // The key is the index that MemoryCursor::key() gave; a missing or empty one means the first
    // row.
    const qsizetype start = from && !from->isEmpty() ? from->first().toLongLong() : 0;
    return std::make_unique<MemoryCursor>(m_rows, std::move(map), start);
}

SqlRowSource& SqlRowSource::column(const QString& name, const QString& expression) {
    m_columns.push_back({name, expression});
    return *this;
}

SqlRowSource& SqlRowSource::from(const QString& fromClause, const QString& whereClause, QVariantList values) {
    m_from = fromClause;
    m_where = whereClause;
    m_values = std::move(values);
    return *this;
}

SqlRowSource& SqlRowSource::orderBy(const QStringList& keys) {
    m_order = keys;
    return *this;
}

QString SqlRowSource::expressionOf(const QString& name) const {
    for (const Column& c : m_columns)
        if (c.name.compare(name, Qt::CaseInsensitive) == 0) return c.expression;
    return QStringLiteral("NULL");
}

QString SqlRowSource::sql(const QStringList& columns, const RowKey* from, int limit) const {
    QStringList select;
    for (const QString& c : columns) select << expressionOf(c);
    // The keys are selected even when the layout does not ask for them, since SqlCursor::key()
    // reads them from the end of the row.
    select << m_order;
    QStringList where;
    // The parentheses keep an OR inside the caller's condition from escaping the AND with the
    // start condition.
    if (!m_where.isEmpty()) where << QLatin1Char('(') + m_where + QLatin1Char(')');
    if (from) where << atOrAfter(m_order, *from, 0, int(m_values.size()) + 1);
    QString text = QStringLiteral("SELECT ") + select.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + m_from;
    if (!where.isEmpty()) text += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    if (!m_order.isEmpty()) text += QStringLiteral(" ORDER BY ") + m_order.join(QStringLiteral(", "));
    // A page of a sorted query: the engine keeps the first rows only instead of sorting them all.
    if (limit >= 0)
        text += QStringLiteral(" LIMIT ?%1").arg(m_values.size() + (from ? m_order.size() : 0) + 1);
    return text;
}

std::unique_ptr<RowCursor> SqlRowSource::open(const QStringList& columns, const RowKey* from, int limit) {
    store::Statement st = m_db.prepare(sql(columns, from, limit));
    // With 1 value and 2 order keys, the start key takes ?2 and ?3 and the limit ?4; without a
    // start key the limit is ?2. A start key must therefore have exactly as many values as there
    // are order keys, nulls included.
    int position = 1;
    for (const QVariant& v : m_values) st.bind(position++, v);
    if (from)
        for (const QVariant& v : *from) st.bind(position++, v);
    if (limit >= 0) st.bind(position, limit);
    return std::make_unique<SqlCursor>(std::move(st), int(columns.size()), int(m_order.size()));
}

}  // namespace zav::reports
