/*
 * Builds the client form, fills it from a stored row or blanks it, and hands its text to
 * registers::saveClient. The boxes sit in a hash by index, and box 6 is created only for a bank
 * whose rule requires an agency, so later steps test box(6) for null. The caller prepares the form
 * first; activate() then ends the wait cursor and places the focus. m_original and
 * m_originalAgency tell a save which row is being edited, and an empty m_original means a new
 * client.
 */
#include "registers/ui/CadastraClientes.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "registers/Clients.h"
#include "registers/ui/FormSupport.h"
#include "services/Dialogs.h"
#include "store/AccountRule.h"
#include "store/Suporte.h"
#include "widgets/KeyFilter.h"
#include "widgets/WindowCatalog.h"
#include "widgets/WindowKeys.h"

namespace zav::ui {

CadastraClientes::CadastraClientes(QWidget* parent) : ZavDialog(parent) {
    setWindowTitle(QStringLiteral("CLIENTES"));
    auto* layout = new QVBoxLayout(this);

    addFormButtons(this, layout, [this] { salvar(); });

    auto* grid = new QGridLayout;
    m_boxes.insert(0, addFormBox(this, grid, 0, 0, QStringLiteral("Nome:"), 30, true));
    // A bank whose clients carry an agency gets its box before the account; the account then
    // takes its check-digit letter and separators ("10532-7", "40599-X").
    const bool agency = context().bank().account.agencyRequired;
    // The agency box shifts the rows below it: with it the account, id and CPF boxes take rows 2,
    // 3 and 4, without it rows 1, 2 and 3.
    int row = 1;
    if (agency)
        m_boxes.insert(6, addFormBox(this, grid, row++, 6, QStringLiteral("Agência:"), 4, true));
    m_boxes.insert(1, addFormBox(this, grid, row++, 1, QStringLiteral("Conta Corrente:"),
                                 agency ? 16 : 14, true));
    m_boxes.insert(2, addFormBox(this, grid, row++, 2, QStringLiteral("Id. cliente:"), 25, true));
    m_boxes.insert(5, addFormBox(this, grid, row++, 5, QStringLiteral("CPF/CNPF:"), 25, true,
                                 QStringLiteral("(SOMENTE NUMEROS)")));
    // Captions use column 0 and boxes column 1; the empty column 2 takes the spare width, so the
    // boxes stay beside their captions.
    grid->setColumnStretch(2, 1);
    layout->addLayout(grid);

    // Both boxes in this frame are read-only: prepareConsult() fills them and salvar() does not
    // read them back.
    auto* frame = new QGroupBox(QStringLiteral("Opção pelo Débito Automático"), this);
    auto* frameGrid = new QGridLayout(frame);
    m_boxes.insert(4, addFormBox(frame, frameGrid, 0, 4, QStringLiteral("Tipo:"), 1, false,
                                 QStringLiteral("(1-Exclusão | 2-Inclusão) ")));
    m_boxes.insert(3, addFormBox(frame, frameGrid, 1, 3, QStringLiteral("Data:"), 10, false));
    frameGrid->setColumnStretch(2, 1);
    layout->addWidget(frame);

    for (QLineEdit* b : std::as_const(m_boxes)) installFocusHighlight(b);
    // The agency box is created before the account box but is null for other banks, so the chain
    // is built in two ways. Boxes 3 and 4 are left out because they take no focus.
    if (agency) {
        setTabOrder(box(0), box(6));
        setTabOrder(box(6), box(1));
    } else {
        setTabOrder(box(0), box(1));
    }
    setTabOrder(box(1), box(2));
    setTabOrder(box(2), box(5));

    installFormKeyFilter(this);
    // With an agency the account may hold a letter, as in "40599-X", so the digit filter goes to
    // the agency box instead of the account box.
    if (agency) installNumberFilter(box(6));
    else installNumberFilter(box(1));
    // setText() does not emit editingFinished, so the slot can rewrite the box without calling
    // itself again.
    connect(box(1), &QLineEdit::editingFinished, this, &CadastraClientes::formatAccount);
    auto* keys = new WindowKeys(this);
    keys->bind(Qt::Key_F10, [this] { salvar(); });
}

// The account box loses the focus while the window is taken down: no formatting then.
CadastraClientes::~CadastraClientes() { disconnect(box(1), nullptr, this, nullptr); }

// Clearing both originals is what turns include mode on. The wait cursor started here stays until
// activate() stops it.
void CadastraClientes::prepareInclude() {
    m_original.clear();
    m_originalAgency.clear();
    m_waitCursor.start();
    clear();
}

// The originals are set only once the row is found, and they come from the row rather than from
// the arguments. salvar() passes them on to identify the row being edited.
void CadastraClientes::prepareConsult(const QString& account, const QString& agency) {
    clear();
    const std::optional<registers::Client> c =
        registers::loadClient(context().db, context().bank().account, account, agency);
    if (!c) return;  // gone meanwhile: the form behaves as for a new client
    m_original = c->account;
    m_originalAgency = c->agency;
    if (box(6)) box(6)->setText(c->agency);
    box(0)->setText(c->nome);
    box(1)->setText(c->account);
    box(2)->setText(c->idEmp);
    box(5)->setText(c->cnpjCpf);
    box(4)->setText(c->tpOpcao.isNull() ? QString() : c->tpOpcao.toString());
    box(3)->setText(c->dtaOpcao.isValid() ? c->dtaOpcao.toString(QStringLiteral("dd/MM/yyyy"))
                                          : QString());
}

void CadastraClientes::activate() {
    m_waitCursor.stop();
    showFormButtonCaptions(this);
    box(0)->setFocus();
}

void CadastraClientes::clear() {
    for (QLineEdit* b : std::as_const(m_boxes)) b->clear();
}

// Rewrites the account box in the bank's form: a Dotted rule goes through Formata_Conta, the
// others through store::formatAccount. An empty box is left empty, and salvar() then refuses it.
void CadastraClientes::formatAccount() {
    QLineEdit* account = box(1);
    if (account->text().isEmpty()) return;
    const store::AccountRule& rule = context().bank().account;
    account->setText(rule.form == store::AccountForm::Dotted ? Formata_Conta(account->text())
                                    : store::formatAccount(rule, account->text()));
}

// Checks agency, account and duplicates in that order, and writes only after all of them pass.
// Each refusal must return at once, since askToCorrect() may already have rejected the form.
void CadastraClientes::salvar() {
    // As when the focus leaves the box: the buttons take no focus, so do it here.
    formatAccount();
    const store::AccountRule& rule = context().bank().account;
    const QString account = box(1)->text();
    QString agency;
    if (box(6)) {
        agency = store::formatAgency(box(6)->text());
        if (agency.isEmpty() || store::agencyKey(agency).isEmpty()) {
            askToCorrect(this, QStringLiteral("Agência inválida..."), box(6));
            return;
        }
        // The box shows the formatted agency from here on, the same text that is checked and
        // saved.
        box(6)->setText(agency);
    }
    // An empty account is Invalid without asking the rule. For a bank without agencies the agency
    // passed on is an empty string.
    const store::AccountCheck check = account.isEmpty() ? store::AccountCheck::Invalid
                                                        : store::checkAccount(rule, agency, account);
    if (check == store::AccountCheck::Invalid) {
        // A bank whose rule is not sure of every real account only warns.
        const bool warn = !account.isEmpty() && rule.policy == store::CheckPolicy::Warn;
        if (!warn) {
            askToCorrect(this, QStringLiteral("Conta corrente inválida..."), box(1));
            return;
        }
        // Only a non-empty account under a Warn policy gets here. Confirming goes on to the save;
        // declining keeps the form open with the text untouched.
        if (!dialogs().ask(QStringLiteral("O dígito verificador da conta ") + account +
                               QStringLiteral(" não confere com a regra do banco.\r"
                                              "Confirma a conta assim mesmo?"),
                           QStringLiteral("Mensagem"), false)) {
            box(1)->setFocus();
            return;
        }
    }
    // This earlier test is made only when the form has an agency box; for other banks saveClient()
    // alone decides.
    if (box(6) && registers::accountTaken(context().db, agency, account, m_original,
                                          m_originalAgency)) {
        dialogs().critical(QStringLiteral("Conta corrente já cadastrada..."));
        return;
    }
    registers::Client client;
    client.account = account;
    if (box(6)) client.agency = agency;
    client.nome = box(0)->text();
    client.idEmp = box(2)->text();
    client.cnpjCpf = box(5)->text();
    if (!registers::saveClient(context().db, client, m_original, nullptr, m_originalAgency)) {
        dialogs().critical(QStringLiteral("Conta corrente já cadastrada..."));
        return;
    }
    // m_original is still empty in include mode, so the next save adds another client rather than
    // editing the one just written.
    if (includeMode()) {
        clear();
        box(0)->setFocus();
    } else {
        accept();
    }
}

ZAV_REGISTER_WINDOW(Cadastra_Clientes, [](QWidget* parent) { return new CadastraClientes(parent); });

}  // namespace zav::ui
