#include "lots/ui/SelecionaClientes.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>

#include "lots/ui/LotUi.h"
#include "lots/ui/NewLotFlow.h"
#include "services/Dialogs.h"
#include "services/State.h"
#include "store/NameOrder.h"
#include "store/RowCount.h"
#include "widgets/WindowCatalog.h"

namespace zav::ui {

ListQuery SelecionaClientes::clientsQuery(store::Database& db) {
    ListQuery q;
    q.columns = {{QStringLiteral("CL_Cta_Corrente"), QStringLiteral("C. Corrente"), 1500},
                 {QStringLiteral("CL_Nome"), QStringLiteral("Nome"), 4000},
                 {QStringLiteral("CL_Id_Emp"), QStringLiteral("Id. Na Empresa"), 3700},
                 {QStringLiteral("CL_Selecionado"), QStringLiteral("Selecionado"), 1500, Qt::AlignCenter}};
    q.columns[1].order = store::kClientNameOrder;
    q.from = QStringLiteral("ZAV_Clientes");
    q.keyField = QStringLiteral("CL_Cta_Corrente");
    q.defaultSort = QStringLiteral("CL_Cta_Corrente");
    q.count = store::rowCounter(db, QStringLiteral("ZAV_Clientes"));
    return q;
}

SelecionaClientes::SelecionaClientes(QWidget* parent) : ListWindow(parent) {
    setObjectName(QStringLiteral("Seleciona_Clientes"));
    setWindowTitle(QStringLiteral("SELECIONA CLIENTES"));
    addButton(2, QStringLiteral("SIM <Todos>"), [this] { markAll(QStringLiteral("SIM")); });
    addButton(1, QStringLiteral("NÃO <Todos>"), [this] { markAll(QStringLiteral("NAO")); });
    addButton(0, twoLineCaption(QStringLiteral("Sai&r"), QStringLiteral("< Esc >")), [this] { leave(); });
    bindKey(Qt::Key_Escape, 0);
    setTotalCaption(QStringLiteral("Total de Clientes:"));
    setListQuery(clientsQuery(context().db));

    setFillColumn(Name);

    // The two hints go under the button bar; the progress label takes the first hint's place
    // at the bottom, beside the count, so the window has no empty line under the count.
    m_progress = redLabel(QString(), QStringLiteral("Lb"));
    auto* box = qobject_cast<QBoxLayout*>(layout());
    auto* hint = findChild<QLabel*>(QStringLiteral("Label1"));
    if (box && hint) {
        hint->setText(QStringLiteral("Clique sobre o título da coluna para Ordena-la."));
        paintRed(hint);
        for (int i = 0; i < box->count(); ++i) {
            if (auto* foot = qobject_cast<QBoxLayout*>(box->itemAt(i)->layout());
                foot && foot->indexOf(hint) >= 0) {
                foot->removeWidget(hint);
                foot->insertWidget(0, m_progress);
                break;
            }
        }
        box->insertWidget(1, hint);
        box->insertWidget(2, redLabel(QStringLiteral("Clique na linha para selecionar o cliente."),
                                      QStringLiteral("Label2")));
    }

    connect(grid(), &QTableView::clicked, this, [this](const QModelIndex& index) { toggle(index.row()); });
    // A turned mark is stored when the cursor leaves its row.
    connect(grid()->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (m_pending && model()->value(current.row(), Account).toString() != m_pending->account)
                    storePending();
            });
    auto* space = new QShortcut(Qt::Key_Space, grid());
    space->setContext(Qt::WidgetShortcut);
    connect(space, &QShortcut::activated, this, [this] { toggle(currentRow()); });
}

void SelecionaClientes::activate() {
    setButtonCaption(0, twoLineCaption(QStringLiteral("Sai&r"), QStringLiteral("< Esc >")));
    m_progress->clear();
    if (state().sortColumn.isEmpty()) state().sortColumn = QStringLiteral("CL_Cta_Corrente");
    storePending();
    refill();
    AjustaColunas();
    applyRepositionKey();
}

// AjustaColunas: the column layout, the "Selecionado" column current, the focus on the grid.
void SelecionaClientes::AjustaColunas() {
    setColumns();
    const int row = currentRow();
    if (row >= 0) grid()->setCurrentIndex(model()->index(row, Selected));
    grid()->setFocus();
}

void SelecionaClientes::headerClicked(int section) {
    storePending();
    if (isEmpty()) reload();
    else ListWindow::headerClicked(section);
    AjustaColunas();
}

// A click turns the row's mark on the screen only ("SIM" becomes "NAO", anything else "SIM"): the
// rows keep their places, so a second click on the same row turns the same client back. The
// mark is stored when the cursor leaves the row or the list is read again.
void SelecionaClientes::toggle(int row) {
    if (row < 0 || row >= model()->rowCount()) return;
    const QString account = model()->value(row, Account).toString();
    if (m_pending && m_pending->account != account) storePending();
    const QString mark = model()->value(row, Selected).toString() == QStringLiteral("SIM")
                             ? QStringLiteral("NAO")
                             : QStringLiteral("SIM");
    model()->setHeldValue(row, Selected, mark);
    m_pending = Pending{account, mark};
}

void SelecionaClientes::storePending() {
    if (!m_pending) return;
    const Pending pending = *m_pending;
    m_pending.reset();
    store::Statement st = context().db.prepare(
        QStringLiteral("UPDATE ZAV_Clientes SET CL_Selecionado = ?1 WHERE CL_Cta_Corrente = ?2"));
    st.bind(1, pending.mark).bind(2, pending.account);
    if (!st.exec()) showFailure(st.error(), QStringLiteral(" - "));
}

void SelecionaClientes::done(int result) {
    storePending();
    ListWindow::done(result);
}

void SelecionaClientes::markAll(const QString& mark) {
    if (isEmpty()) return;
    m_pending.reset();  // every listed client gets the same mark
    store::Statement st = context().db.prepare(QStringLiteral(
        "UPDATE ZAV_Clientes SET CL_Selecionado = ?1 WHERE CL_Selecionado IS NOT ?1"));
    st.bind(1, mark);
    if (!st.exec()) showFailure(st.error(), QStringLiteral(" - "));
    refill();
    AjustaColunas();
}

void SelecionaClientes::leave() {
    storePending();
    reload();
    AjustaColunas();
    if (!dialogs().ask(QStringLiteral("Deseja criar um novo lote agora?\r\nUsando os clientes selecionados."))) {
        reject();
        return;
    }
    Gerar_Novo_Lote(this, m_newLot, lots::LotSource::selectedClients(), m_progress);
}

ZAV_REGISTER_WINDOW(Seleciona_Clientes, [](QWidget* parent) { return new SelecionaClientes(parent); });

}  // namespace zav::ui
