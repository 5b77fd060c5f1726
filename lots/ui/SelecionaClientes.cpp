#include "lots/ui/SelecionaClientes.h"

namespace zav::ui {

SelecionaClientes::SelecionaClientes(QWidget* parent) : ZavDialog(parent) {
    setObjectName(QStringLiteral("Seleciona_Clientes"));
    setWindowTitle(QStringLiteral("SELECIONA CLIENTES"));
}

SelecionaClientes::~SelecionaClientes() = default;

void SelecionaClientes::activate() {}

}  // namespace zav::ui
