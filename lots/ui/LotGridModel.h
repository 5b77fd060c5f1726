#pragma once

#include "lots/ui/PagedQueryModel.h"

namespace zav::ui {

// The lot editor's grid: the rows of one lot of a company whose client is in the register, a
// page at a time, shown as the editor shows them (dates dd/mm/yyyy, amounts "##,##0.00").
class LotGridModel : public PagedQueryModel {
    Q_OBJECT
public:
    explicit LotGridModel(store::Database& db, QObject* parent = nullptr);

    // Ordered by `sortField` when it is a field of the grid, else by account.
    void open(qint32 lot, qint16 company, const QString& sortField);

    enum Column {
        Lot, Name, Account, IdEmp, DueDate, Amount, Created, CreatedTime, Movement, ReturnNsa, Type,
        Id, ColumnCount
    };
};

}  // namespace zav::ui
