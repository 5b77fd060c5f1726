/*
 * Edits one debit row of a lot in a dialog where typing is open in two boxes, the due date and the
 * amount. The opener calls prepare first, which loads the row into m_record and fills the boxes;
 * activate then finishes the display and selects the due date. Leaving either box tidies what was
 * typed. save puts both values through the date and amount rules, asks their questions, writes the
 * row and closes as accepted. Numbered boxes live in m_tx, so the build methods must run before
 * anything calls box(n).
 */
#include "lots/ui/ConsultaRegLote.h"

#include <QApplication>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "lots/Clock.h"
#include "lots/DebitRules.h"
#include "lots/ui/LotUi.h"
#include "services/Dialogs.h"
#include "store/Suporte.h"
#include "widgets/KeyFilter.h"
#include "widgets/WindowCatalog.h"

namespace zav::ui {

namespace {

// Empty text gives false, so an empty date box is never normalised. Separators fail as well: 1005
// passes and 10/05 does not.
bool digitsOnly(const QString& text) {
    if (text.isEmpty()) return false;
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

// Boxes made here stay out of m_tx, so box(n) cannot find them and the number filter set in
// connectControls does not reach them.
QLineEdit* readOnlyBox(const QString& name) {
    auto* box = new QLineEdit;
    box->setObjectName(name);
    box->setReadOnly(true);
    box->setFocusPolicy(Qt::NoFocus);
    return box;
}

// Asks a rule's questions about the value in box: true to go on. A user who chooses to retype
// finds the box focused with its text selected.
bool acceptedIn(QLineEdit* box, const QList<lots::DebitQuestion>& questions) {
    switch (lots::askDebitQuestions(questions)) {
    case lots::DebitAnswer::Retype:
        box->setFocus();
        box->selectAll();
        return false;
    case lots::DebitAnswer::Stopped:
        return false;
    case lots::DebitAnswer::Accepted:
        return true;
    }
    // An answer outside the three cases counts as a refusal, so nothing is saved on it.
    return false;
}

}  // namespace

// Makes a box and files it in m_tx under its number, which also gives the object name: 15 becomes
// Tx15. The box has no parent yet; the layout that takes it passes it to the dialog.
QLineEdit* ConsultaRegLote::addBox(int index, int maxLength, bool editable) {
    auto* box = new QLineEdit;
    box->setObjectName(QStringLiteral("Tx%1").arg(index));
    // Zero means no limit of its own. Handed to setMaxLength, it would make a box that holds no
    // text at all.
    if (maxLength > 0) box->setMaxLength(maxLength);
    if (!editable) {
        box->setReadOnly(true);
        box->setFocusPolicy(Qt::NoFocus);
    }
    m_tx.insert(index, box);
    return box;
}

ConsultaRegLote::ConsultaRegLote(QWidget* parent) : ZavDialog(parent) {
    setObjectName(QStringLiteral("Consulta_Reg_Lote"));
    setWindowTitle(QStringLiteral("CONSULTANDO..."));

    QHBoxLayout* bar = buildBar();
    QGridLayout* grid = buildClientGrid();
    QHBoxLayout* values = buildValueRow();
    QGroupBox* answer = buildAnswerFrame();
    // The build methods come before this point because they fill m_tx and the answer fields.
    // connectControls comes last, as it looks up boxes 15 and 16, and box(n) gives null for a
    // number not yet added.
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addLayout(grid);
    layout->addLayout(values);
    layout->addWidget(answer);
    connectControls();
}

// Salvar and Sair, then the lot and its movement, shown only.
QHBoxLayout* ConsultaRegLote::buildBar() {
    auto* bar = new QHBoxLayout;
    addBarButton(bar, 1, twoLineCaption(QStringLiteral("&Salvar"), QStringLiteral("< F10 >")));
    addBarButton(bar, 0, twoLineCaption(QStringLiteral("Sai&r"), QStringLiteral("< Esc >")));
    bar->addSpacing(20);
    bar->addWidget(new QLabel(QStringLiteral("Lote:")));
    bar->addWidget(addBox(1));
    bar->addWidget(new QLabel(QStringLiteral("Movimento:")));
    bar->addWidget(addBox(6));
    box(1)->setFixedWidth(80);
    box(6)->setMinimumWidth(230);
    return bar;
}

QGridLayout* ConsultaRegLote::buildClientGrid() {
    auto* grid = new QGridLayout;
    auto row = [&](int r, const QString& caption, QWidget* w) {
        grid->addWidget(new QLabel(caption), r, 0);
        grid->addWidget(w, r, 1);
    };
    row(0, QStringLiteral("Nome do Cliente......................:"), addBox(0));
    row(1, QStringLiteral("Conta Corrente.......................:"), addBox(3));
    row(2, QStringLiteral("Identificação do cliente na empresa..:"), addBox(2));
    row(3, QStringLiteral("Cnpj / Cpf do Cliente................:"), addBox(5));
    box(0)->setMinimumWidth(320);
    return grid;
}

// The two boxes that can be changed: the due date and the amount.
QHBoxLayout* ConsultaRegLote::buildValueRow() {
    auto* values = new QHBoxLayout;
    values->addWidget(new QLabel(QStringLiteral("Vencimento:")));
    // Ten characters hold a full date written dd/mm/yyyy.
    values->addWidget(addBox(15, 10, true));
    values->addSpacing(20);
    values->addWidget(new QLabel(QStringLiteral("Valor:")));
    values->addWidget(addBox(16, 15, true));
    values->addStretch();
    box(15)->setAlignment(Qt::AlignRight);
    box(16)->setAlignment(Qt::AlignRight);
    box(15)->setFixedWidth(110);
    box(16)->setFixedWidth(150);
    return values;
}

// The bank's answer to the row, shown only.
QGroupBox* ConsultaRegLote::buildAnswerFrame() {
    auto* answer = new QGroupBox(QStringLiteral("Retorno"));
    answer->setObjectName(QStringLiteral("FrameRetorno"));
    auto* ag = new QGridLayout(answer);
    m_code = readOnlyBox(QStringLiteral("txtFields7"));
    m_code->setMaxLength(2);
    m_code->setFixedWidth(40);
    m_description = new QPlainTextEdit;
    m_description->setObjectName(QStringLiteral("Tx4"));
    m_description->setReadOnly(true);
    m_description->setFocusPolicy(Qt::NoFocus);
    // Room for two lines of text plus a margin: a line spacing of 16 pixels gives 16 * 2 + 12 =
    // 44.
    m_description->setFixedHeight(m_description->fontMetrics().lineSpacing() * 2 + 12);
    m_processed = readOnlyBox(QStringLiteral("txtFields9"));
    m_file = readOnlyBox(QStringLiteral("txtFields0"));
    // Unlike the other answer boxes this one is numbered, so prepare reaches it as box(10).
    auto* nsa = addBox(10);
    auto arow = [&](int r, const QString& caption, QWidget* w) {
        ag->addWidget(new QLabel(caption), r, 0);
        ag->addWidget(w, r, 1);
    };
    arow(0, QStringLiteral("Código...................:"), m_code);
    arow(1, QStringLiteral("Descrição................:"), m_description);
    arow(2, QStringLiteral("Data de Processamento....:"), m_processed);
    arow(3, QStringLiteral("Nome do Arquivo..........:"), m_file);
    arow(4, QStringLiteral("Nº Seqüêncial do Arquivo.:"), nsa);
    return answer;
}

// The buttons and their keys, the key filters, and the focus on the due date.
void ConsultaRegLote::connectControls() {
    connect(button(1), &QPushButton::clicked, this, &ConsultaRegLote::save);
    connect(button(0), &QPushButton::clicked, this, &QDialog::reject);
    bindKey(this, Qt::Key_F10, 1);
    bindKey(this, Qt::Key_Escape, 0);

    installFormKeyFilter(this);
    for (QLineEdit* b : m_tx) installNumberFilter(b);
    // These two send their events through eventFilter, where losing the focus starts leaveDueDate
    // or leaveAmount.
    box(15)->installEventFilter(this);
    box(16)->installEventFilter(this);
    setTabOrder(box(15), box(16));
    box(15)->setFocus();
}

// When no row is found, m_record is empty and the boxes keep what they had, so the opener must not
// show the form after a false result.
bool ConsultaRegLote::prepare(qint32 lot, const QString& account) {
    m_record = lots::loadDebitRecord(context().db, lot, account);
    if (!m_record) return false;
    const lots::DebitRecord& r = *m_record;
    // Lot 37 is shown as 000037; a number of more than six digits is shown whole.
    box(1)->setText(QStringLiteral("%1").arg(lot, 6, 10, QLatin1Char('0')));
    // Zero is the normal debit; every other code is shown as a cancellation.
    box(6)->setText(r.movement == 0 ? QStringLiteral("DÉBITO NORMAL")
                                    : QStringLiteral("CANCELAMENTO DE DÉBITO"));
    // A row with no return number leaves the box empty instead of showing 000000.
    if (r.returnNsa) box(10)->setText(QStringLiteral("%1").arg(*r.returnNsa, 6, 10, QLatin1Char('0')));
    // The bound boxes.
    box(3)->setText(r.account);
    box(2)->setText(r.idEmp);
    box(5)->setText(r.cnpj);
    box(15)->setText(r.dueDate);
    // The amount goes in unformatted here; activate gives it the display format through
    // leaveAmount. A row without an amount leaves the box empty.
    box(16)->setText(r.amount ? r.amount->plain() : QString());
    m_code->setText(r.returnCode);
    m_processed->setText(r.processingDate);
    m_file->setText(r.returnFile);
    return true;
}

void ConsultaRegLote::activate() {
    // Takes off one wait cursor an opener may have set; Qt ignores the call when none is set.
    QApplication::restoreOverrideCursor();
    setButtonCaption(1, twoLineCaption(QStringLiteral("&Salvar"), QStringLiteral("< F10 >")));
    setButtonCaption(0, twoLineCaption(QStringLiteral("Sai&r"), QStringLiteral("< Esc >")));
    leaveAmount();
    if (!m_record) return;
    // The register's name and number win over the number stored in the row, which prepare put in
    // box 5. save writes the text of box 5 back, so for a client that was found the row also
    // receives the register's number.
    if (m_record->clientFound) {
        box(0)->setText(m_record->clientName);
        box(5)->setText(m_record->clientCnpj);
    }
    m_description->setPlainText(m_record->returnDescription);
    box(15)->setFocus();
    box(15)->selectAll();
}

bool ConsultaRegLote::eventFilter(QObject* watched, QEvent* event) {
    // Leaving a box, not a message box taking the focus for a while.
    if (event->type() == QEvent::FocusOut &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::ActiveWindowFocusReason &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
        if (watched == box(15)) leaveDueDate();
        else if (watched == box(16)) leaveAmount();
    }
    // The event is passed on after the tidying, so the base class still decides whether the box
    // receives it.
    return ZavDialog::eventFilter(watched, event);
}

void ConsultaRegLote::leaveDueDate() {
    QLineEdit* due = box(15);
    // Text with separators is left as typed and is judged in save by checkDueDate.
    if (!digitsOnly(due->text())) return;
    QString message;
    const QString normalised = Normaliza_Data(due->text(), lots::today(), &message);
    // The result replaces the digits even when a message comes with it. save differs here: it
    // keeps the digits in that case.
    due->setText(normalised);
    if (!message.isEmpty()) dialogs().inform(message);
}

void ConsultaRegLote::leaveAmount() {
    QLineEdit* amount = box(16);
    // Text that is no amount stays as typed for the questions in save. Formatted text such as
    // 1.234,56 is what save later hands to checkAmount, so that rule must accept the display
    // format.
    if (const std::optional<lots::Money> m = lots::Money::parse(amount->text()))
        amount->setText(m->format());
}

void ConsultaRegLote::save() {
    QLineEdit* dueBox = box(15);
    QLineEdit* amountBox = box(16);
    // A box still being typed in is left first, as a click on the button would; but digits that
    // make no date stay as typed for the question below: saving never turns a typo into today.
    if (dueBox->hasFocus() && digitsOnly(dueBox->text())) {
        QString message;
        const QString normalised = Normaliza_Data(dueBox->text(), lots::today(), &message);
        if (message.isEmpty()) dueBox->setText(normalised);
    }
    if (amountBox->hasFocus()) leaveAmount();

    const lots::DateVerdict date = lots::checkDueDate(dueBox->text(), lots::today());
    // The date is settled before the amount is looked at. Retype or stop at either one ends the
    // save with the form open and nothing written.
    if (!acceptedIn(dueBox, date.questions)) return;
    const lots::AmountVerdict amount = lots::checkAmount(amountBox->text());
    if (!acceptedIn(amountBox, amount.questions)) return;
    if (!m_record) return;
    store::DbError error;
    // Both values are dereferenced without a further test, so a verdict whose questions are
    // accepted must carry its value.
    if (!lots::saveDebitRecord(context().db, m_record->id, *date.value, *amount.value,
                               box(5)->text(), &error)) {
        // A failed write keeps the form open with the typed values still in the boxes.
        showFailure(error, QStringLiteral(" ==> "));
        return;
    }
    accept();
}

// A form made through the catalog has no row until prepare is called; until then activate and save
// stop at their m_record tests.
ZAV_REGISTER_WINDOW(Consulta_Reg_Lote, [](QWidget* parent) { return new ConsultaRegLote(parent); });

}  // namespace zav::ui
