#pragma once

#include "app/ui/ZavDialog.h"
#include "lots/LotCreation.h"

class QLabel;
class QTableView;

namespace zav::ui {

// "SELECIONA CLIENTES": every client with its selection mark; a click on a row turns the mark,
// Sair offers to make the new lot from the marked clients.
class SelecionaClientes : public ZavDialog {
    Q_OBJECT
public:
    explicit SelecionaClientes(QWidget* parent = nullptr);
    ~SelecionaClientes() override;

    void setNewLot(const lots::NewLot& lot) { m_newLot = lot; }

protected:
    void activate() override;

private:
    lots::NewLot m_newLot;
};

}  // namespace zav::ui
