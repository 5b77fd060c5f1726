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
// registered is refused with "Conta corrente já cadastrada...". For a bank whose clients carry
// an agency (the folder's account rule, context().bank()) an "Agência:" box comes before the
// account, the account keeps its check-digit letter, the check is the bank's (one that only
// warns asks to confirm), and an account is taken per agency, padding aside. In include mode a
// save starts a new row for the next client; in consult mode it closes the form. The form reads
// the folder's bank while it is built: open it with a parent that reaches the run context.
class CadastraClientes : public ZavDialog {
    Q_OBJECT
public:
    explicit CadastraClientes(QWidget* parent = nullptr);
    ~CadastraClientes() override;

    void prepareInclude();
    void prepareConsult(const QString& account, const QString& agency = QString());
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
    QString m_originalAgency;  // its agency (a bank whose clients carry one)
    FormWaitCursor m_waitCursor;
};

}  // namespace zav::ui
