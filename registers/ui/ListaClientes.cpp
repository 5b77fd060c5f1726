/*
 * Presents the client register as a list window and routes its buttons to two searches, the client
 * form and the shared deletion. The constructor sets up buttons, keys and query; activate() then
 * fills the rows. The account number ties the parts together: it is the row key, the target of
 * both searches and the argument that opens the form.
 */
#include "registers/ui/ListaClientes.h"

#include <QLabel>

#include "registers/Clients.h"
#include "registers/ui/CadastraClientes.h"
#include "registers/ui/ListSupport.h"
#include "registers/ui/NameSearch.h"
#include "services/Dialogs.h"
#include "services/State.h"
#include "store/NameOrder.h"
#include "store/RowCount.h"
#include "widgets/WindowCatalog.h"

namespace zav::ui {

ListQuery ListaClientes::clientsQuery(store::Database& db, const store::AccountRule& rule) {
    ListQuery q;
    q.columns = {{QStringLiteral("CL_Cta_Corrente"), QStringLiteral("C. Corrente"), 2000},
                 {QStringLiteral("CL_Nome"), QStringLiteral("Nome"), 5000},
                 {QStringLiteral("CL_Id_Emp"), QStringLiteral("Id. Na Empresa"), 3500}};
    // Index 1 is the name only until the agency column is prepended. With an agency the columns
    // become agency 0, account 1, name 2, so this order must be set before the prepend or it would
    // land on the account.
    q.columns[1].order = store::kClientNameOrder;
    // A bank whose clients carry an agency shows it first.
    if (rule.agencyRequired)
        q.columns.prepend({QStringLiteral("CL_Agencia"), QStringLiteral("Agência"), 900});
    q.from = QStringLiteral("ZAV_Clientes");
    // consultar() and excluir() use currentKey() as an account number, so the key must stay this
    // column.
    q.keyField = QStringLiteral("CL_Cta_Corrente");
    q.defaultSort = QStringLiteral("CL_Cta_Corrente");
    q.count = store::rowCounter(db, QStringLiteral("ZAV_Clientes"));
    return q;
}

ListaClientes::ListaClientes(QWidget* parent) : ListWindow(parent) {
    setResizable(true);
    setWindowTitle(QStringLiteral("CLIENTES"));
    // The numbers identify the buttons elsewhere: showRegisterListCaptions() recaptions 0 to 3,
    // and bindKey() below ties F3 to 5. Renumbering one means changing those too.
    addButton(4, QStringLiteral("&Pesquisa(F4)"), [this] { pesquisa(); });
    addButton(5, nameSearchCaption(), [this] { pesquisaNome(); });
    addButton(2, QStringLiteral("&Excluir(Del)"), [this] { excluir(); });
    addButton(1, QStringLiteral("&Consultar"), [this] { consultar(); });
    addButton(3, QStringLiteral("&Incluir(Ins)"), [this] { incluir(); });
    addExitButton(0, QStringLiteral("Sai&r(Esc)"));
    bindStandardKeys();
    bindKey(Qt::Key_F3, 5);
    addExportButtons([] { return QStringLiteral("Clientes"); });
    setTotalCaption(QStringLiteral("Total de Clientes:"));
    setListQuery(clientsQuery(context().db, context().bank().account));
}

void ListaClientes::activate() {
    showRegisterListCaptions(this);
    // The refill comes first so that the repositioning works on the rows just read.
    refill();
    applyRepositionKey();
}

void ListaClientes::openForm(const QString& account) {
    // The form lives on the stack, so it must be prepared before execChild() and is gone when this
    // method returns.
    CadastraClientes form(this);
    if (account.isEmpty())
        form.prepareInclude();
    else
        form.prepareConsult(account);
    execChild(&form);
}

void ListaClientes::pesquisa() {
    InputRequest request;
    request.prompt = QStringLiteral("Informe o número da Conta Corrente");
    request.title = QStringLiteral("PESQUISA DE CLIENTE");
    const std::optional<QString> answer = dialogs().input(request);
    if (!answer || answer->isEmpty()) return;
    // The typed text is first turned into an account under the bank's account rule. No result
    // means the number itself is refused; a valid number without a row gets the other message
    // below.
    const std::optional<QString> account =
        registers::searchAccount(context().bank().account, *answer);
    if (!account) {
        dialogs().critical(QStringLiteral("A conta informada é inválida..."));
        return;
    }
    if (!moveTo(QStringLiteral("CL_Cta_Corrente"), *account))
        dialogs().critical(QStringLiteral("Cliente não cadastrado..."));
}

void ListaClientes::pesquisaNome() {
    searchByName(
        [this](const QString& typed) { return registers::firstClientNamed(context().db, typed); },
        [this](const QString& account) { return moveTo(QStringLiteral("CL_Cta_Corrente"), account); });
}

void ListaClientes::incluir() { openForm(QString()); }

void ListaClientes::consultar() {
    if (isEmpty()) {
        dialogs().critical(QStringLiteral("Não há registro a ser consultado..."));
        return;
    }
    const QString account = currentKey().toString();
    // Stored before the form opens, so that the key is already in place if the list is activated
    // as the form closes.
    state().repositionKey = account;
    openForm(account);
}

void ListaClientes::excluir() {
    store::Database& db = context().db;
    // Both functions capture db by reference, which holds because removeCurrentRow() calls them
    // before it returns and keeps neither.
    removeCurrentRow(
        this,
        QStringLiteral("Não é possivel a exclusão do cliente.\r\n"
                       "Há registro de movimentação para esta Conta Corrente."),
        [&db](const QVariant& key) { return registers::clientHasDebits(db, key.toString()); },
        [&db](const QVariant& key, store::DbError* error) {
            return registers::deleteClient(db, key.toString(), error);
        });
}

ZAV_REGISTER_WINDOW(Lista_Clientes, [](QWidget* parent) { return new ListaClientes(parent); });

}  // namespace zav::ui
