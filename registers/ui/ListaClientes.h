#pragma once

#include "store/AccountRule.h"
#include "store/Database.h"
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

    // The query of the list over a register whose clients the account rule numbers (a bank
    // whose clients carry an agency shows it first).
    static ListQuery clientsQuery(store::Database& db, const store::AccountRule& rule);

protected:
    void activate() override;

private:
    void openForm(const QString& account);  // empty: include mode
};

}  // namespace zav::ui
