#pragma once

#include <optional>

#include "lots/LotCreation.h"
#include "widgets/ListWindow.h"

class QLabel;

namespace zav::ui {

// "SELECIONA CLIENTES": every client with its selection mark; a click on a row (or Space)
// turns the mark, Sair offers to make the new lot from the marked clients.
class SelecionaClientes : public ListWindow {
    Q_OBJECT
public:
    explicit SelecionaClientes(QWidget* parent = nullptr);

    enum Column { Account, Name, IdEmp, Selected };
    // The list's query over the register's clients.
    static ListQuery clientsQuery(store::Database& db);

    void setNewLot(const lots::NewLot& lot) { m_newLot = lot; }

    void done(int result) override;

protected:
    void activate() override;
    void headerClicked(int section) override;

private:
    void AjustaColunas();
    void toggle(int row);
    void storePending();
    void markAll(const QString& mark);
    void leave();

    struct Pending {
        QString account;
        QString mark;
    };
    std::optional<Pending> m_pending;  // a mark turned on the screen, not stored yet
    QLabel* m_progress;
    lots::NewLot m_newLot;
};

}  // namespace zav::ui
