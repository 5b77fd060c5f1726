#pragma once

namespace zav::ui {

// The program's windows, by the names they register under in the window catalog (each one's
// object name too). An opener names a window by one of these, so a misspelt name cannot compile.
// This header needs no Qt: the menu's rules name windows without seeing a widget.
enum class WindowId {
    Lista_Empresas,
    Cadastrar_Empresa,
    Lista_Clientes,
    Cadastra_Clientes,
    Form2,
    Tipo_Selecao,
    Seleciona_Clientes,
    Lista_Reg_Lote,
    Lista_Lote,
    Consulta_Reg_Lote,
    Processar_Retorno,
    Editar_Remessa_Retorno,
    Form3,
    frmRetorno,
    DataReport10,
    DataReport11,
    Resumo_Debitos,
    Parametros,
    Selecionar_Caminho,
    Copia_Seguranca,
    Tela_Final,
};

}  // namespace zav::ui
