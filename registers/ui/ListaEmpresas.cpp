/*
 * Presents the company register as a list window from which a company can be searched, consulted,
 * included, deleted or made the current one. activate() decides what the user meets: it locks or
 * frees the exit button, opens the form when the register is empty, or else fills the list. Two
 * members carry state between activations, the mode and the flag of a form opened from an empty
 * table.
 */
#include "registers/ui/ListaEmpresas.h"

#include <QPushButton>

#include "registers/Companies.h"
#include "registers/ui/CadastrarEmpresa.h"
#include "registers/ui/ListSupport.h"
#include "services/Dialogs.h"
#include "services/RunContext.h"
#include "services/State.h"
#include "store/RowCount.h"
#include "widgets/WindowCatalog.h"

namespace zav::ui {

namespace {

ListQuery companiesQuery(store::Database& db) {
    ListQuery q;
    q.columns = {{QStringLiteral("EM_Codigo"), QStringLiteral("Código"), 2000},
                 {QStringLiteral("EM_Cod_Convenio"), QStringLiteral("Convênio"), 4000},
                 {QStringLiteral("EM_Nome"), QStringLiteral("Nome"), 3500},
                 {QStringLiteral("EM_Sigla"), QStringLiteral("Sigla"), 1000}};
    // Index 0 is EM_Codigo. The code is handled as a number throughout: integer cells here,
    // numericKey below, and toLongLong() wherever the key is read.
    q.columns[0].kind = store::CellKind::Integer;
    q.from = QStringLiteral("ZAV_Empresa");
    q.keyField = QStringLiteral("EM_Codigo");
    q.defaultSort = QStringLiteral("EM_Codigo");
    q.numericKey = true;
    q.count = store::rowCounter(db, QStringLiteral("ZAV_Empresa"));
    return q;
}

}  // namespace

ListaEmpresas::ListaEmpresas(registers::CompanyListMode mode, QWidget* parent)
    : ListWindow(parent), m_mode(mode) {
    setResizable(true);
    setWindowTitle(QStringLiteral("EMPRESAS"));
    addButton(5, QStringLiteral("&Seleciona(F2)"), [this] { seleciona(); });
    addButton(4, QStringLiteral("&Pesquisa(F4)"), [this] { pesquisa(); });
    addButton(2, QStringLiteral("&Excluir(Del)"), [this] { excluir(); });
    addButton(1, QStringLiteral("&Consultar"), [this] { consultar(); });
    addButton(3, QStringLiteral("&Incluir(Ins)"), [this] { incluir(); });
    addExitButton(0, QStringLiteral("Sai&r(Esc)"));
    bindStandardKeys();
    // F2 is tied to button 5 by number, so it must follow the number given to the "Seleciona"
    // button above.
    bindKey(Qt::Key_F2, 5);
    addExportButtons([] { return QStringLiteral("Empresas"); });
    setTotalCaption(QStringLiteral("Total de Empresas"));
    setListQuery(companiesQuery(context().db));
}

void ListaEmpresas::activate() {
    // The mode is copied before it is dropped to Browse. The first activation under MustChoose
    // disables button 0; the next one finds forced false and enables it.
    const bool forced = m_mode == registers::CompanyListMode::MustChoose;
    button(0)->setEnabled(!forced);
    if (forced) m_mode = registers::CompanyListMode::Browse;

    // An empty register opens the form for the first company. When that form closes with the
    // register still empty, the list shows itself instead of opening the form again, so the
    // user can leave.
    if (!m_formFromEmptyTable && registers::companyCount(context().db) == 0) {
        // An activation that arrives while openForm() runs finds the flag set, skips this branch
        // and goes on to the captions and the refill. Clearing it afterwards lets a later
        // activation offer the form again if the register is still empty.
        m_formFromEmptyTable = true;
        openForm(0);
        m_formFromEmptyTable = false;
        return;
    }

    showRegisterListCaptions(this);
    refill();
    applyRepositionKey();
}

void ListaEmpresas::openForm(qint64 code) {
    CadastrarEmpresa form(this);
    // 0 stands for "no company yet", so a real company must never have the code 0.
    if (code == 0)
        form.prepareInclude();
    else
        form.prepareConsult(code);
    execChild(&form);
}

void ListaEmpresas::seleciona() {
    if (isEmpty()) return;
    // The company is built from the current row's values, without another database read, so these
    // four columns must stay in the query. The order is the one Company takes, not that of the
    // columns, and its qint16 code holds at most 32767.
    const zav::Company company{qint16(currentValue(QStringLiteral("EM_Codigo")).toInt()),
                               currentValue(QStringLiteral("EM_Sigla")).toString(),
                               currentValue(QStringLiteral("EM_Cod_Convenio")).toString(),
                               currentValue(QStringLiteral("EM_Nome")).toString()};
    // The company is selected before accept(), so it is already current when the window closes.
    context().selectCompany(company);
    accept();
}

void ListaEmpresas::pesquisa() {
    InputRequest request;
    request.prompt = QStringLiteral("Informe o Convênio da Empresa");
    request.title = QStringLiteral("PESQUISA DE EMPRESA");
    const std::optional<QString> answer = dialogs().input(request);
    if (!answer || answer->isEmpty()) return;
    // Unlike the account search of the client list, the answer is looked up as the dialog returns
    // it, with no rule applied first.
    if (!moveTo(QStringLiteral("EM_Cod_Convenio"), *answer))
        dialogs().critical(QStringLiteral("Empresa não cadastrado..."));
}

void ListaEmpresas::incluir() { openForm(0); }

void ListaEmpresas::consultar() {
    if (isEmpty()) {
        // With no row to consult, this goes straight to including a company, where the client list
        // shows a message.
        openForm(0);
        return;
    }
    const qint64 code = currentKey().toLongLong();
    // The reposition key is kept as text, so the numeric code is converted; the client list stores
    // its account there directly.
    state().repositionKey = QString::number(code);
    openForm(code);
}

void ListaEmpresas::excluir() {
    store::Database& db = context().db;
    removeCurrentRow(
        this,
        QStringLiteral("Não é possivel a exclusão de Empresa.\r\n"
                       "Há registro de movimentação para esta Empresa."),
        [&db](const QVariant& key) { return registers::companyHasDebits(db, key.toLongLong()); },
        [&db](const QVariant& key, store::DbError* error) {
            return registers::deleteCompany(db, key.toLongLong(), error);
        });
}

// The factory receives the mode, so whoever opens the window chooses between browsing and the
// forced choice. The return type is spelled out because the lambda would otherwise return a
// ListaEmpresas pointer.
ZAV_REGISTER_WINDOW_MODES(Lista_Empresas, registers::CompanyListMode,
                          [](registers::CompanyListMode mode, QWidget* parent) -> ZavDialog* {
                              return new ListaEmpresas(mode, parent);
                          });

}  // namespace zav::ui
