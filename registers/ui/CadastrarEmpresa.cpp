/*
 * Builds the company form around the folder's bank, shows one registers::Company in it and saves
 * it. m_company holds the row: prepareInclude() takes it from newCompany(), prepareConsult() from
 * the store, and showCompany() copies it into the boxes. salvar() puts the editable boxes into a
 * copy, so the code and the bank fields travel unchanged from the loaded row. Boxes 12 to 14 are
 * created only for a bank with a commitment, and box(12) being null stands for the absence of all
 * three.
 */
#include "registers/ui/CadastrarEmpresa.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "registers/ui/FormSupport.h"
#include "services/Dialogs.h"
#include "widgets/KeyFilter.h"
#include "widgets/WindowCatalog.h"
#include "widgets/WindowKeys.h"

namespace zav::ui {

CadastrarEmpresa::CadastrarEmpresa(QWidget* parent) : ZavDialog(parent) {
    setWindowTitle(QStringLiteral("EMPRESA"));
    auto* layout = new QVBoxLayout(this);

    addFormButtons(this, layout, [this] { salvar(); });

    auto* grid = new QGridLayout;
    struct Field {
        int index;
        const char* label;
        int maxLength;
        bool editable;
    };
    // The folder's bank gives its agreement codes' length (six for Corvelta (857)).
    const int agreementLength = context().bank().agreementLength;
    // The order here is the order on screen, while the index is the box's key and object name, so
    // the two need not agree. A length of 0 sets no limit of the form's own.
    const Field fields[] = {
        {0, "Empresa:", 20, true},        {1, "Nº Convênio:", agreementLength, true},
        {2, "Sigla:", 2, true},           {4, "Cód. Banco:", 3, false},
        {11, "Nome do Banco:", 15, false}, {5, "Lay-Out:", 2, false},
        {10, "Tipo de Serviço:", 0, false}, {7, "Moeda:", 2, false},
    };
    int row = 0;
    // The labels are plain char literals with accented letters, hence fromUtf8().
    for (const Field& f : fields)
        m_boxes.insert(f.index, addFormBox(this, grid, row++, f.index, QString::fromUtf8(f.label),
                                           f.maxLength, f.editable,
                                           f.index == 7 ? QStringLiteral(" - Real") : QString()));
    // Caixa's header takes the commitment account and the two environments from the company.
    if (context().bank().commitment) {
        // The 16 characters are agency 4, operation 3, account 8 and digit 1, as the message in
        // salvar() spells out.
        const Field commitment[] = {{12, "Conta Compromisso:", 16, true},
                                    {13, "Ambiente Empresa:", 1, true},
                                    {14, "Ambiente Banco:", 1, true}};
        // The row counter runs on: the eight fields above fill rows 0 to 7, so these three take
        // rows 8 to 10.
        for (const Field& f : commitment)
            m_boxes.insert(f.index, addFormBox(this, grid, row++, f.index, QString::fromUtf8(f.label), f.maxLength,
                                               true, f.index == 12 ? QStringLiteral(" agência, operação, conta, dígito")
                                                                   : QStringLiteral(" P produção, T teste")));
        installNumberFilter(m_boxes.value(12));
    }
    grid->setColumnStretch(2, 1);
    layout->addLayout(grid);
    setTabOrder(m_boxes.value(0), m_boxes.value(1));
    setTabOrder(m_boxes.value(1), m_boxes.value(2));

    installFormKeyFilter(this);
    // An agreement of digits, unless the bank gives agreements with letters.
    if (context().bank().agreementDigitsOnly) installNumberFilter(m_boxes.value(1));
    auto* keys = new WindowKeys(this);
    keys->bind(Qt::Key_F10, [this] { salvar(); });
}

// m_include is set apart from the row's code, so it stays true from one saved company to the next.
// The wait cursor runs until activate().
void CadastrarEmpresa::prepareInclude() {
    m_include = true;
    m_company = registers::newCompany(context().db);
    m_waitCursor.start();
    showCompany();
}

// A code with no row gives a default Company, and the form is still in consult mode, so a
// completed save closes it.
void CadastrarEmpresa::prepareConsult(qint64 code) {
    m_include = false;
    m_company = registers::loadCompany(context().db, code).value_or(registers::Company{});
    showCompany();
}

void CadastrarEmpresa::activate() {
    m_waitCursor.stop();
    showFormButtonCaptions(this);
    box(0)->setFocus();
}

// Fills every box from m_company. The bank's own values must come last, because they replace what
// the row has just put in boxes 4, 11 and 5.
void CadastrarEmpresa::showCompany() {
    const registers::Company& c = m_company;
    const std::pair<int, QString> values[] = {{0, c.nome},      {1, c.convenio}, {2, c.sigla},
                                              {4, c.codBanco},  {11, c.nmeBanco}, {5, c.layOut},
                                              {10, c.servico},  {7, c.moeda}};
    for (const auto& [index, text] : values) box(index)->setText(text);
    if (box(12)) {
        box(12)->setText(c.commitmentAccount);
        // An empty environment is shown as P, so a save then stores P unless the user changes it.
        box(13)->setText(c.companyEnvironment.isEmpty() ? QStringLiteral("P") : c.companyEnvironment);
        box(14)->setText(c.bankEnvironment.isEmpty() ? QStringLiteral("P") : c.bankEnvironment);
    }
    // A real bank's folder: its own code, name and version, whatever the row's defaults say.
    const store::FolderBank& bank = context().bank();
    // This changes the display only: salvar() does not read these three boxes, and m_company keeps
    // the row's values.
    if (!bank.formShowsRowBank) {
        box(4)->setText(bank.code);
        box(11)->setText(bank.headerName);
        box(5)->setText(bank.version);
    }
}

// Checks the boxes, then saves a copy of the row, and moves on or closes according to the result
// and the mode. As askToCorrect() may reject the form, each refusal returns straight after it.
void CadastrarEmpresa::salvar() {
    const QString convenio = box(1)->text();
    // An agreement code that is no number could name no folder: refused like an empty one,
    // before anything is written.
    if (convenio.trimmed().isEmpty() || !registers::agreementAccepted(context().bank(), convenio)) {
        askToCorrect(this, QStringLiteral("Nº de Convênio inválido..."), box(1));
        return;
    }
    if (box(2)->text().trimmed().isEmpty()) {
        askToCorrect(this, QStringLiteral("Sigla inválida..."), box(2));
        return;
    }
    // Work goes on in a copy, so a refused check or a failed save leaves m_company as it was.
    registers::Company company = m_company;
    company.nome = box(0)->text();
    company.convenio = convenio;
    company.sigla = box(2)->text();
    if (box(12)) {
        company.commitmentAccount = box(12)->text();
        company.companyEnvironment = box(13)->text();
        company.bankEnvironment = box(14)->text();
        // The fault is judged on the values just typed, and its kind decides which box gets the
        // focus.
        switch (registers::commitmentFault(company)) {
        case registers::CommitmentFault::Agreement:
            askToCorrect(this, QStringLiteral("Nº de Convênio inválido: código (6 algarismos), tipo de compromisso 11 "
                                              "e número do compromisso (4 algarismos)..."), box(1));
            return;
        case registers::CommitmentFault::Account:
            askToCorrect(this, QStringLiteral("Conta do compromisso inválida: agência (4), operação (3), conta (8) "
                                              "e dígito (1)..."), box(12));
            return;
        case registers::CommitmentFault::Environment:
            // One fault covers both environments, so the company box is tested again to find which
            // to correct. With "P" or "t" there, the test passes and box 14 is picked; with "X" it
            // fails and box 13 is picked. A blank passes too, since contains() is true for an
            // empty string.
            askToCorrect(this, QStringLiteral("Ambiente inválido: P (produção) ou T (teste)..."),
                         QStringLiteral(" PT").contains(box(13)->text().trimmed().toUpper().left(1)) &&
                                 box(13)->text().trimmed().size() <= 1
                             ? box(14)
                             : box(13));
            return;
        case registers::CommitmentFault::None:
            break;
        }
    }
    const registers::CompanySaveResult result =
        registers::saveCompany(context().db, company, context().folder);
    if (result.status == registers::CompanySave::Failed) {
        dialogs().critical(QStringLiteral("Contrato já cadastrado..."));
        return;
    }
    m_company = company;  // the row is written: a second save edits it
    // The row is saved but the form stays open with its text, in either mode, and no new row is
    // started.
    if (result.status == registers::CompanySave::FolderExisted) return;
    // A fresh newCompany() replaces the saved row, so the next save does not write over it.
    if (m_include) {
        m_company = registers::newCompany(context().db);
        showCompany();
        box(0)->setFocus();
    } else {
        accept();
    }
}

ZAV_REGISTER_WINDOW(Cadastrar_Empresa, [](QWidget* parent) { return new CadastrarEmpresa(parent); });

}  // namespace zav::ui
