#pragma once

#include "registers/WindowModes.h"
#include "widgets/ListWindow.h"

namespace zav::ui {

// The company list "EMPRESAS". MustChoose is the start's forced mode: "Sair" stays disabled until
// the window is activated again (a company form opened from it closes). "Seleciona" (F2) makes
// the current row the run's current company (RunContext::selectCompany) and closes.
class ListaEmpresas : public ListWindow {
    Q_OBJECT
public:
    explicit ListaEmpresas(registers::CompanyListMode mode, QWidget* parent = nullptr);
    explicit ListaEmpresas(QWidget* parent = nullptr)
        : ListaEmpresas(registers::CompanyListMode::Browse, parent) {}

    void seleciona();
    void pesquisa();
    void incluir();
    void consultar();
    void excluir();

protected:
    void activate() override;

private:
    void openForm(qint64 code);  // 0: include mode
    registers::CompanyListMode m_mode;
    bool m_formFromEmptyTable = false;
};

}  // namespace zav::ui
