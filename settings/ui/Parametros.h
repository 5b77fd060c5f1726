#pragma once

#include <QList>

#include "widgets/ZavDialog.h"

class QGridLayout;
class QLineEdit;

namespace zav::ui {

// The folder parameters window: four boxes Tx0..Tx3 (remittance, return, EDI program, reprint
// folder), each with a "+" button Bt2..Bt5 that opens the folder picker. Bt1 saves, Bt0 leaves;
// neither lets the window close while a parameter names nothing that exists.
class Parametros : public ZavDialog {
    Q_OBJECT
public:
    explicit Parametros(QWidget* parent = nullptr);

    void reject() override;  // Esc, Bt0 and the close box: the leaving rule

protected:
    void activate() override;

private:
    void salvar();
    void sair();
    void pick(int box);
    void load();
    void addParameterRows(QGridLayout* grid);

    QList<QLineEdit*> m_boxes;
};

}  // namespace zav::ui
