#pragma once

#include "widgets/ListWindow.h"

namespace zav::ui {

// The client list "CLIENTES": every client, ordered by account unless a heading was clicked.
class ListaClientes : public ListWindow {
    Q_OBJECT
public:
    explicit ListaClientes(QWidget* parent = nullptr);

    void pesquisa();
    void pesquisaNome();
    void incluir();
    void consultar();
    void excluir();

    // The query of the list (also used by the benchmark).
    static ListQuery clientsQuery();

protected:
    void activate() override;

private:
    void openForm(const QString& account);  // empty: include mode
};

}  // namespace zav::ui
