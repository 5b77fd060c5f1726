#include "registers/ui/CadastraClientes.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "registers/Clients.h"
#include "registers/ui/FormSupport.h"
#include "services/Dialogs.h"
#include "store/Connection.h"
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
    m_boxes.insert(1, addFormBox(this, grid, 1, 1, QStringLiteral("Conta Corrente:"), 14, true));
    m_boxes.insert(2, addFormBox(this, grid, 2, 2, QStringLiteral("Id. cliente:"), 25, true));
    m_boxes.insert(5, addFormBox(this, grid, 3, 5, QStringLiteral("CPF/CNPF:"), 25, true,
                                 QStringLiteral("(SOMENTE NUMEROS)")));
    grid->setColumnStretch(2, 1);
    layout->addLayout(grid);

    auto* frame = new QGroupBox(QStringLiteral("Opção pelo Débito Automático"), this);
    auto* frameGrid = new QGridLayout(frame);
    m_boxes.insert(4, addFormBox(frame, frameGrid, 0, 4, QStringLiteral("Tipo:"), 1, false,
                                 QStringLiteral("(1-Exclusão | 2-Inclusão) ")));
    m_boxes.insert(3, addFormBox(frame, frameGrid, 1, 3, QStringLiteral("Data:"), 10, false));
    frameGrid->setColumnStretch(2, 1);
    layout->addWidget(frame);

    for (QLineEdit* b : std::as_const(m_boxes)) installFocusHighlight(b);
    setTabOrder(box(0), box(1));
    setTabOrder(box(1), box(2));
    setTabOrder(box(2), box(5));

    installFormKeyFilter(this);
    installNumberFilter(box(1));
    connect(box(1), &QLineEdit::editingFinished, this, &CadastraClientes::formatAccount);
    auto* keys = new WindowKeys(this);
    keys->bind(Qt::Key_F10, [this] { salvar(); });
}

// The account box loses the focus while the window is taken down: no formatting then.
CadastraClientes::~CadastraClientes() { disconnect(box(1), nullptr, this, nullptr); }

void CadastraClientes::prepareInclude() {
    m_original.clear();
    m_waitCursor.start();
    clear();
}

void CadastraClientes::prepareConsult(const QString& account) {
    clear();
    const std::optional<registers::Client> c = registers::loadClient(store::mainDb(), account);
    if (!c) return;  // gone meanwhile: the form behaves as for a new client
    m_original = c->account;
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

void CadastraClientes::formatAccount() {
    QLineEdit* account = box(1);
    if (!account->text().isEmpty()) account->setText(Formata_Conta(account->text()));
}

void CadastraClientes::salvar() {
    // As when the focus leaves the box: the buttons take no focus, so do it here.
    formatAccount();
    const QString account = box(1)->text();
    if (account.isEmpty() || !Valida_Conta(account)) {
        askToCorrect(this, QStringLiteral("Conta corrente inválida..."), box(1));
        return;
    }
    registers::Client client;
    client.account = account;
    client.nome = box(0)->text();
    client.idEmp = box(2)->text();
    client.cnpjCpf = box(5)->text();
    if (!registers::saveClient(store::mainDb(), client, m_original)) {
        dialogs().critical(QStringLiteral("Conta corrente já cadastrada..."));
        return;
    }
    if (includeMode()) {
        clear();
        box(0)->setFocus();
    } else {
        accept();
    }
}

ZAV_REGISTER_WINDOW(Cadastra_Clientes, [](QWidget* parent) { return new CadastraClientes(parent); });

}  // namespace zav::ui
