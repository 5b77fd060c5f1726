/*
 * Turns a SELECT's result or rows held in memory into the same forward-only stream of cells, so a
 * writer need not know the source. open() gives a cursor before the first row, and next() must
 * return true before a cell is read. Dates in memory become ISO text, the form storedDate() turns
 * back into a day.
 */
#include "store/Table.h"

#include <QDate>

namespace zav::store {

namespace {

class StatementCursor : public TableCursor {
public:
    StatementCursor(Statement statement, int first) : m_st(std::move(statement)), m_first(first) {}
    bool next() override { return m_st.isValid() && m_st.next(); }
    bool isNull(int column) const override { return m_st.isNull(m_first + column); }
    QByteArrayView text(int column) const override { return m_st.bytes(m_first + column); }
    qint64 integer(int column) const override { return m_st.integer(m_first + column); }
    DbError error() const override { return m_error.isError() ? m_error : m_st.error(); }
    void setError(const DbError& error) { m_error = error; }

private:
    Statement m_st;
    // With m_first 1, table column 2 is statement column 3.
    int m_first;
    DbError m_error;
};

class MemoryCursor : public TableCursor {
public:
    // Keeps a reference to the table's rows, so the MemoryTable must outlive the cursor.
    explicit MemoryCursor(const std::vector<QVariantList>& rows) : m_rows(rows) {}
    bool next() override {
        if (++m_at >= qsizetype(m_rows.size())) return false;
        // text() hands out views, so the row's UTF-8 bytes stay here until the next call.
        m_texts.clear();
        for (const QVariant& v : m_rows.at(m_at)) {
            if (v.metaType().id() == QMetaType::QDate)
                m_texts << v.toDate().toString(Qt::ISODate).toUtf8();
            else
                m_texts << v.toString().toUtf8();
        }
        return true;
    }
    bool isNull(int column) const override { return cell(column).isNull(); }
    QByteArrayView text(int column) const override {
        return column < m_texts.size() ? QByteArrayView(m_texts.at(column)) : QByteArrayView();
    }
    qint64 integer(int column) const override { return cell(column).toLongLong(); }

private:
    // A row shorter than the columns gives a null QVariant, read as an empty cell.
    QVariant cell(int column) const { return m_rows.at(m_at).value(column); }
    const std::vector<QVariantList>& m_rows;
    qsizetype m_at = -1;
    QList<QByteArray> m_texts;
};

}  // namespace

std::unique_ptr<TableCursor> SqlTable::open() {
    Statement st = m_db.prepare(m_sql);
    // Must be read before st is moved into the cursor.
    const bool prepared = st.isValid();
    int position = 1;
    for (const QVariant& v : m_values) st.bind(position++, v);
    auto cursor = std::make_unique<StatementCursor>(std::move(st), m_first);
    // A statement that did not prepare reads as no rows, with the engine's error.
    if (!prepared) cursor->setError(m_db.lastError());
    return cursor;
}

std::unique_ptr<TableCursor> MemoryTable::open() { return std::make_unique<MemoryCursor>(m_rows); }

QDate storedDate(QByteArrayView text) {
    // "2024-03-05 14:30" gives 5 March 2024; shorter text gives an invalid date.
    if (text.size() < 10) return {};
    const QByteArrayView d = text.first(10);
    return QDate::fromString(QString::fromLatin1(d.data(), 10), Qt::ISODate);
}

}  // namespace zav::store
