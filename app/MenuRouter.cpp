/*
 * Turns a choice in the main menu into its database checks and then into a window, the help or the
 * EDI program. A key is looked up in the static node table to get an action, and run() sends that
 * action either straight to a window or through runChecked(), whose queries must pass first.
 * Windows are reached through the host, which is asked whether it has the window before it is told
 * to open it. Failures are shown here through the dialogs, so the caller gets just an Outcome and
 * has nothing left to report. Lists and the host share state().repositionKey, which must be set
 * before the list opens.
 */
#include "app/MenuRouter.h"

#include <QDir>
#include <QFileInfo>

#include "app/EdiRun.h"
#include "app/WindowHost.h"
#include "services/Dialogs.h"
#include "services/State.h"
#include "services/RunContext.h"
#include "store/ErrorText.h"
#include "store/FolderBank.h"
#include "store/ParameterTable.h"

namespace zav {

namespace {

// The two parts are parted by CR LF, so a button shows its caption above its shortcut, as in
// "&Processar" over "< F10 >".
QString twoLines(const QString& caption, const QString& key) {
    return caption + QStringLiteral("\r\n") + key;
}

// A failed check stops the command; a failed query is reported as "number - description".
enum class Check { Passed, Failed, Error };

}  // namespace

// The context, dialogs and host are kept as references, so all three must outlive the router.
MenuRouter::MenuRouter(RunContext& context, Dialogs& dialogs, WindowHost& host)
    : m_context(context), m_dialogs(dialogs), m_host(host) {}

// The table is built on the first call and shared from then on, so references to its nodes stay
// valid while the program runs.
const QList<MenuNode>& MenuRouter::nodes() {
    using A = MenuAction;
    // The order of this list is not the order of the position numbers or the keys: 27 stands
    // between 19 and 20, 28 comes before 26, and C2 comes before C1. Each parentKey names a node
    // higher up in the list, as D4 names D3 and D3 names D, so nodes added in this order find
    // their parent already there. Keep that rule when inserting a node.
    static const QList<MenuNode> list = {
        {1, QStringLiteral("A"), QStringLiteral("Empresa"), {}, A::Companies},
        {2, QStringLiteral("B"), QStringLiteral("Cadastrar"), {}, A::Group},
        {3, QStringLiteral("B1"), QStringLiteral("Clientes"), QStringLiteral("B"), A::Clients},
        {4, QStringLiteral("C"), QStringLiteral("Lote de Dados"), {}, A::Group},
        {5, QStringLiteral("C2"), QStringLiteral("Criar Novo Lote"), QStringLiteral("C"), A::NewLot},
        {6, QStringLiteral("C1"), QStringLiteral("Consultar lote Existente"), QStringLiteral("C"),
         A::ConsultLot},
        {7, QStringLiteral("C3"), QStringLiteral("Excluir um Lote"), QStringLiteral("C"),
         A::DeleteLot},
        {8, QStringLiteral("D"), QStringLiteral("Arquivos"), {}, A::Group},
        {9, QStringLiteral("D1"), QStringLiteral("Gerar Remessa"), QStringLiteral("D"),
         A::GenerateRemittance},
        {10, QStringLiteral("D2"), QStringLiteral("Processar Retorno"), QStringLiteral("D"),
         A::ProcessReturn},
        {11, QStringLiteral("D3"), QStringLiteral("Consultar Arquivo"), QStringLiteral("D"),
         A::Group},
        {12, QStringLiteral("D4"), QStringLiteral("Remessa"), QStringLiteral("D3"),
         A::ViewRemittance},
        {13, QStringLiteral("D5"), QStringLiteral("Retorno"), QStringLiteral("D3"), A::ViewReturn},
        {14, QStringLiteral("E"), QStringLiteral("Relatório"), {}, A::Group},
        {15, QStringLiteral("E1"), QStringLiteral("Borderô de Remessa"), QStringLiteral("E"),
         A::Bordero},
        {16, QStringLiteral("E2"), QStringLiteral("Crítica de Retorno"), QStringLiteral("E"),
         A::Critique},
        {17, QStringLiteral("E3"), QStringLiteral("Clientes Cadastrados"), QStringLiteral("E"),
         A::ClientsReport},
        {18, QStringLiteral("E4"), QStringLiteral("Totais de Remessas por Cliente"),
         QStringLiteral("E"), A::TotalsPerClientReport},
        {19, QStringLiteral("E5"), QStringLiteral("Reimpressão da Crítica de Retorno"),
         QStringLiteral("E"), A::CritiqueReprint},
        {27, QStringLiteral("E6"), QStringLiteral("Resumo de Débitos"), QStringLiteral("E"),
         A::DebitSummary},
        {20, QStringLiteral("F"), QStringLiteral("Importar Clientes"), {}, A::ImportClients},
        {21, QStringLiteral("G"), QStringLiteral("EDI Corvelta"), {}, A::StartEdi},
        {22, QStringLiteral("H"), QStringLiteral("Parâmetros"), {}, A::Parameters},
        {23, QStringLiteral("J"), QStringLiteral("Banco de Dados"), {}, A::Group},
        {24, QStringLiteral("J1"), QStringLiteral("Cópia de Segurança"), QStringLiteral("J"),
         A::Backup},
        {25, QStringLiteral("J2"), QStringLiteral("Restaurar Cópia"), QStringLiteral("J"),
         A::RestoreBackup},
        {28, QStringLiteral("K"), QStringLiteral("Ajuda"), {}, A::Help},
        {26, QStringLiteral("I"), QStringLiteral("Sair"), {}, A::Exit},
    };
    return list;
}

// Keys are compared exactly, case included: "D1" gives GenerateRemittance, while "d1" falls
// through to Group.
MenuAction MenuRouter::actionOf(const QString& key) {
    for (const MenuNode& node : nodes())
        if (node.key == key)
            return node.action;
    // Group is a harmless answer for an unknown key, since run() turns it into Nothing without a
    // message.
    return MenuAction::Group;
}

// Shared by firstCompanyHasConvenio() and checkNewLot(), so that both refuse a missing code in the
// same words.
QString MenuRouter::noConvenioMessage() {
    return QStringLiteral(
        "Código de Convênio inválido.\r\nEntre em <Cadastrar> <Empresa>,\r\n"
        "e acerte a informação...");
}

// Used for queries that failed, as opposed to checks that found nothing, which are shown with
// critical().
void MenuRouter::showFailure(int code, const QString& description) {
    m_dialogs.plain(store::errorText(code, description));
}

// Nothing covers two cases here: the host does not have the window, or it has it and its open()
// returned false. The caller cannot tell them apart.
MenuRouter::Outcome MenuRouter::open(const Opening& window, const QString& caption,
                                     const QList<QPair<int, QString>>& buttons) {
    if (!m_host.has(window))
        return Outcome::Nothing;
    return m_host.open(OpenRequest{window, caption, buttons}) ? Outcome::Opened : Outcome::Nothing;
}

// A list opens positioned at its first row.
MenuRouter::Outcome MenuRouter::openList(const Opening& list) {
    // The window is looked for before the shared state is touched, so a list that cannot open
    // leaves the reposition key as it was. open() then asks the same question again, which changes
    // nothing.
    if (!m_host.has(list))
        return Outcome::Nothing;
    state().repositionKey = QStringLiteral("0");
    return open(list);
}

// The same window serves each mode, and the mode itself is the Opening passed to the host; only
// the caption is picked here.
MenuRouter::Outcome MenuRouter::openChooser(bankfiles::ChooserMode mode) {
    using M = bankfiles::ChooserMode;
    switch (mode) {
        case M::Remittance: return open(mode, QStringLiteral("CONSULTAR REMESSA"));
        case M::Return: return open(mode, QStringLiteral("CONSULTAR RETORNO"));
        case M::Bordero: return open(mode, QStringLiteral("BORDERÔ"));
        case M::Critique: return open(mode, QStringLiteral("CRÍTICA DO RETORNO"));
        case M::Reprint: return open(mode, QStringLiteral("REIMPRESSÃO DA CRÍTICA DO RETORNO"));
    }
    // Reached only with a mode that has no case above, which then opens nothing.
    return Outcome::Nothing;
}

// The window of an incoming file takes its caption and its button's from the command.
MenuRouter::Outcome MenuRouter::openIncoming(bankfiles::IncomingFile file) {
    // The one flag picks both the window's caption and the caption of its run button, so the two
    // cannot disagree. Any file other than Return is treated as the client import.
    const bool isReturn = file == bankfiles::IncomingFile::Return;
    // The ampersand marks the letter that becomes the keyboard mnemonic, here the "r" of "Sair".
    // Button 0 is the exit and button 1 the run button in the list passed below.
    const QString exit = twoLines(QStringLiteral("Sai&r"), QStringLiteral("< Esc >"));
    const QString run = isReturn ? QStringLiteral("&Processar") : QStringLiteral("&Importar");
    return open(file, isReturn ? QStringLiteral("PROCESSAR RETORNO") : QStringLiteral("IMPORTAR CLIENTES"),
                {{0, exit}, {1, twoLines(run, QStringLiteral("< F10 >"))}});
}

// The commands that check the database before their window opens.
MenuRouter::Outcome MenuRouter::runChecked(MenuAction action) {
    // Each case runs its check first and opens the window only if it passed. The check has already
    // told the user why when it fails, so Nothing is returned without a further message.
    switch (action) {
        case MenuAction::Clients:
            // This looks at the first company in the table, whereas NewLot below looks at the
            // company chosen in the context.
            return firstCompanyHasConvenio() ? openList(ui::WindowId::Lista_Clientes)
                                             : Outcome::Nothing;
        case MenuAction::NewLot:
            return checkNewLot() ? open(ui::WindowId::Tipo_Selecao) : Outcome::Nothing;
        case MenuAction::GenerateRemittance:
            return remessasHaveRow(QStringLiteral("Não há lote para gerar remessa.\r\n"
                                                  "Crie um lote e tente novamente...,"))
                       ? open(lots::RegisterAction::Remittance)
                       : Outcome::Nothing;
        case MenuAction::ProcessReturn:
            return remessasHaveRow(QStringLiteral("Não há lote para processar retorno..."))
                       ? openIncoming(bankfiles::IncomingFile::Return)
                       : Outcome::Nothing;
        default:
            return Outcome::Nothing;
    }
}

// A window action returns after its window has closed, because the host shows it modally. A new
// action needs a case here and a node in nodes() to be reached by key.
MenuRouter::Outcome MenuRouter::run(MenuAction action) {
    using A = MenuAction;
    switch (action) {
        case A::Group: return Outcome::Nothing;
        case A::Companies: return openList(registers::CompanyListMode::Browse);
        case A::Clients:
        // These four share one path because their windows may open only after a query has passed;
        // runChecked() picks the query by the same action.
        case A::NewLot:
        case A::GenerateRemittance:
        case A::ProcessReturn: return runChecked(action);
        case A::ConsultLot: return open(lots::RegisterAction::Consult);
        case A::DeleteLot: return open(lots::RegisterAction::Delete);
        case A::ViewRemittance: return openChooser(bankfiles::ChooserMode::Remittance);
        case A::ViewReturn: return openChooser(bankfiles::ChooserMode::Return);
        case A::Bordero: return openChooser(bankfiles::ChooserMode::Bordero);
        case A::Critique: return openChooser(bankfiles::ChooserMode::Critique);
        case A::CritiqueReprint: return openChooser(bankfiles::ChooserMode::Reprint);
        case A::ClientsReport: return open(ui::WindowId::DataReport10);
        case A::TotalsPerClientReport: return open(ui::WindowId::DataReport11);
        case A::DebitSummary: return open(ui::WindowId::Resumo_Debitos);
        case A::ImportClients: return openIncoming(bankfiles::IncomingFile::ClientList);
        case A::StartEdi: return startEdi();
        case A::Parameters: return open(ui::WindowId::Parametros);
        case A::Backup: return open(BackupMode::Backup);
        case A::RestoreBackup: {
            // The flag must be read after open() returns, since the restore happens while the
            // window is up. When it is set, CloseMain wins over whatever open() returned.
            const Outcome opened = open(BackupMode::Restore);
            // The database was replaced under the program: it ends, without the closing window.
            return m_context.databaseReplaced ? Outcome::CloseMain : opened;
        }
        case A::Help:
            m_host.showHelp();
            return Outcome::Opened;
        case A::Exit:
            // The result is dropped on purpose of the flow: the main window closes even if the
            // host could not show the closing window.
            open(ui::WindowId::Tela_Final);
            return Outcome::CloseMain;
    }
    return Outcome::Nothing;
}

bool MenuRouter::firstCompanyHasConvenio() {
    // The lowest rowid decides, not the company chosen in the context, and later companies are not
    // looked at.
    store::Statement st = m_context.db.prepare(
        QStringLiteral("SELECT EM_Cod_Convenio FROM ZAV_Empresa ORDER BY rowid LIMIT 1"));
    const bool hasRow = st.next();
    // The error is tested before the row, so a query that failed is shown with its code and not
    // mistaken for an empty table.
    if (!st.ok()) {
        showFailure(st.error().code, st.error().message);
        return false;
    }
    // An empty table and an empty code end in the same message here; text(0) is read only when
    // there is a row.
    if (!hasRow || st.text(0).isEmpty()) {
        m_dialogs.critical(noConvenioMessage());
        return false;
    }
    return true;
}

// Three conditions are tested in turn: the chosen company exists, it has a code, and there is at
// least one client. The first that fails shows its message and ends the check, so the user sees
// one message at a time.
bool MenuRouter::checkNewLot() {
    store::Database& db = m_context.db;
    store::Statement company =
        db.prepare(QStringLiteral("SELECT EM_Cod_Convenio FROM ZAV_Empresa WHERE EM_Codigo = ?1"));
    company.bind(1, int(m_context.company().code));
    const bool found = company.next();
    if (!company.ok()) {
        showFailure(company.error().code, company.error().message);
        return false;
    }
    // Unlike firstCompanyHasConvenio(), a missing row has its own message here, apart from an
    // empty code.
    if (!found) {
        m_dialogs.critical(QStringLiteral("Empresa não cadastrada..."));
        return false;
    }
    if (company.text(0).isEmpty()) {
        m_dialogs.critical(noConvenioMessage());
        return false;
    }
    // One row of the table is enough, and the query does not filter by the chosen company.
    store::Statement clients = db.prepare(QStringLiteral("SELECT 1 FROM ZAV_Clientes LIMIT 1"));
    const bool hasClient = clients.next();
    if (!clients.ok()) {
        showFailure(clients.error().code, clients.error().message);
        return false;
    }
    if (!hasClient) {
        m_dialogs.critical(
            QStringLiteral("Não há cliente cadastrado.\r\nEntre em <Cadastrar> <Clientes>,\r\n"
                           "e faça o cadastramento..."));
        return false;
    }
    return true;
}

// The caller supplies the text for an empty table, because the remittance and the return explain
// it differently. A failed query ignores that text and shows its own error.
bool MenuRouter::remessasHaveRow(const QString& failureText) {
    store::Statement st =
        m_context.db.prepare(QStringLiteral("SELECT 1 FROM ZAV_Remessas LIMIT 1"));
    const bool hasRow = st.next();
    if (!st.ok()) {
        showFailure(st.error().code, st.error().message);
        return false;
    }
    if (!hasRow) {
        m_dialogs.critical(failureText);
        return false;
    }
    return true;
}

QString MenuRouter::nodeText(const MenuNode& node, const store::FolderBank& bank) {
    // With writtenFor set the table's own text stays; otherwise the bank's name takes the place of
    // the fixed one after "EDI ".
    if (node.action != MenuAction::StartEdi || bank.writtenFor) return node.text;
    return QStringLiteral("EDI ") + bank.name;
}

MenuRouter::Outcome MenuRouter::startEdi() {
    // The path comes from the parameters loaded at startup or changed since, and is tested at each
    // start.
    const QString program = m_context.params.arquivo;
    // The same rule as the parameter check: a path ending in a separator names a file when its
    // folder holds one (the first start's root folder), and then fails only when started.
    if (!store::fileParameterExists(program)) {
        m_dialogs.critical(QStringLiteral("O programa ") + QDir::toNativeSeparators(program) +
                           QStringLiteral(" não foi localizado..."));
        return Outcome::Nothing;
    }
    // The busy state covers only the launch. It is cleared before the result is tested, so the
    // failure message below does not appear while the host is still busy.
    m_host.setBusy(true);
    // The file itself is the program: no shell, no arguments; the menu does not wait for it,
    // and says so when it ends with a failure.
    const bool started = startEdiProgram(program);
    m_host.setBusy(false);
    if (!started) {
        m_dialogs.plain(
            QStringLiteral("EDI não existe ou não está definido corretamente nos parâmetros"));
        return Outcome::Nothing;
    }
    // Started says that the launch succeeded, not that the program has finished.
    return Outcome::Started;
}

}  // namespace zav
