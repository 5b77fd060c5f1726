#pragma once

#include "app/ui/ZavDialog.h"
#include "lots/LotCreation.h"

class QLabel;
class QTableView;

namespace zav::ui {

class PagedQueryModel;

// "SELECIONA CLIENTES": every client with its selection mark; a click on a row (or Space)
// turns the mark, Sair offers to make the new lot from the marked clients.
class SelecionaClientes : public ZavDialog {
    Q_OBJECT
public:
    explicit SelecionaClientes(QWidget* parent = nullptr);

    void setNewLot(const lots::NewLot& lot) { m_newLot = lot; }
    QTableView* grid() const { return m_grid; }
    PagedQueryModel* model() const { return m_model; }

    void done(int result) override;

    enum Column { Account, Name, IdEmp, Selected, Key, ColumnCount };

protected:
    void activate() override;

private:
    void reload();
    void adjustTotals();
    void adjustColumns();
    void headerClicked(int column);
    void toggle(int row);
    void markAll(const QString& mark);
    void leave();

    QTableView* m_grid;
    PagedQueryModel* m_model;
    QLabel* m_progress;
    QLabel* m_count;
    lots::NewLot m_newLot;
};

}  // namespace zav::ui
