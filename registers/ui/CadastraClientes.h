#pragma once

#include <QHash>

#include "registers/ui/FormSupport.h"
#include "widgets/ZavDialog.h"

class QLineEdit;

namespace zav::ui {

// The client form "CLIENTES": one client added (include mode) or edited (consult mode). Opened
// by the client list, modally, after prepareInclude() or prepareConsult(account). The account
// box takes digits only and is formatted (Formata_Conta) when the focus leaves it; F10 formats
// it and saves; Esc leaves. Saving checks the check digit (Valida_Conta); an account already
// registered is refused with "Conta corrente já cadastrada...". In include mode a save starts
// a new row for the next client; in consult mode it closes the form.
class CadastraClientes : public ZavDialog {
    Q_OBJECT
public:
    explicit CadastraClientes(QWidget* parent = nullptr);
    ~CadastraClientes() override;

    void prepareInclude();
    void prepareConsult(const QString& account);
    bool includeMode() const { return m_original.isEmpty(); }

    QLineEdit* box(int index) const { return m_boxes.value(index); }
    void formatAccount();
    void salvar();

protected:
    void activate() override;

private:
    void clear();

    QHash<int, QLineEdit*> m_boxes;
    QString m_original;  // the account of the row being edited; empty in include mode
    FormWaitCursor m_waitCursor;
};

}  // namespace zav::ui
