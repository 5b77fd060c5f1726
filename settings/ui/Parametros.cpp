/*
 * Lets the user edit the run's four path parameters and refuses to close while one of them names
 * nothing that exists. The boxes are filled from the database, not from the run's context. Saving
 * checks the text in the boxes, writes it to the database and then copies it to the context;
 * leaving checks the context alone. The picker writes its answer to both box and context, so a
 * picked path counts for leaving even before it is saved.
 */
#include "settings/ui/Parametros.h"

#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "services/Dialogs.h"
#include "settings/ui/SelecionarCaminho.h"
#include "store/AccountRule.h"
#include "store/ParameterTable.h"
#include "widgets/WindowCatalog.h"

namespace zav::ui {

namespace {

// Ties a box number to its parameter, so loading, saving and picking share one order. Callers
// dereference the result unchecked, so box must be 0 to 3.
QString* parameterField(Parameters& p, int box) {
    switch (box) {
    case 0: return &p.remessa;
    case 1: return &p.retorno;
    case 2: return &p.arquivo;
    case 3: return &p.reimpressao;
    default: return nullptr;
    }
}

// The message for the first of the four values that does not exist; empty when all do.
QString firstMissing(const QStringList& values) {
    // The list must hold exactly this order, which is also that of the boxes; at() needs all four
    // entries to be there.
    const QString& remessa = values.at(0);
    const QString& retorno = values.at(1);
    const QString& arquivo = values.at(2);
    const QString& reimpressao = values.at(3);
    auto native = [](const QString& v) { return QDir::toNativeSeparators(v); };
    // Checked with '/' as separator but shown with the platform's own. The checks stop at the
    // first failure, so the user corrects one parameter at a time.
    if (!store::folderParameterExists(QDir::fromNativeSeparators(remessa)))
        return QStringLiteral("Diretório ") + native(remessa) +
               QStringLiteral(" do parâmetro Remessa não existe ou informação inválida. Favor corrigir.");
    if (!store::folderParameterExists(QDir::fromNativeSeparators(retorno)))
        return QStringLiteral("Diretório ") + native(retorno) +
               QStringLiteral(" do parâmetro Retorno não existe ou informação inválida. Favor corrigir.");
    // The EDI parameter names a file, so it has a check of its own; the other three must be
    // folders.
    if (!store::fileParameterExists(QDir::fromNativeSeparators(arquivo)))
        return QStringLiteral("Arquivo ou Caminho ") + native(arquivo) +
               QStringLiteral(" do parâmetro EDI não existe ou informação inválida. Favor corrigir.");
    if (!store::folderParameterExists(QDir::fromNativeSeparators(reimpressao)))
        return QStringLiteral("Diretório ") + native(reimpressao) +
               QStringLiteral(" do parâmetro Reimpressão não existe ou informação inválida. Favor corrigir.");
    return {};
}

// What the folder's bank asks of a client's account.
QString accountText(const store::AccountRule& rule) {
    // A policy other than Refuse or Warn reads as not checked. An account rule with agency
    // required and Warn gives "Agência e conta do cliente; dígito verificador conferido com
    // aviso."
    const QString check = rule.policy == store::CheckPolicy::Refuse
                              ? QStringLiteral("dígito verificador conferido")
                          : rule.policy == store::CheckPolicy::Warn
                              ? QStringLiteral("dígito verificador conferido com aviso")
                              : QStringLiteral("dígito verificador não conferido");
    return (rule.agencyRequired ? QStringLiteral("Agência e conta do cliente; ")
                                : QStringLiteral("Conta do cliente sem agência; ")) +
           check + QStringLiteral(".");
}

// The folder's bank (its profile), shown only: it is chosen when the database is made and
// changed by `zav banco --codigo`.
void addBankRows(QGridLayout* grid, QWidget* window, const store::FolderBank& folder) {
    auto* label = new QLabel(QStringLiteral("Banco:"), window);
    auto* bank = new QLineEdit(folder.code + QStringLiteral(" - ") + folder.headerName.trimmed() +
                                   QStringLiteral("  (leiaute versão ") + folder.version +
                                   QLatin1Char(')'),
                               window);
    bank->setObjectName(QStringLiteral("TxBanco"));
    bank->setReadOnly(true);
    bank->setFocusPolicy(Qt::NoFocus);
    auto* account = new QLabel(accountText(folder.account), window);
    account->setObjectName(QStringLiteral("LabelConta"));
    // Rows 0 to 3 belong to the parameters, so the bank starts at row 4.
    grid->addWidget(label, 4, 0);
    grid->addWidget(bank, 4, 1);
    grid->addWidget(account, 5, 1);
}

}  // namespace

Parametros::Parametros(QWidget* parent) : ZavDialog(parent) {
    setObjectName(QStringLiteral("Parametros"));
    setWindowTitle(QStringLiteral("PARÂMETROS"));

    const ButtonBar bar =
        newButtonBar(this, {QStringLiteral("&Sair(Esc)"), QStringLiteral("&Salvar")});
    // Room for the two-line captions of the activation.
    for (QPushButton* b : bar.buttons) b->setMinimumHeight(2 * b->fontMetrics().height() + 12);
    auto* grid = new QGridLayout;
    addParameterRows(grid);
    addBankRows(grid, this, context().bank());
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bar.widget);
    layout->addLayout(grid);

    // The positions follow the captions given to newButtonBar(): 0 leaves, 1 saves.
    connect(bar.buttons.at(0), &QPushButton::clicked, this, &Parametros::sair);
    connect(bar.buttons.at(1), &QPushButton::clicked, this, &Parametros::salvar);
    bindFormKey(Qt::Key_F10, [this] { salvar(); });
    bindFormKey(Qt::Key_Escape, [this] { sair(); });
    moveOnEnter();
    // Must come after addParameterRows(), which creates the boxes that load() fills.
    load();
}

// The four parameters, each a label, its box and the "+" that opens the picker for it.
void Parametros::addParameterRows(QGridLayout* grid) {
    const QStringList labels{QStringLiteral("Remessa:"), QStringLiteral("Retorno:"),
                             QStringLiteral("EDI:"), QStringLiteral("Reimpressão:")};
    for (int i = 0; i < 4; ++i) {
        auto* label = new QLabel(labels.at(i), this);
        label->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        auto* box = new QLineEdit(this);
        box->setObjectName(QStringLiteral("Tx%1").arg(i));
        box->setMaxLength(255);
        box->setMinimumWidth(420);
        auto* plus = new QPushButton(QStringLiteral("+"), this);
        // The object names count from different starts: row 2 has Label3, Tx2 and Bt4.
        plus->setObjectName(QStringLiteral("Bt%1").arg(i + 2));
        // Push buttons in a dialog are auto-default, so without this Enter in a box could press a
        // "+" instead of moving on.
        plus->setAutoDefault(false);
        plus->setFixedWidth(32);
        grid->addWidget(label, i, 0);
        grid->addWidget(box, i, 1);
        grid->addWidget(plus, i, 2);
        // Appended in row order, so the index in m_boxes is the box number that parameterField()
        // and pick() expect.
        m_boxes << box;
        connect(plus, &QPushButton::clicked, this, [this, i] { pick(i); });
    }
}

void Parametros::load() {
    const std::optional<Parameters> stored = store::loadParameters(context().db);
    // Without stored parameters the boxes stay empty, and salvar() then asks for them to be
    // filled.
    if (!stored) return;  // errors of the table are not shown here
    Parameters p = *stored;
    for (int i = 0; i < 4; ++i)
        m_boxes.at(i)->setText(QDir::toNativeSeparators(*parameterField(p, i)));
}

void Parametros::activate() {
    unsetCursor();
    setButtonCaption(0, twoLineCaption(QStringLiteral("Sai&r"), QStringLiteral("< Esc >")));
    setButtonCaption(1, twoLineCaption(QStringLiteral("&Salvar"), QStringLiteral("< F10 >")));
}

// Esc and the close box reach a dialog as reject(), so the override makes them pass the same check
// as the leave button.
void Parametros::reject() { sair(); }

void Parametros::salvar() {
    QList<QLineEdit*> empty;
    for (QLineEdit* box : m_boxes) {
        // Blanks alone count as empty, but the text is saved as typed, without trimming.
        if (box->text().trimmed().isEmpty()) empty << box;
    }
    if (!empty.isEmpty()) {
        Message message;
        message.text = QStringLiteral(
                           "Todos os campos de parâmetro devem estar preenchidos com seus "
                           "respectivos caminhos...") +
                       QStringLiteral("\r\n") + QStringLiteral("Favor Corrigir.");
        message.title = kMessageTitle;
        message.icon = Icon::Critical;
        message.defaultButton = 2;
        dialogs().show(message);
        // Each call takes the focus from the one before, so the last empty box ends up with it:
        // with Tx0 and Tx2 empty, the cursor stands in Tx2.
        for (QLineEdit* box : empty) box->setFocus();
        return;
    }
    QStringList texts;
    for (QLineEdit* box : m_boxes) texts << box->text();
    const QString missing = firstMissing(texts);
    if (!missing.isEmpty()) {
        dialogs().plain(missing);
        return;
    }
    Parameters p;
    // Parameters are kept with '/', whatever separator the boxes show.
    for (int i = 0; i < 4; ++i) *parameterField(p, i) = QDir::fromNativeSeparators(texts.at(i));
    // A failed write ends the save quietly; the window stays open and nothing changes.
    RunContext& run = context();
    if (!store::saveParameters(run.db, p)) return;
    // The context changes only after the write succeeded, so the run does not work with values the
    // database failed to take.
    run.paramsInvalid = 0;
    run.params = p;
    // Closes through the base class directly; the values have just been checked, so the leaving
    // rule in sair() is not needed.
    QDialog::accept();
}

void Parametros::sair() {
    RunContext& run = context();
    const Parameters& p = run.params;
    // Looks at the run's parameters, not at the boxes: text typed but not saved neither blocks
    // leaving nor is kept.
    const QString missing = firstMissing({p.remessa, p.retorno, p.arquivo, p.reimpressao});
    if (!missing.isEmpty()) {
        dialogs().plain(missing);
        return;
    }
    run.paramsInvalid = 0;
    // The qualified call matters: plain reject() is the override above, which would call sair()
    // again without end.
    QDialog::reject();
}

// The picker starts at the run's parameter and answers it unchanged when left with Esc; the
// answer becomes the run's parameter at once (saved with the others by Salvar).
void Parametros::pick(int box) {
    // The boxes in the order of the parameters: PR_Remessa, PR_Retorno, PR_Arquivo, PR_Reimpressao.
    static constexpr settings::PickedParameter kPicked[] = {
        settings::PickedParameter::Remessa, settings::PickedParameter::Retorno,
        settings::PickedParameter::Arquivo, settings::PickedParameter::Reimpressao};
    // Indexed by box number, so the array must keep the order of parameterField(): box 2 picks
    // Arquivo.
    SelecionarCaminho picker(kPicked[box], this);
    execChild(&picker);
    const QString result = picker.answer();
    // Replaces whatever was typed in the box, since the picker starts from the context and does
    // not see that text.
    m_boxes.at(box)->setText(QDir::toNativeSeparators(result));
    *parameterField(context().params, box) = result;
}

ZAV_REGISTER_WINDOW(Parametros, [](QWidget* parent) -> ZavDialog* { return new Parametros(parent); });

}  // namespace zav::ui
