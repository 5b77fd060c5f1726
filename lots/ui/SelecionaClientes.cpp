#include "lots/ui/SelecionaClientes.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>

#include "app/Dialogs.h"
#include "app/State.h"
#include "app/ui/WindowCatalog.h"
#include "lots/ui/LotUi.h"
#include "lots/ui/NewLotFlow.h"
#include "lots/ui/PagedQueryModel.h"
#include "store/Connection.h"

namespace zav::ui {

namespace {

constexpr int kTwipsPerPixel = 15;

PagedQueryModel::Spec clientsSpec() {
    PagedQueryModel::Spec spec;
    spec.select = QStringLiteral(
        "SELECT CL_Cta_Corrente, CL_Nome, CL_Id_Emp, CL_Selecionado, rowid FROM ZAV_Clientes"
        " WHERE 1 = 1");
    spec.fields = {QStringLiteral("CL_Cta_Corrente"), QStringLiteral("CL_Nome"),
                   QStringLiteral("CL_Id_Emp"), QStringLiteral("CL_Selecionado"), QStringLiteral("rowid")};
    spec.captions = {QStringLiteral("C. Corrente"), QStringLiteral("Nome"),
                     QStringLiteral("Id. Na Empresa"), QStringLiteral("Selecionado"), QString()};
    spec.keyColumn = SelecionaClientes::Key;
    spec.keyField = QStringLiteral("rowid");
    spec.defaultSort = QStringLiteral("CL_Cta_Corrente");
    return spec;
}

}  // namespace

SelecionaClientes::SelecionaClientes(QWidget* parent) : ZavDialog(parent) {
    setObjectName(QStringLiteral("Seleciona_Clientes"));
    setWindowTitle(QStringLiteral("SELECIONA CLIENTES"));

    auto* bar = new QHBoxLayout;
    addBarButton(bar, 2, QStringLiteral("SIM <Todos>"));
    addBarButton(bar, 1, QStringLiteral("NÃO <Todos>"));
    addBarButton(bar, 0, twoLineCaption(QStringLiteral("Sai&r"), QStringLiteral("< Esc >")));
    auto* hints = new QVBoxLayout;
    hints->addWidget(redLabel(QStringLiteral("Clique sobre o título da coluna para Ordena-la."),
                              QStringLiteral("Label1")));
    hints->addWidget(redLabel(QStringLiteral("Clique na linha para selecionar o cliente."),
                              QStringLiteral("Label2")));
    bar->addSpacing(12);
    bar->addLayout(hints);
    bar->addStretch();

    m_model = new PagedQueryModel(store::mainDb(), this);
    m_model->setAlignment(Selected, Qt::AlignCenter);
    m_grid = new QTableView;
    m_grid->setObjectName(QStringLiteral("DbGrid1"));
    m_grid->setModel(m_model);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 6);
    m_grid->setMinimumSize(760, 380);
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &SelecionaClientes::headerClicked);
    connect(m_grid, &QTableView::clicked, this, [this](const QModelIndex& index) { toggle(index.row()); });
    auto* space = new QShortcut(Qt::Key_Space, m_grid);
    space->setContext(Qt::WidgetShortcut);
    connect(space, &QShortcut::activated, this, [this] {
        if (m_grid->currentIndex().isValid()) toggle(m_grid->currentIndex().row());
    });

    m_progress = redLabel(QString(), QStringLiteral("Lb"));
    m_count = new QLabel;
    m_count->setObjectName(QStringLiteral("Label4"));
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_progress);
    bottom->addStretch();
    bottom->addWidget(new QLabel(QStringLiteral("Total de Clientes:")));
    bottom->addWidget(m_count);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(m_grid);
    layout->addLayout(bottom);

    connect(button(2), &QPushButton::clicked, this, [this] { markAll(QStringLiteral("SIM")); });
    connect(button(1), &QPushButton::clicked, this, [this] { markAll(QStringLiteral("NAO")); });
    connect(button(0), &QPushButton::clicked, this, &SelecionaClientes::leave);
    bindKey(this, Qt::Key_Escape, 0);
}

void SelecionaClientes::done(int result) {
    state().repositionKey = QStringLiteral("0");
    state().sortColumn.clear();
    ZavDialog::done(result);
}

void SelecionaClientes::activate() {
    setButtonCaption(0, twoLineCaption(QStringLiteral("Sai&r"), QStringLiteral("< Esc >")));
    m_progress->clear();
    if (state().sortColumn.isEmpty()) state().sortColumn = QStringLiteral("CL_Cta_Corrente");
    reload();
    if (state().repositionKey != QStringLiteral("0") && m_model->rowCount() > 0) {
        const int row = m_model->findRow(Account, state().repositionKey);
        if (row >= 0) m_grid->setCurrentIndex(m_model->index(row, Selected));
    }
    state().repositionKey = QStringLiteral("0");
}

void SelecionaClientes::reload() {
    m_model->setQuery(clientsSpec(), state().sortColumn);
    adjustTotals();
    adjustColumns();
}

void SelecionaClientes::adjustTotals() {
    const QVariant n = store::queryValue(store::mainDb(), QStringLiteral("SELECT count(*) FROM ZAV_Clientes"));
    m_count->setText(QString::number(n.toLongLong()) + QLatin1Char(' '));
}

void SelecionaClientes::adjustColumns() {
    const int widths[ColumnCount] = {1500, 4000, 3700, 1500, 0};
    for (int c = 0; c < ColumnCount; ++c) {
        m_grid->setColumnHidden(c, widths[c] == 0);
        if (widths[c]) m_grid->setColumnWidth(c, widths[c] / kTwipsPerPixel);
    }
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    if (m_model->rowCount() > 0) {
        const QModelIndex current = m_grid->currentIndex();
        m_grid->setCurrentIndex(m_model->index(current.isValid() ? current.row() : 0, Selected));
    }
    m_grid->setFocus();
}

void SelecionaClientes::headerClicked(int column) {
    if (m_model->rowCount() > 0) state().sortColumn = m_model->fieldOf(column);
    reload();
}

void SelecionaClientes::toggle(int row) {
    if (row < 0 || row >= m_model->rowCount()) return;
    const QString mark =
        m_model->value(row, Selected).toString() == QStringLiteral("SIM") ? QStringLiteral("NAO")
                                                                          : QStringLiteral("SIM");
    store::Statement st = store::mainDb().prepare(
        QStringLiteral("UPDATE ZAV_Clientes SET CL_Selecionado = ?1 WHERE rowid = ?2"));
    st.bind(1, mark).bind(2, m_model->value(row, Key));
    if (!st.exec()) {
        showFailure(st.error(), QStringLiteral(" - "));
        return;
    }
    m_model->setCachedValue(row, Selected, mark);
}

void SelecionaClientes::markAll(const QString& mark) {
    if (m_model->rowCount() == 0) return;
    store::Statement st = store::mainDb().prepare(QStringLiteral(
        "UPDATE ZAV_Clientes SET CL_Selecionado = ?1 WHERE CL_Selecionado IS NOT ?1"));
    st.bind(1, mark);
    if (!st.exec()) showFailure(st.error(), QStringLiteral(" - "));
    reload();
}

void SelecionaClientes::leave() {
    reload();
    if (!dialogs().ask(QStringLiteral("Deseja criar um novo lote agora?\r\nUsando os clientes selecionados."))) {
        reject();
        return;
    }
    Gerar_Novo_Lote(this, m_newLot, lots::LotSource::selectedClients(), m_progress);
}

ZAV_REGISTER_WINDOW(Seleciona_Clientes, [](QWidget* parent) { return new SelecionaClientes(parent); });

}  // namespace zav::ui
