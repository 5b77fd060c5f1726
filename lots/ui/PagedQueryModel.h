#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QStringList>
#include <QVector>

#include <functional>

#include "store/Database.h"

namespace zav::ui {

// A read-only grid over one query that reads its rows a page at a time, as the view scrolls:
// opening a list of a million rows costs one page. Pages follow each other by the last row's
// sort value and key (no OFFSET), so each page costs the same wherever it lies.
class PagedQueryModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Spec {
        // "SELECT <columns> FROM ... WHERE <filter>" with ?1..?n for `values`; no ORDER BY.
        QString select;
        QVariantList values;
        // The field of each selected column, as the SQL names it: sort orders are matched
        // against these and only these are ever put into the SQL.
        QStringList fields;
        QStringList captions;
        // The column holding a unique key (tie-break of every order).
        int keyColumn = 0;
        QString keyField;
        // The field ordered by when the asked one is no field of the list.
        QString defaultSort;
    };

    explicit PagedQueryModel(store::Database& db, QObject* parent = nullptr);

    // Binds the query, ordered by `sortField` when it is one of the fields (any letter case),
    // else by the default; reads the first page.
    void setQuery(const Spec& spec, const QString& sortField);
    // Reads the same query again from its first page.
    void reload();

    // The field the list is ordered by (as the spec spells it).
    QString sortField() const { return m_sort; }
    // The field of column c; empty when out of range.
    QString fieldOf(int column) const { return m_spec.fields.value(column); }
    // The index of the field (any letter case) or -1.
    int columnOf(const QString& field) const;

    // The raw value of a cell.
    QVariant value(int row, int column) const;
    // Changes a cell already read (after the caller stored the value).
    void setCachedValue(int row, int column, const QVariant& value);
    // The first row, in the current order, whose column holds `value`; reads further pages as
    // needed. -1 when none.
    int findRow(int column, const QVariant& value);

    // How cells are shown (DisplayRole); the raw value when unset.
    void setFormatter(std::function<QVariant(int column, const QVariant& value)> f) { m_format = std::move(f); }
    void setAlignment(int column, Qt::Alignment alignment) { m_align.insert(column, alignment); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    static constexpr int kPageRows = 200;

protected:
    store::Database& database() const { return m_db; }

private:
    bool readPage(int rows, bool announce);

    store::Database& m_db;
    Spec m_spec;
    QString m_sort;
    int m_sortColumn = 0;
    QVector<QVariantList> m_rows;
    bool m_atEnd = true;
    std::function<QVariant(int, const QVariant&)> m_format;
    QHash<int, Qt::Alignment> m_align;
};

}  // namespace zav::ui
