/*
 * Lists the current company's lots with their totals and applies one action to the chosen line.
 * The action given at opening selects a registered mode, which supplies the Ok caption, the
 * function Ok runs and whether a separate consult button is shown. activate looks the mode up,
 * sets the buttons and reads the list. The actions defined here start from currentLine, which
 * turns the grid's current row into a RegisterLine or into nothing.
 */
#include "lots/ui/ListaRegLote.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

#include "lots/LotFiles.h"
#include "lots/Money.h"
#include "lots/ui/LotUi.h"
#include "lots/ui/NewLotFlow.h"
#include "lots/ui/RegisterModes.h"
#include "services/Dialogs.h"
#include "store/CompanyFolder.h"
#include "widgets/WindowCatalog.h"

namespace zav::ui {

namespace {

// Initialising this constant is what registers the modes, during static initialisation; the true
// it holds carries no information.
const bool kModes = [] {
    using lots::RegisterAction;
    // The false keeps the separate consult button hidden, since Ok already consults in this mode.
    registerLotRegisterMode(RegisterAction::Consult, {QStringLiteral("&Consultar"), false,
                                                      [](ListaRegLote& form) { form.consult(); }});
    registerLotRegisterMode(RegisterAction::Delete, {QStringLiteral("&Excluir"), false,
                                                     [](ListaRegLote& form) { form.deleteLine(); }});
    registerLotRegisterMode(RegisterAction::Repeat, {QStringLiteral("&Gerar"), false,
                                                     [](ListaRegLote& form) { form.repeatLine(); }});
    return true;
}();

// Must follow the column order in registerQuery, as currentLine reads its cells by these
// positions.
enum Column { Lot, Created, Company, Movement, Total, Order };

}  // namespace

ListQuery ListaRegLote::registerQuery(qint16 company) {
    const Qt::Alignment centre = Qt::AlignCenter;
    ListQuery q;
    q.columns = {
        {QStringLiteral("RM_NSA_Rem"), QStringLiteral("Nr. do Lote"), 2000, centre,
         [](const QVariant& v) { return QStringLiteral("%1").arg(v.toLongLong(), 6, 10, QLatin1Char('0')); }},
        {QStringLiteral("date(RM_Dta_Criacao)"), QStringLiteral("Data de Geração"), 2300, centre,
         [](const QVariant& v) {
             const QDate d = QDate::fromString(v.toString(), Qt::ISODate);
             return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : v.toString();
         }},
        {QStringLiteral("RM_Cod_Emp"), QString(), 0},
        {QStringLiteral("RM_Cod_Movimento"), QStringLiteral("Tipo"), 800, centre},
        {QStringLiteral("sum(RM_Vlr_Debito)"), QStringLiteral("Total"), 1800,
         Qt::AlignRight | Qt::AlignVCenter,
         [](const QVariant& v) {
             // SQL's sum is null when every amount in the group is null; that line shows a blank
             // total, not zero.
             return v.isNull() ? QString() : lots::Money::fromCentavos(v.toLongLong()).currency();
         }},
        // The order: highest lot first.
        {QStringLiteral("-RM_NSA_Rem"), QString(), 0},
    };
    q.columns[Lot].kind = store::CellKind::Integer;
    q.columns[Created].kind = store::CellKind::Date;
    q.columns[Movement].kind = store::CellKind::Integer;
    q.columns[Total].kind = store::CellKind::Amount;
    q.from = QStringLiteral("ZAV_Remessas");
    q.where = QStringLiteral("RM_Cod_Emp = ?");
    q.values = {company};
    // One line for each combination, not for each lot: if lot 37 held rows of movement 0 and of
    // movement 1, it would take two lines, each with its own total.
    q.groupBy = QStringLiteral("RM_NSA_Rem, date(RM_Dta_Criacao), RM_Cod_Emp, RM_Cod_Movimento");
    q.keyField = QStringLiteral("RM_NSA_Rem");
    q.numericKey = true;
    q.tieBreak = QStringLiteral("date(RM_Dta_Criacao)");
    // Sorting on the negated number puts lot 38, as -38, ahead of lot 37, as -37.
    q.defaultSort = QStringLiteral("-RM_NSA_Rem");
    return q;
}

ListaRegLote::ListaRegLote(lots::RegisterAction action, QWidget* parent)
    : ListWindow(parent), m_action(action) {
    (void)kModes;
    setObjectName(QStringLiteral("Lista_Reg_Lote"));
    setWindowTitle(QStringLiteral("REGISTRO DE LOTES"));
    // The first line of the caption is empty until activate fills it from the mode.
    addButton(1, twoLineCaption(QString(), QStringLiteral("< F10 >")), [this] { ok(); });
    // Hidden from the start; activate shows it only for a mode that asks for it.
    addButton(2, twoLineCaption(QStringLiteral("&Consultar"), QStringLiteral("< F11 >")),
              [this] { consult(); })->hide();
    addExitButton(0, twoLineCaption(QStringLiteral("&Cancela"), QStringLiteral("< Esc >")));
    addExportButtons([] { return QStringLiteral("Registro de Lotes"); });
    bindKey(Qt::Key_F10, 1);
    bindKey(Qt::Key_F11, 2);
    bindKey(Qt::Key_Escape, 0);
    // The register has no count and no sorting by headings.
    if (auto* hint = findChild<QLabel*>(QStringLiteral("Label1"))) {
        hint->setText(QStringLiteral(" Tipo 0 - Débito normal ; 1 - Cancelamento."));
        paintRed(hint);
    }
    countLabel()->hide();
    grid()->horizontalHeader()->setSectionsClickable(false);
}

void ListaRegLote::activate() {
    // An action with no registered mode gives nothing here: Ok then has no action text, the
    // consult button stays hidden and ok() does nothing.
    const std::optional<LotRegisterMode> mode = lotRegisterMode(m_action);
    setButtonCaption(0, twoLineCaption(QStringLiteral("&Cancela"), QStringLiteral("< Esc >")));
    setButtonCaption(1, twoLineCaption(mode ? mode->okCaption : QString(), QStringLiteral("< F10 >")));
    button(2)->setVisible(mode && mode->showsConsult);
    if (mode && mode->showsConsult)
        setButtonCaption(2, twoLineCaption(QStringLiteral("&Consultar"), QStringLiteral("< F11 >")));
    // Built on each activation, so the list follows the company that is current then.
    setListQuery(registerQuery(context().company().code));
    refill();
}

std::optional<lots::RegisterLine> ListaRegLote::currentLine() const {
    const int row = currentRow();
    if (isEmpty() || row < 0) return std::nullopt;
    lots::RegisterLine line;
    line.lot = qint32(model()->value(row, Lot).toLongLong());
    // Parsed as ISO because the model is read for the stored value, not for the dd/MM/yyyy text
    // the grid shows.
    line.created = QDate::fromString(model()->value(row, Created).toString(), Qt::ISODate);
    line.company = qint16(model()->value(row, Company).toInt());
    line.movement = qint16(model()->value(row, Movement).toInt());
    const QVariant total = model()->value(row, Total);
    // A null total leaves the field unset, which keeps it apart from a total of zero.
    if (!total.isNull()) line.total = lots::Money::fromCentavos(total.toLongLong());
    return line;
}

void ListaRegLote::ok() {
    // Tests the function as well as the mode, because calling an empty std::function would throw.
    if (const std::optional<LotRegisterMode> mode = lotRegisterMode(m_action); mode && mode->ok)
        mode->ok(*this);
}

// Runs from Ok in the Consult mode and from the F11 button in modes that show it.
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
    // The question names the lot number alone, while the deletion below receives the whole line
    // with its creation day and movement.
    if (!dialogs().ask(QStringLiteral("Confirma a exclusão do lote: %1").arg(line->lot, 6, 10, QLatin1Char('0')),
                       kMessageTitle, false, Icon::Information))
        return;
    const RunContext& run = context();
    const QString companyFolder = store::companyFolderIn(run.folder, run.company().convenio);
    store::DbError error;
    // A failure is reported and the list is still read again below, so it shows what is left in
    // the register.
    if (!lots::deleteRegisterLine(run.db, *line, companyFolder, run.company().sigla, &error))
        showFailure(error, QStringLiteral(" - "));
    reload();
}

void ListaRegLote::repeatLine() {
    const std::optional<lots::RegisterLine> line = currentLine();
    // With no current line the lot passed on is 0. Unlike consult and deleteLine, this method
    // shows no message of its own and leaves that case to Gerar_Novo_Lote.
    Gerar_Novo_Lote(this, m_newLot, lots::LotSource::repeatLot(line ? line->lot : 0, false), nullptr);
}

// The mode value is the action itself, so the same window class serves each use of the register.
ZAV_REGISTER_WINDOW_MODES(Lista_Reg_Lote, lots::RegisterAction,
                          [](lots::RegisterAction action, QWidget* parent) -> ZavDialog* {
                              return new ListaRegLote(action, parent);
                          });

}  // namespace zav::ui
