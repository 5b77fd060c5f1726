#include "lots/ui/ListaLote.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "app/Dialogs.h"
#include "app/State.h"
#include "app/ui/WindowCatalog.h"
#include "lots/Clock.h"
#include "lots/DebitRules.h"
#include "lots/LotContents.h"
#include "lots/LotFiles.h"
#include "lots/ui/ConsultaRegLote.h"
#include "lots/ui/LotGridModel.h"
#include "lots/ui/LotUi.h"
#include "store/Connection.h"
#include "store/Suporte.h"

namespace zav::ui {

namespace {

constexpr int kTwipsPerPixel = 15;
const QString kUpdateTitle = QStringLiteral("ATUALIZAR TODOS OS REGISTROS DO LOTE");
const QString kNotDone = QStringLiteral("Procedimento não realizado. \rParâmetro inválido...");

// The buttons the lock disables.
const int kChanging[] = {4, 2, 1, 5, 0};

QString editCaption() { return twoLineCaption(QStringLiteral("&Editar"), QStringLiteral("< F12 >")); }

}  // namespace

ListaLote::ListaLote(QWidget* parent) : ZavDialog(parent) {
    setObjectName(QStringLiteral("Lista_Lote"));
    setWindowTitle(QStringLiteral("LOTE"));

    auto* bar = new QHBoxLayout;
    addBarButton(bar, 4, QStringLiteral("Editar"));
    addBarButton(bar, 2, QStringLiteral("Valor Único"));
    addBarButton(bar, 1, twoLineCaption(QStringLiteral("Vencimento Único"), QStringLiteral("< F6 >")));
    addBarButton(bar, 6, QStringLiteral("&Pesquisa(F4)"));
    addBarButton(bar, 5, twoLineCaption(QStringLiteral("&Incluir Cliente"), QStringLiteral("< Ins >")));
    addBarButton(bar, 0, twoLineCaption(QStringLiteral("&Excluir Cliente"), QStringLiteral("< Del >")));
    addBarButton(bar, 3, QStringLiteral("Sai&r"));
    bar->addStretch();

    m_model = new LotGridModel(store::mainDb(), this);
    m_grid = new QTableView;
    m_grid->setObjectName(QStringLiteral("DbGrid1"));
    m_grid->setModel(m_model);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 6);
    m_grid->horizontalHeader()->setSectionsClickable(true);
    m_grid->setMinimumSize(760, 380);
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this, &ListaLote::headerClicked);

    m_count = new QLabel;
    m_count->setObjectName(QStringLiteral("Label4"));
    auto* bottom = new QHBoxLayout;
    auto* hints = new QVBoxLayout;
    hints->addWidget(redLabel(QStringLiteral(" Clique sobre o título da coluna para Ordena-la."),
                              QStringLiteral("Label1")));
    hints->addWidget(redLabel(QStringLiteral(" Tipo 0 - Débito normal ; 1 - Cancelamento."),
                              QStringLiteral("Label2")));
    bottom->addLayout(hints);
    bottom->addStretch();
    bottom->addWidget(new QLabel(QStringLiteral("Total de Clientes:")));
    bottom->addWidget(m_count);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(m_grid);
    layout->addLayout(bottom);

    connect(button(4), &QPushButton::clicked, this, &ListaLote::edit);
    connect(button(2), &QPushButton::clicked, this, &ListaLote::sameAmount);
    connect(button(1), &QPushButton::clicked, this, &ListaLote::sameDueDate);
    connect(button(6), &QPushButton::clicked, this, &ListaLote::search);
    connect(button(5), &QPushButton::clicked, this, &ListaLote::includeClient);
    connect(button(0), &QPushButton::clicked, this, &ListaLote::excludeClient);
    connect(button(3), &QPushButton::clicked, this, &QDialog::reject);
    bindKey(this, Qt::Key_F12, 4);
    bindKey(this, Qt::Key_F5, 2);
    bindKey(this, Qt::Key_F6, 1);
    bindKey(this, Qt::Key_F4, 6);
    bindKey(this, Qt::Key_Insert, 5);
    bindKey(this, Qt::Key_Delete, 0);
    bindKey(this, Qt::Key_Escape, 3);
}

void ListaLote::done(int result) {
    state().repositionKey = QStringLiteral("0");
    state().sortColumn.clear();
    ZavDialog::done(result);
}

void ListaLote::setLocked(bool locked) {
    m_locked = locked;
    for (int index : kChanging) button(index)->setEnabled(!locked);
}

void ListaLote::activate() {
    m_lot = tag().trimmed().toInt();
    const lots::LotContents contents(store::mainDb(), m_lot, state().companyCode);
    if (const std::optional<QString> sigla = contents.sigla())
        setLocked(lots::isLotLocked(state().params.remessa, *sigla, m_lot));

    setButtonCaption(4, editCaption());
    setButtonCaption(2, twoLineCaption(QStringLiteral("Valor &Único"), QStringLiteral("< F5 >")));
    setButtonCaption(1, twoLineCaption(QStringLiteral("Vencimento Único"), QStringLiteral("< F6 >")));
    setButtonCaption(6, QStringLiteral("&Pesquisa(F4)"));
    setButtonCaption(5, twoLineCaption(QStringLiteral("&Incluir Cliente"), QStringLiteral("< Ins >")));
    setButtonCaption(0, twoLineCaption(QStringLiteral("&Excluir Cliente"), QStringLiteral("< Del >")));
    setButtonCaption(3, twoLineCaption(QStringLiteral("Sai&r"), QStringLiteral("< Esc >")));

    if (state().sortColumn.isEmpty()) state().sortColumn = QStringLiteral("RM_Cta_Corrente");
    reload();

    if (m_model->rowCount() > 0) {
        const QString date = m_model->data(m_model->index(0, LotGridModel::Created)).toString();
        const QString time = m_model->value(0, LotGridModel::CreatedTime).toString();
        setWindowTitle(lots::LotContents::caption(m_lot, date, time));
    }
    if (state().repositionKey != QStringLiteral("0") && m_model->rowCount() > 0) {
        const int row = m_model->findRow(LotGridModel::Account, state().repositionKey);
        if (row >= 0) m_grid->setCurrentIndex(m_model->index(row, LotGridModel::Name));
    }
    state().repositionKey = QStringLiteral("0");
}

void ListaLote::reload() {
    m_model->open(m_lot, state().companyCode, state().sortColumn);
    adjustTotals();
    adjustGrid();
}

void ListaLote::adjustTotals() {
    const lots::LotContents contents(store::mainDb(), m_lot, state().companyCode);
    m_count->setText(QString::number(contents.rowCount()) + QLatin1Char(' '));
}

void ListaLote::adjustGrid() {
    // Column widths in twips; 0 hides the column.
    const int widths[LotGridModel::ColumnCount] = {0, 3500, 1300, 2200, 1300, 1200, 0, 0, 0, 0, 800, 0};
    for (int c = 0; c < LotGridModel::ColumnCount; ++c) {
        m_grid->setColumnHidden(c, widths[c] == 0);
        if (widths[c]) m_grid->setColumnWidth(c, widths[c] / kTwipsPerPixel);
    }
    for (int c = 0; c <= LotGridModel::Amount; ++c)
        m_grid->horizontalHeader()->setSectionResizeMode(c, QHeaderView::Fixed);
    if (m_model->rowCount() > 0) {
        const int row = currentRow() >= 0 ? currentRow() : 0;
        m_grid->setCurrentIndex(m_model->index(row, LotGridModel::Name));
    }
    m_grid->setFocus();
}

int ListaLote::currentRow() const {
    const QModelIndex index = m_grid->currentIndex();
    return index.isValid() && index.row() < m_model->rowCount() ? index.row() : -1;
}

void ListaLote::headerClicked(int column) {
    if (m_model->rowCount() > 0) state().sortColumn = m_model->fieldOf(column);
    reload();
}

void ListaLote::sameDueDate() {
    if (m_model->rowCount() == 0) {
        dialogs().inform(QStringLiteral("Não há registros a atualizar..."));
        return;
    }
    for (;;) {
        const std::optional<QString> text =
            dialogs().input({QStringLiteral("Informe a data no formato (dd/mm/aaaa)"), kUpdateTitle, QString()});
        if (!text || text->isEmpty()) {
            dialogs().critical(kNotDone);
            return;
        }
        const lots::DateVerdict verdict = lots::checkDueDate(*text, lots::today());
        switch (lots::askDebitQuestions(verdict.questions)) {
        case lots::DebitAnswer::Retype:
            continue;
        case lots::DebitAnswer::Stopped:
            return;
        case lots::DebitAnswer::Accepted:
            break;
        }
        store::DbError error;
        if (!lots::LotContents(store::mainDb(), m_lot, state().companyCode).setDueDate(*verdict.value, &error))
            showFailure(error, QStringLiteral(" - "));
        reload();
        return;
    }
}

void ListaLote::sameAmount() {
    if (m_model->rowCount() == 0) {
        dialogs().inform(QStringLiteral("Não há registros a atualizar..."));
        return;
    }
    for (;;) {
        const std::optional<QString> text =
            dialogs().input({QStringLiteral("Informe a valor no formato (99999,99)"), kUpdateTitle, QString()});
        if (!text || text->isEmpty()) {
            dialogs().critical(kNotDone);
            return;
        }
        const lots::AmountVerdict verdict = lots::checkAmount(*text);
        switch (lots::askDebitQuestions(verdict.questions)) {
        case lots::DebitAnswer::Retype:
            continue;
        case lots::DebitAnswer::Stopped:
            return;
        case lots::DebitAnswer::Accepted:
            break;
        }
        store::DbError error;
        if (!lots::LotContents(store::mainDb(), m_lot, state().companyCode).setAmount(*verdict.value, &error))
            showFailure(error, QStringLiteral(" - "));
        reload();
        return;
    }
}

void ListaLote::excludeClient() {
    const int row = currentRow();
    if (m_model->rowCount() == 0 || row < 0) {
        dialogs().inform(QStringLiteral("Não há registros a excluir..."));
        return;
    }
    const QString account = m_model->value(row, LotGridModel::Account).toString();
    const QString name = m_model->value(row, LotGridModel::Name).toString();
    if (!dialogs().ask(QStringLiteral("Confirma a exclusão do cliente neste lote?\r\rNome : ") + name +
                       QStringLiteral("\rConta: ") + account))
        return;
    store::DbError error;
    if (!lots::LotContents(store::mainDb(), m_lot, state().companyCode).excludeAccount(account, &error))
        showFailure(error, QStringLiteral(" - "));
    reload();
}

void ListaLote::edit() {
    const int row = currentRow();
    if (m_model->rowCount() == 0 || row < 0) {
        dialogs().critical(QStringLiteral("Não há registro a ser editar..."));
        return;
    }
    const QString account = m_model->value(row, LotGridModel::Account).toString();
    ConsultaRegLote editor(this);
    if (!editor.prepare(m_lot, account)) return;
    state().repositionKey = account;
    execChild(&editor);
}

void ListaLote::includeClient() {
    ZavDialog* picker = WindowCatalog::create(QStringLiteral("Form2"), this);
    if (!picker) return;
    const QString lotText = QString::number(m_lot);
    setTag(lotText);
    picker->setTag(lotText);
    // The picker writes the chosen account into this form's Tag.
    picker->exec();
    delete picker;
    const QString chosen = tag();
    setTag(lotText);
    if (chosen == lotText || chosen.trimmed().isEmpty()) {
        activate();
        return;
    }
    const int row = currentRow();
    if (row >= 0) {
        const qint16 movement = qint16(m_model->value(row, LotGridModel::Movement).toInt());
        lots::LotContents(store::mainDb(), m_lot, state().companyCode)
            .includeClient(lots::chosenAccount(chosen), movement, lots::now());
    }
    activate();
}

void ListaLote::search() {
    const std::optional<QString> text = dialogs().input(
        {QStringLiteral("Informe o número da Conta Corrente"), QStringLiteral("PESQUISA DE CLIENTE"), QString()});
    if (!text || text->isEmpty()) return;
    const QString account = Formata_Conta(*text);
    if (!Valida_Conta(account)) return;
    const int row = m_model->findRow(LotGridModel::Account, account);
    if (row < 0) {
        dialogs().critical(QStringLiteral("Cliente não cadastrado..."));
        return;
    }
    m_grid->setCurrentIndex(m_model->index(row, LotGridModel::Name));
    m_grid->scrollTo(m_grid->currentIndex());
}

ZAV_REGISTER_WINDOW(Lista_Lote, [](QWidget* parent) { return new ListaLote(parent); });

}  // namespace zav::ui
