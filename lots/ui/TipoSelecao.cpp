#include "lots/ui/TipoSelecao.h"

#include <QButtonGroup>
#include <QFocusEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

#include "lots/Clock.h"
#include "lots/DebitRules.h"
#include "lots/LotCreation.h"
#include "lots/Representation.h"
#include "lots/ui/ListaRegLote.h"
#include "lots/ui/LotUi.h"
#include "lots/ui/NewLotFlow.h"
#include "lots/ui/SelecionaClientes.h"
#include "services/Dialogs.h"
#include "services/State.h"
#include "widgets/KeyFilter.h"
#include "widgets/WindowCatalog.h"

namespace zav::ui {

namespace {

constexpr int kNsaChars = 5;

// A frame of options, one chosen at a time (the first one at first).
QGroupBox* optionFrame(const QString& title, const QList<QRadioButton*>& options, QButtonGroup* group) {
    auto* frame = new QGroupBox(title);
    auto* layout = new QVBoxLayout(frame);
    for (QRadioButton* r : options) {
        layout->addWidget(r);
        group->addButton(r);
    }
    options.first()->setChecked(true);
    return frame;
}

QRadioButton* option(const QString& caption, const QString& name) {
    auto* r = new QRadioButton(caption);
    r->setObjectName(name);
    return r;
}

}  // namespace

TipoSelecao::TipoSelecao(QWidget* parent) : ZavDialog(parent) {
    setObjectName(QStringLiteral("Tipo_Selecao"));
    setWindowTitle(QStringLiteral("TIPO DE SELEÇÃO"));

    auto* bar = new QHBoxLayout;
    addBarButton(bar, 0, twoLineCaption(QStringLiteral("&Ok"), QStringLiteral("< F10 >")));
    addBarButton(bar, 1, twoLineCaption(QStringLiteral("&Cancela"), QStringLiteral("< Esc >")));
    bar->addStretch();
    QGroupBox* selection = buildSelectionFrame();
    QGroupBox* type = buildTypeFrame();
    QHBoxLayout* numberRow = buildNumberRow();
    QHBoxLayout* againRow = buildAgainRow();

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    auto* frames = new QHBoxLayout;
    frames->addWidget(selection);
    frames->addWidget(type);
    layout->addLayout(frames);
    layout->addLayout(numberRow);
    layout->addLayout(againRow);
    connectControls();
}

QGroupBox* TipoSelecao::buildSelectionFrame() {
    m_all = option(QStringLiteral("Todos os Clientes"), QStringLiteral("Option0"));
    m_sameAsEarlier = option(QStringLiteral("Os Mesmos Clientes da Última Seleção"),
                             QStringLiteral("Option1"));
    m_select = option(QStringLiteral("Selecionar"), QStringLiteral("Option2"));
    m_again = option(QStringLiteral("Reapresentar os Recusados de um Retorno"), QStringLiteral("Option3"));
    m_groups << new QButtonGroup(this);
    return optionFrame(QStringLiteral("Tipo de Seleção"), {m_all, m_sameAsEarlier, m_select, m_again},
                       m_groups.last());
}

// The return and the new due date of a lot presented again, typed only for that choice.
QHBoxLayout* TipoSelecao::buildAgainRow() {
    auto* row = new QHBoxLayout;
    m_return = new QLineEdit;
    m_return->setObjectName(QStringLiteral("txtRetorno"));
    m_return->setMaxLength(9);
    m_return->setFixedWidth(80);
    m_due = new QLineEdit;
    m_due->setObjectName(QStringLiteral("txtVencimento"));
    m_due->setMaxLength(10);
    m_due->setFixedWidth(100);
    row->addWidget(new QLabel(QStringLiteral("Retorno Nº")));
    row->addWidget(m_return);
    row->addSpacing(12);
    row->addWidget(new QLabel(QStringLiteral("Vencimento")));
    row->addWidget(m_due);
    row->addStretch();
    m_return->setEnabled(false);
    m_due->setEnabled(false);
    return row;
}

QGroupBox* TipoSelecao::buildTypeFrame() {
    m_normal = option(QStringLiteral("Débito Normal"), QStringLiteral("OptLote0"));
    m_cancellation = option(QStringLiteral("Cancelamento de Débito"), QStringLiteral("OptLote1"));
    m_groups << new QButtonGroup(this);
    return optionFrame(QStringLiteral("Tipo de Lote"), {m_normal, m_cancellation}, m_groups.last());
}

QHBoxLayout* TipoSelecao::buildNumberRow() {
    auto* numberRow = new QHBoxLayout;
    numberRow->addWidget(new QLabel(QStringLiteral("Próximo Nº Lote")));
    m_nsa = new QLineEdit;
    m_nsa->setObjectName(QStringLiteral("txtNSA"));
    m_nsa->setMaxLength(kNsaChars);
    m_nsa->setFixedWidth(80);
    numberRow->addWidget(m_nsa);
    // The progress label beside the number: an empty line of its own would leave a gap under it.
    numberRow->addSpacing(12);
    m_progress = redLabel(QString(), QStringLiteral("Lb"));
    numberRow->addWidget(m_progress, 1);
    return numberRow;
}

// The options' focus rule, the buttons and their keys, and the focus on the lot number.
void TipoSelecao::connectControls() {
    for (QButtonGroup* group : std::as_const(m_groups))
        for (QAbstractButton* r : group->buttons()) r->installEventFilter(this);

    connect(m_again, &QRadioButton::toggled, this, [this](bool on) {
        m_return->setEnabled(on);
        m_due->setEnabled(on);
        m_normal->setEnabled(!on);
        m_cancellation->setEnabled(!on);
    });
    connect(button(0), &QPushButton::clicked, this, &TipoSelecao::ok);
    connect(button(1), &QPushButton::clicked, this, &QDialog::reject);
    bindKey(this, Qt::Key_F10, 0);
    bindKey(this, Qt::Key_Escape, 1);
    // The form-wide filter: quotes dropped and letters raised in "Próximo Nº Lote", typed,
    // pasted or dropped alike; Enter moves on.
    installFormKeyFilter(this);
    m_nsa->setFocus();
}

// Tab or Backtab into a frame lands on its chosen option, so the arrow keys then change the
// choice (from an option that is not chosen they would only move the focus).
bool TipoSelecao::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        auto* radio = qobject_cast<QAbstractButton*>(watched);
        if (radio && !radio->isChecked() &&
            (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)) {
            for (QButtonGroup* group : std::as_const(m_groups)) {
                if (group->buttons().contains(radio) && group->checkedButton()) {
                    QAbstractButton* chosen = group->checkedButton();
                    QMetaObject::invokeMethod(chosen, [chosen, reason] { chosen->setFocus(reason); },
                                              Qt::QueuedConnection);
                    break;
                }
            }
        }
    }
    return ZavDialog::eventFilter(watched, event);
}

void TipoSelecao::activate() {
    setButtonCaption(0, twoLineCaption(QStringLiteral("&Ok"), QStringLiteral("< F10 >")));
    setButtonCaption(1, twoLineCaption(QStringLiteral("&Cancela"), QStringLiteral("< Esc >")));
    m_progress->clear();
    store::DbError error;
    const std::optional<qint64> proposal = lots::proposeLotNumber(context().db, &error);
    if (!proposal) {
        showFailure(error, QStringLiteral(" - "));
        return;
    }
    // Five characters is what the user types; a longer proposal (lot 100000 on) is shown whole,
    // not cut to a number that may belong to another lot.
    const QString text = QString::number(*proposal);
    m_nsa->setMaxLength(std::max(kNsaChars, int(text.size())));
    m_nsa->setText(text);
    m_nsa->selectAll();
}

void TipoSelecao::ok() {
    if (m_nsa->text().trimmed().isEmpty()) m_nsa->setText(QStringLiteral("1"));
    const std::optional<qint32> number = lots::readLotNumber(m_nsa->text());
    if (!number) {
        dialogs().plain(QStringLiteral("Próximo Nº Lote não é valido."));
        m_nsa->setFocus();
        return;
    }
    m_progress->clear();
    store::Database& db = context().db;
    if (lots::lotExists(db, *number)) {
        dialogs().plain(QStringLiteral("Lote Solicitado já existe. Processo cancelado."));
        return;
    }
    if (m_again->isChecked()) {
        presentAgain(*number);
        return;
    }
    const lots::NewLot lot{*number, context().company().code,
                           qint16(m_cancellation->isChecked() ? 1 : 0)};

    if (m_all->isChecked()) {
        Gerar_Novo_Lote(this, lot, lots::LotSource::allClients(), m_progress);
    } else if (m_sameAsEarlier->isChecked()) {
        ListaRegLote registerForm(lots::RegisterAction::Repeat, this);
        registerForm.setNewLot(lot);
        execChild(&registerForm);
    } else {
        state().repositionKey = QStringLiteral("0");
        SelecionaClientes selection(this);
        selection.setNewLot(lot);
        execChild(&selection);
    }
}

// A lot of normal debits, whatever the lot type says: the current company's debits the return
// refused for a reason its bank lets them be presented again.
void TipoSelecao::presentAgain(qint32 lot) {
    bool numbered = false;
    const qint32 returnNumber = m_return->text().trimmed().toInt(&numbered);
    if (!numbered || returnNumber <= 0) {
        dialogs().plain(QStringLiteral("Nº do retorno não é válido."));
        m_return->setFocus();
        return;
    }
    const QDateTime now = lots::now();
    const std::optional<QDate> due = lots::readDate(m_due->text());
    if (!due || *due < now.date()) {
        dialogs().plain(QStringLiteral("Data de vencimento inválida."));
        m_due->setFocus();
        return;
    }
    const lots::PresentAgain again{lot, qint16(context().company().code), *due};
    const lots::PresentAgainOutcome outcome =
        lots::presentAgain(context().db, context().bank(), returnNumber, again, now);
    if (outcome.status != lots::PresentAgainOutcome::Status::Written) {
        dialogs().critical(lots::presentAgainRefusal(outcome, returnNumber));
        return;
    }
    openLotEditor(this, lot, false);
    accept();
}

ZAV_REGISTER_WINDOW(Tipo_Selecao, [](QWidget* parent) { return new TipoSelecao(parent); });

}  // namespace zav::ui
