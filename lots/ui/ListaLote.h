#pragma once

#include "app/ui/ZavDialog.h"

class QLabel;
class QTableView;

namespace zav::ui {

class LotGridModel;

// The lot editor: the rows of one lot of the current company, where due dates and amounts are
// given (one for all rows, or row by row in the record editor) and clients added or removed,
// while the lot's remittance file is not in the transfer folder. The lot number is the Tag.
class ListaLote : public ZavDialog {
    Q_OBJECT
public:
    explicit ListaLote(QWidget* parent = nullptr);

    QTableView* grid() const { return m_grid; }
    LotGridModel* model() const { return m_model; }
    bool isLocked() const { return m_locked; }
    qint32 lot() const { return m_lot; }

    void done(int result) override;

protected:
    void activate() override;

private:
    void reload();
    void adjustTotals();
    void adjustGrid();
    void headerClicked(int column);
    int currentRow() const;
    void setLocked(bool locked);

    void sameDueDate();
    void sameAmount();
    void excludeClient();
    void edit();
    void includeClient();
    void search();

    QTableView* m_grid;
    LotGridModel* m_model;
    QLabel* m_count;
    qint32 m_lot = 0;
    bool m_locked = false;
};

}  // namespace zav::ui
