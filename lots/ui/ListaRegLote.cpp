#include "lots/ui/ListaRegLote.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include "app/Dialogs.h"
#include "app/State.h"
#include "app/ui/WindowCatalog.h"
#include "lots/LotFiles.h"
#include "lots/ui/LotUi.h"
#include "lots/ui/NewLotFlow.h"
#include "lots/ui/RegisterModes.h"
#include "store/Connection.h"

namespace zav::ui {

namespace {

constexpr int kTwipsPerPixel = 15;

const bool kModes = [] {
    registerLotRegisterMode(1, {QStringLiteral("&Consultar"), false,
                                [](ListaRegLote& form) { form.consult(); }});
    registerLotRegisterMode(2, {QStringLiteral("&Excluir"), false,
                                [](ListaRegLote& form) { form.deleteLine(); }});
    registerLotRegisterMode(3, {QStringLiteral("&Gerar"), false,
                                [](ListaRegLote& form) { form.repeatLine(); }});
    return true;
}();

QStandardItem* centred(const QString& text) {
    auto* item = new QStandardItem(text);
    item->setTextAlignment(Qt::AlignCenter);
    return item;
}

}  // namespace

ListaRegLote::ListaRegLote(QWidget* parent) : ZavDialog(parent) {
    (void)kModes;
    setObjectName(QStringLiteral("Lista_Reg_Lote"));
    setWindowTitle(QStringLiteral("REGISTRO DE LOTES"));

    auto* bar = new QHBoxLayout;
    addBarButton(bar, 1, twoLineCaption(QString(), QStringLiteral("< F10 >")));
    addBarButton(bar, 2, twoLineCaption(QStringLiteral("&Consultar"), QStringLiteral("< F11 >")))->hide();
    addBarButton(bar, 0, twoLineCaption(QStringLiteral("&Cancela"), QStringLiteral("< Esc >")));
    bar->addStretch();

    m_model = new QStandardItemModel(this);
    m_model->setHorizontalHeaderLabels({QStringLiteral("Nr. do Lote"), QStringLiteral("Data de Geração"),
                                        QStringLiteral("RM_Cod_Emp"), QStringLiteral("Tipo"),
                                        QStringLiteral("Total")});
    m_grid = new QTableView;
    m_grid->setObjectName(QStringLiteral("DbGrid1"));
    m_grid->setModel(m_model);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 6);
    m_grid->setMinimumSize(500, 300);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(m_grid);
    layout->addWidget(redLabel(QStringLiteral(" Tipo 0 - Débito normal ; 1 - Cancelamento."),
                               QStringLiteral("Label1")));
    button(2)->hide();  // the buttons are the window's children from here on

    connect(button(1), &QPushButton::clicked, this, &ListaRegLote::ok);
    connect(button(2), &QPushButton::clicked, this, &ListaRegLote::consult);
    connect(button(0), &QPushButton::clicked, this, &QDialog::reject);
    bindKey(this, Qt::Key_F10, 1);
    bindKey(this, Qt::Key_F11, 2);
    bindKey(this, Qt::Key_Escape, 0);
    adjustColumns();
}

void ListaRegLote::activate() {
    const std::optional<LotRegisterMode> mode = lotRegisterMode(tag());
    setButtonCaption(0, twoLineCaption(QStringLiteral("&Cancela"), QStringLiteral("< Esc >")));
    setButtonCaption(1, twoLineCaption(mode ? mode->okCaption : QString(), QStringLiteral("< F10 >")));
    button(2)->setVisible(mode && mode->showsConsult);
    if (mode && mode->showsConsult)
        setButtonCaption(2, twoLineCaption(QStringLiteral("&Consultar"), QStringLiteral("< F11 >")));
    reload();
}

void ListaRegLote::reload() {
    m_lines = lots::registerLines(store::mainDb(), state().companyCode);
    m_model->removeRows(0, m_model->rowCount());
    for (const lots::RegisterLine& line : m_lines) {
        QList<QStandardItem*> items;
        items << centred(QStringLiteral("%1").arg(line.lot, 6, 10, QLatin1Char('0')))
              << centred(line.created.toString(QStringLiteral("dd/MM/yyyy")))
              << new QStandardItem(QString::number(line.company))
              << centred(QString::number(line.movement));
        auto* total = new QStandardItem(line.total ? line.total->currency() : QString());
        total->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        items << total;
        m_model->appendRow(items);
    }
    adjustColumns();
    if (!m_lines.isEmpty()) m_grid->setCurrentIndex(m_model->index(0, 0));
}

void ListaRegLote::adjustColumns() {
    const int widths[] = {2000, 2300, 0, 800, 1800};
    for (int c = 0; c < 5; ++c) {
        m_grid->setColumnHidden(c, widths[c] == 0);
        if (widths[c]) m_grid->setColumnWidth(c, widths[c] / kTwipsPerPixel);
    }
    if (m_model->rowCount() > 0) m_grid->setCurrentIndex(m_model->index(m_grid->currentIndex().isValid()
                                                                            ? m_grid->currentIndex().row()
                                                                            : 0, 0));
    m_grid->setFocus();
}

std::optional<lots::RegisterLine> ListaRegLote::currentLine() const {
    const int row = m_grid->currentIndex().isValid() ? m_grid->currentIndex().row() : 0;
    if (row < 0 || row >= m_lines.size()) return std::nullopt;
    return m_lines.at(row);
}

void ListaRegLote::ok() {
    if (const std::optional<LotRegisterMode> mode = lotRegisterMode(tag()); mode && mode->ok)
        mode->ok(*this);
}

void ListaRegLote::consult() {
    const std::optional<lots::RegisterLine> line = currentLine();
    if (!line) {
        dialogs().critical(QStringLiteral("Não há lote a consultar..."));
        return;
    }
    openLotEditor(this, line->lot, true);
}

void ListaRegLote::deleteLine() {
    const std::optional<lots::RegisterLine> line = currentLine();
    if (!line) {
        dialogs().critical(QStringLiteral("Não há lote a excluir..."));
        return;
    }
    if (!dialogs().ask(QStringLiteral("Confirma a exclusão do lote: %1").arg(line->lot, 6, 10, QLatin1Char('0')),
                       kMessageTitle, false, Icon::Information))
        return;
    store::DbError error;
    if (!lots::deleteRegisterLine(store::mainDb(), *line, lots::companyFolder(state().companyConvenio),
                                  state().companySigla, &error))
        showFailure(error, QStringLiteral(" - "));
    reload();
}

void ListaRegLote::repeatLine() {
    const std::optional<lots::RegisterLine> line = currentLine();
    Gerar_Novo_Lote(this, m_newLot, lots::LotSource::repeatLot(line ? line->lot : 0, false), nullptr);
}

ZAV_REGISTER_WINDOW(Lista_Reg_Lote, [](QWidget* parent) { return new ListaRegLote(parent); });

}  // namespace zav::ui
