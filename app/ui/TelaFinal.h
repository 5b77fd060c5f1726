#pragma once

#include "widgets/ZavDialog.h"

namespace zav::ui {

// The closing window of the command "Sair": a picture over the button "Fechar", which Enter and
// Esc both press.
class TelaFinal : public ZavDialog {
    Q_OBJECT
public:
    explicit TelaFinal(QWidget* parent = nullptr);
};

}  // namespace zav::ui
