/*
 * Shows the rows of one lot of the current company and lets the user change, add, remove and find
 * them. activate sets the lock from the lot's remittance file, then fill builds the query, reads
 * the first screen and leaves the count for later. Changes made from this window go to the
 * database through contents(), after which the grid is re-read and counted again. Editing a single
 * row is handed to ConsultaRegLote, with the account kept as the key to come back to. The lock is
 * applied by disabling the changing buttons.
 */
#include "lots/ui/ListaLote.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

#include <functional>
#include <optional>

#include "lots/Clock.h"
#include "lots/DebitRules.h"
#include "lots/LotContents.h"
#include "lots/LotFiles.h"
#include "lots/Money.h"
#include "lots/WindowModes.h"
#include "lots/ui/ConsultaRegLote.h"
#include "lots/ui/LotUi.h"
#include "registers/ui/Form2.h"
#include "registers/ui/NameSearch.h"
#include "services/Dialogs.h"
#include "services/State.h"
#include "store/NameOrder.h"
#include "store/Suporte.h"
#include "widgets/WindowCatalog.h"

namespace zav::ui {

namespace {

const QString kUpdateTitle = QStringLiteral("ATUALIZAR TODOS OS REGISTROS DO LOTE");
const QString kNotDone = QStringLiteral("Procedimento não realizado. \rParâmetro inválido...");

// The buttons the lock disables.
const int kChanging[] = {4, 2, 1, 5, 0};

QString shownDate(const QVariant& v) {
    // Ten characters cover yyyy-MM-dd, so a stored value with a time after the date still parses.
    // Text that is no ISO date is shown as stored instead of blank.
    const QDate d = QDate::fromString(v.toString().left(10), Qt::ISODate);
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : v.toString();
}

// The value every row of the lot is to take, asked again while the user chooses to retype it;
// nothing when no text is given ("not done" shown) or the user stops at a question.
template <typename Value>
std::optional<Value> askValueForAll(
    const QString& prompt, const std::function<lots::DebitVerdict<Value>(const QString&)>& check) {
    for (;;) {
        const std::optional<QString> text = dialogs().input({prompt, kUpdateTitle, QString()});
        // Cancelling and confirming an empty box end the same way, so check never receives an
        // empty text.
        if (!text || text->isEmpty()) {
            dialogs().critical(kNotDone);
            return std::nullopt;
        }
        const lots::DebitVerdict<Value> verdict = check(*text);
        switch (lots::askDebitQuestions(verdict.questions)) {
        case lots::DebitAnswer::Retype:
            // Goes on with the outer loop, not the switch: the prompt comes up again and the new
            // text is checked from the start.
            continue;
        case lots::DebitAnswer::Stopped:
            return std::nullopt;
        case lots::DebitAnswer::Accepted:
            return verdict.value;
        }
    }
}

}  // namespace

ListQuery ListaLote::lotQuery(qint32 lot, qint16 company, bool clientsLead) {
    const Qt::Alignment centre = Qt::AlignCenter;
    ListQuery q;
    // The positions must follow enum Column, because cells are read by it, as in value(row,
    // Account). Columns with no caption and width 0 carry values for the code, such as the
    // creation date for the title. RM_Cod_Movimento stands twice: at Movement for includeClient
    // and at Type for the user.
    q.columns = {
        {QStringLiteral("RM_NSA_Rem"), QString(), 0},
        {QStringLiteral("CL_Nome"), QStringLiteral("Nome"), 3500},
        {QStringLiteral("RM_Cta_Corrente"), QStringLiteral("C.Corrente"), 1300},
        {QStringLiteral("RM_Id_Emp"), QStringLiteral("Id. Na Empresa"), 2200},
        {QStringLiteral("RM_Dta_Vencimento"), QStringLiteral("Vencimento"), 1300, centre,
         [](const QVariant& v) { return v.isNull() ? QString() : shownDate(v); }},
        {QStringLiteral("RM_Vlr_Debito"), QStringLiteral("Valor"), 1200, Qt::AlignRight | Qt::AlignVCenter,
         [](const QVariant& v) {
             // Amounts are stored in centavos: 123456 is shown as 1.234,56. A missing amount stays
             // blank, so it is not mistaken for zero.
             return v.isNull() ? QString() : lots::Money::fromCentavos(v.toLongLong()).format();
         }},
        {QStringLiteral("RM_Dta_Criacao"), QString(), 0},
        {QStringLiteral("RM_Hra_Criacao"), QString(), 0},
        {QStringLiteral("RM_Cod_Movimento"), QString(), 0},
        {QStringLiteral("RM_NSA_Ret"), QString(), 0},
        {QStringLiteral("RM_Cod_Movimento"), QStringLiteral("Tipo"), 800, centre},
    };
    // Positions 4, 5 and 10 are DueDate, Amount and Type; they must move along with the column
    // list.
    q.columns[4].kind = store::CellKind::Date;
    q.columns[5].kind = store::CellKind::Amount;
    q.columns[10].kind = store::CellKind::Integer;
    q.columns[Name].order = store::kClientNameOrder;
    // Sorting by name has its own table order, chosen by clientsLead; the other columns use the
    // plain join set in q.from.
    q.columns[Name].from = lots::LotContents::joinedTables(clientsLead);
    q.from = lots::LotContents::joinedTables(false);
    q.where = QStringLiteral("RM_NSA_Rem = ? AND RM_Cod_Emp = ?");
    // Bound to the two question marks in this order: the lot, then the company.
    q.values = {lot, company};
    q.keyField = QStringLiteral("RM_Cta_Corrente");
    // Rows equal in the sorted column, such as those sharing a due date, get a fixed order from
    // RM_Id.
    q.tieBreak = QStringLiteral("RM_Id");
    q.defaultSort = QStringLiteral("RM_Cta_Corrente");
    // Stands in until fill replaces it with the window's own last count.
    q.count = [] { return qint64(0); };
    return q;
}

ListaLote::ListaLote(qint32 lot, QWidget* parent) : ListWindow(parent), m_lot(lot) {
    setObjectName(QStringLiteral("Lista_Lote"));
    setWindowTitle(QStringLiteral("LOTE"));
    m_totalValue = new QLabel(this);
    m_totalValue->setObjectName(QStringLiteral("lblValorTotal"));
    addFooterWidget(m_totalValue);
    // The number ties a button to its key below, its caption in activate and its place in
    // kChanging, so renumbering one means changing all of these.
    addButton(4, QStringLiteral("Editar"), [this] { edit(); });
    addButton(2, QStringLiteral("Valor Único"), [this] { sameAmount(); });
    addButton(1, twoLineCaption(QStringLiteral("Vencimento Único"), QStringLiteral("< F6 >")),
              [this] { sameDueDate(); });
    addButton(6, QStringLiteral("&Pesquisa(F4)"), [this] { search(); });
    addButton(7, nameSearchCaption(), [this] { searchName(); });
    addButton(5, twoLineCaption(QStringLiteral("&Incluir Cliente"), QStringLiteral("< Ins >")),
              [this] { includeClient(); });
    addButton(0, twoLineCaption(QStringLiteral("&Excluir Cliente"), QStringLiteral("< Del >")),
              [this] { excludeClient(); });
    addExitButton(3, QStringLiteral("Sai&r"));
    addExportButtons([this] { return QStringLiteral("Lote %1").arg(m_lot, 6, 10, QLatin1Char('0')); });
    // The longest bar of all: each button as wide as its own caption, so that it fits the screen.
    for (QPushButton* b : findChildren<QPushButton*>()) b->setMinimumWidth(0);
    bindKey(Qt::Key_F12, 4);
    bindKey(Qt::Key_F5, 2);
    bindKey(Qt::Key_F6, 1);
    bindKey(Qt::Key_F4, 6);
    bindKey(Qt::Key_F3, 7);
    bindKey(Qt::Key_Insert, 5);
    bindKey(Qt::Key_Delete, 0);
    bindKey(Qt::Key_Escape, 3);
    setTotalCaption(QStringLiteral("Total de Clientes:"));
    setFillColumn(Name);  // the button bar is wider than the columns

    // The label is looked up by name; if it is not there, both the hint and the legend are left
    // out.
    if (auto* hint = findChild<QLabel*>(QStringLiteral("Label1"))) {
        hint->setText(QStringLiteral(" Clique sobre o título da coluna para Ordena-la."));
        paintRed(hint);
        // The legend under the hint.
        if (auto* box = qobject_cast<QBoxLayout*>(layout()))
            box->addWidget(redLabel(QStringLiteral(" Tipo 0 - Débito normal ; 1 - Cancelamento."),
                                    QStringLiteral("Label2")));
    }
}

// Made anew on each call, so it takes the database and company of the run at that moment and no
// earlier company lingers in the window.
lots::LotContents ListaLote::contents() const {
    return lots::LotContents(context().db, m_lot, context().company().code);
}

void ListaLote::setLocked(bool locked) {
    m_locked = locked;
    // The two searches and the exit are not in kChanging, so a locked lot can still be browsed and
    // left.
    for (int index : kChanging) button(index)->setEnabled(!locked);
}

void ListaLote::activate() {
    // Checked on each activation, so a remittance file that has appeared or gone since changes the
    // lock. Without a sigla the lock stays as it was, which is open in a new window.
    if (const std::optional<QString> sigla = contents().sigla())
        setLocked(lots::isLotLocked(context().params.remessa, *sigla, m_lot));

    setButtonCaption(4, twoLineCaption(QStringLiteral("&Editar"), QStringLiteral("< F12 >")));
    setButtonCaption(2, twoLineCaption(QStringLiteral("Valor &Único"), QStringLiteral("< F5 >")));
    setButtonCaption(1, twoLineCaption(QStringLiteral("Vencimento Único"), QStringLiteral("< F6 >")));
    setButtonCaption(6, QStringLiteral("&Pesquisa(F4)"));
    setButtonCaption(7, nameSearchCaption());
    setButtonCaption(5, twoLineCaption(QStringLiteral("&Incluir Cliente"), QStringLiteral("< Ins >")));
    setButtonCaption(0, twoLineCaption(QStringLiteral("&Excluir Cliente"), QStringLiteral("< Del >")));
    setButtonCaption(3, twoLineCaption(QStringLiteral("Sai&r"), QStringLiteral("< Esc >")));

    // A sort column already in the state is kept; only an empty one falls back to the account
    // number.
    if (state().sortColumn.isEmpty()) state().sortColumn = QStringLiteral("RM_Cta_Corrente");
    fill();
    // The date and time come from the first row, so this has to follow fill. A lot without rows
    // keeps the title it had.
    if (!isEmpty()) {
        setWindowTitle(lots::LotContents::caption(m_lot, shownDate(model()->value(0, Created)),
                                                  model()->value(0, CreatedTime).toString()));
    }
    // Needs the rows that fill has read. AjustaGrade follows it, because it sets the current
    // column on whichever row is current by then.
    applyRepositionKey();
    AjustaGrade();
}

void ListaLote::fill() {
    // Kept in a member because searchName must look names up with the same choice the grid was
    // sorted by.
    m_clientsLead = contents().clientsLeadNameOrder(model()->pageSize());
    ListQuery q = lotQuery(m_lot, context().company().code, m_clientsLead);
    // Re-sorting keeps the count last made; the count itself follows each re-read.
    q.count = [this] { return m_lastCount; };
    setListQuery(q);
    refill();
    countLater();
}

// Re-reads with the query already in place, where fill would build a new one. It also runs after a
// failed change, so the grid shows what the database really holds.
void ListaLote::again() {
    reload();
    AjustaGrade();
    countLater();
}

// AjustaGrade: the column table, "Nome" the current column, the focus on the grid.
void ListaLote::AjustaGrade() {
    setColumns();
    // Without a current row no cell is chosen and only the focus moves.
    if (const int row = currentRow(); row >= 0) grid()->setCurrentIndex(model()->index(row, Name));
    grid()->setFocus();
}

void ListaLote::headerClicked(int section) {
    // With no rows there is nothing to sort, so a click on a heading reads the lot again instead.
    if (isEmpty()) reload();
    else ListWindow::headerClicked(section);
    AjustaGrade();
}

// AjustaTotais: every row with the lot number, also those whose client left the register.
// Counting a large lot takes a moment, so it follows the first screen.
void ListaLote::countLater() {
    // Cleared at once, so that old totals do not stand beside new rows while the count is pending.
    countLabel()->clear();
    m_totalValue->clear();
    // Numbers the requests so that only the newest one counts. Two calls in a row make requests 1
    // and 2; the first timer finds 1 against 2 and returns, and the lot is counted once.
    const int request = ++m_countRequest;
    // A zero delay runs the count when control is back in the event loop. With this as the context
    // object, Qt drops the call if the window is destroyed first.
    QTimer::singleShot(0, this, [this, request] {
        if (request != m_countRequest) return;
        // Also the number that the query's count function from fill gives out until the next
        // count.
        m_lastCount = contents().rowCount();
        countLabel()->setText(QString::number(m_lastCount) + QLatin1Char(' '));
        m_totalValue->setText(QStringLiteral("Valor total: ") +
                              lots::Money::fromCentavos(contents().totalCentavos()).format());
    });
}

void ListaLote::sameDueDate() {
    if (isEmpty()) {
        dialogs().inform(QStringLiteral("Não há registros a atualizar..."));
        return;
    }
    const std::optional<QDate> date = askValueForAll<QDate>(
        QStringLiteral("Informe a data no formato (dd/mm/aaaa)"),
        [](const QString& text) { return lots::checkDueDate(text, lots::today()); });
    // No accepted date means nothing was written, so the grid needs no re-read.
    if (!date) return;
    store::DbError error;
    if (!contents().setDueDate(*date, &error))
        showFailure(error, QStringLiteral(" - "));
    again();
}

void ListaLote::sameAmount() {
    if (isEmpty()) {
        dialogs().inform(QStringLiteral("Não há registros a atualizar..."));
        return;
    }
    // The same question loop as for the date. checkAmount fits as it is, while the date rule
    // needed a lambda to supply today's date.
    const std::optional<lots::Money> amount = askValueForAll<lots::Money>(
        QStringLiteral("Informe a valor no formato (99999,99)"), &lots::checkAmount);
    if (!amount) return;
    store::DbError error;
    if (!contents().setAmount(*amount, &error))
        showFailure(error, QStringLiteral(" - "));
    again();
}

void ListaLote::excludeClient() {
    const int row = currentRow();
    // A list with rows can still have no current row, so both are tested before a cell is read.
    if (isEmpty() || row < 0) {
        dialogs().inform(QStringLiteral("Não há registros a excluir..."));
        return;
    }
    // Read before the question opens, so the account shown to the user is the one removed.
    const QString account = model()->value(row, Account).toString();
    const QString name = model()->value(row, Name).toString();
    if (!dialogs().ask(QStringLiteral("Confirma a exclusão do cliente neste lote?\r\rNome : ") + name +
                       QStringLiteral("\rConta: ") + account))
        return;
    store::DbError error;
    if (!contents().excludeAccount(account, &error))
        showFailure(error, QStringLiteral(" - "));
    again();
}

void ListaLote::edit() {
    const int row = currentRow();
    if (isEmpty() || row < 0) {
        dialogs().critical(QStringLiteral("Não há registro a ser editar..."));
        return;
    }
    const QString account = model()->value(row, Account).toString();
    ConsultaRegLote editor(this);
    // No row for this account, for example because it was removed after the grid was read: the
    // form is not shown and the grid stays as it is.
    if (!editor.prepare(m_lot, account)) return;
    // Set before the form opens and only when it will open; applyRepositionKey in activate uses
    // the key to return to this account.
    state().repositionKey = account;
    execChild(&editor);
}

void ListaLote::includeClient() {
    // The movement code comes from the row under the cursor, read before the grid is re-read.
    const int row = currentRow();
    const bool hasRow = !isEmpty() && row >= 0;
    // Without a row the code is 0, but the test below then adds nothing: a new client always takes
    // its movement from an existing row.
    const qint16 movement = hasRow ? qint16(model()->value(row, Movement).toInt()) : qint16(0);
    Form2 picker(m_lot, this);
    const bool chose = picker.exec() == QDialog::Accepted;
    const QString chosen = chose ? picker.chosenAccount() : QString();
    if (!chosen.trimmed().isEmpty() && hasRow)
        contents().includeClient(lots::chosenAccount(chosen), movement, lots::now());
    // Runs whatever the picker returned. It checks the lock again and rebuilds the list and its
    // count, which again() would do only in part.
    activate();
}

void ListaLote::search() {
    const std::optional<QString> text = dialogs().input(
        {QStringLiteral("Informe o número da Conta Corrente"), QStringLiteral("PESQUISA DE CLIENTE"), QString()});
    if (!text || text->isEmpty()) return;
    // Formatting comes first, so the account that is validated is also the one searched for.
    const QString account = Formata_Conta(*text);
    if (!Valida_Conta(account)) return;
    if (!moveTo(QStringLiteral("RM_Cta_Corrente"), account))
        dialogs().critical(QStringLiteral("Cliente não cadastrado..."));
}

void ListaLote::searchName() {
    // The first lambda holds this by reference, so it has to live until searchByName returns. That
    // lambda turns the typed name into an account, and the second moves the grid to it.
    const lots::LotContents lot = contents();
    searchByName(
        [&](const QString& typed) { return lot.firstAccountNamed(typed, m_clientsLead); },
        [this](const QString& account) { return moveTo(QStringLiteral("RM_Cta_Corrente"), account); });
}

// The lot travels as the window's mode: EditedLot{37} reaches the constructor as the plain number
// 37.
ZAV_REGISTER_WINDOW_MODES(Lista_Lote, lots::EditedLot, [](lots::EditedLot lot, QWidget* parent) {
    return new ListaLote(qint32(lot), parent);
});

}  // namespace zav::ui
