#pragma once

#include <QHash>

#include "registers/Companies.h"
#include "registers/ui/FormSupport.h"
#include "widgets/ZavDialog.h"

class QLineEdit;

namespace zav::ui {

// The company form "EMPRESA": one company added (include mode) or edited (consult mode).
// Opened by the company list, modally, after prepareInclude() or prepareConsult(code):
//
//   CadastrarEmpresa form(this);
//   form.prepareConsult(code);
//   execChild(&form);
//
// F10 saves, Esc leaves; typed keys go through the form key filter, Tx(1) through the digit
// filter. In include mode a successful save starts a new row for the next company; in consult
// mode it closes the form. The agreement box's length and the bank fields shown come from the
// folder's bank (context().bank()), read while the form is built: its parent must reach the run
// context.
class CadastrarEmpresa : public ZavDialog {
    Q_OBJECT
public:
    explicit CadastrarEmpresa(QWidget* parent = nullptr);

    void prepareInclude();
    void prepareConsult(qint64 code);
    bool includeMode() const { return m_include; }
    // The row the form holds (code 0: not yet written).
    qint64 companyCode() const { return m_company.code; }

    QLineEdit* box(int index) const { return m_boxes.value(index); }
    void salvar();

protected:
    void activate() override;

private:
    void showCompany();

    QHash<int, QLineEdit*> m_boxes;
    registers::Company m_company;
    bool m_include = true;
    FormWaitCursor m_waitCursor;
};

}  // namespace zav::ui
