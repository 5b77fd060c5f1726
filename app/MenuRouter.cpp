#include "app/MenuRouter.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include "app/WindowHost.h"
#include "services/Dialogs.h"
#include "services/State.h"
#include "services/RunContext.h"
#include "store/ParameterTable.h"

namespace zav {

namespace {

QString twoLines(const QString& caption, const QString& key) {
    return caption + QStringLiteral("\r\n") + key;
}

// A failed check stops the command; a failed query is reported as "number - description".
enum class Check { Passed, Failed, Error };

}  // namespace

MenuRouter::MenuRouter(RunContext& context, Dialogs& dialogs, WindowHost& host)
    : m_context(context), m_dialogs(dialogs), m_host(host) {}

const QList<MenuNode>& MenuRouter::nodes() {
    static const QList<MenuNode> list = {
        {1, QStringLiteral("A"), QStringLiteral("Empresa"), {}},
        {2, QStringLiteral("B"), QStringLiteral("Cadastrar"), {}},
        {3, QStringLiteral("B1"), QStringLiteral("Clientes"), QStringLiteral("B")},
        {4, QStringLiteral("C"), QStringLiteral("Lote de Dados"), {}},
        {5, QStringLiteral("C2"), QStringLiteral("Criar Novo Lote"), QStringLiteral("C")},
        {6, QStringLiteral("C1"), QStringLiteral("Consultar lote Existente"), QStringLiteral("C")},
        {7, QStringLiteral("C3"), QStringLiteral("Excluir um Lote"), QStringLiteral("C")},
        {8, QStringLiteral("D"), QStringLiteral("Arquivos"), {}},
        {9, QStringLiteral("D1"), QStringLiteral("Gerar Remessa"), QStringLiteral("D")},
        {10, QStringLiteral("D2"), QStringLiteral("Processar Retorno"), QStringLiteral("D")},
        {11, QStringLiteral("D3"), QStringLiteral("Consultar Arquivo"), QStringLiteral("D")},
        {12, QStringLiteral("D4"), QStringLiteral("Remessa"), QStringLiteral("D3")},
        {13, QStringLiteral("D5"), QStringLiteral("Retorno"), QStringLiteral("D3")},
        {14, QStringLiteral("E"), QStringLiteral("Relatório"), {}},
        {15, QStringLiteral("E1"), QStringLiteral("Borderô de Remessa"), QStringLiteral("E")},
        {16, QStringLiteral("E2"), QStringLiteral("Crítica de Retorno"), QStringLiteral("E")},
        {17, QStringLiteral("E3"), QStringLiteral("Clientes Cadastrados"), QStringLiteral("E")},
        {18, QStringLiteral("E4"), QStringLiteral("Totais de Remessas por Cliente"),
         QStringLiteral("E")},
        {19, QStringLiteral("E5"), QStringLiteral("Reimpressão da Crítica de Retorno"),
         QStringLiteral("E")},
        {27, QStringLiteral("E6"), QStringLiteral("Resumo de Débitos"), QStringLiteral("E")},
        {20, QStringLiteral("F"), QStringLiteral("Importar Clientes"), {}},
        {21, QStringLiteral("G"), QStringLiteral("EDI Corvelta"), {}},
        {22, QStringLiteral("H"), QStringLiteral("Parâmetros"), {}},
        {23, QStringLiteral("J"), QStringLiteral("Banco de Dados"), {}},
        {24, QStringLiteral("J1"), QStringLiteral("Cópia de Segurança"), QStringLiteral("J")},
        {25, QStringLiteral("J2"), QStringLiteral("Restaurar Cópia"), QStringLiteral("J")},
        {26, QStringLiteral("I"), QStringLiteral("Sair"), {}},
    };
    return list;
}

int MenuRouter::positionOf(const QString& key) {
    for (const MenuNode& node : nodes())
        if (node.key == key)
            return node.position;
    return 0;
}

QString MenuRouter::noConvenioMessage() {
    return QStringLiteral(
        "Código de Convênio inválido.\r\nEntre em <Cadastrar> <Empresa>,\r\n"
        "e acerte a informação...");
}

void MenuRouter::showFailure(int code, const QString& description) {
    m_dialogs.plain(QString::number(code) + QStringLiteral(" - ") + description);
}

MenuRouter::Outcome MenuRouter::open(const QString& window, const QString& tag,
                                     const QString& caption,
                                     const QList<QPair<int, QString>>& buttons) {
    if (!m_host.has(window))
        return Outcome::Nothing;
    return m_host.open(OpenRequest{window, tag, caption, buttons}) ? Outcome::Opened
                                                                   : Outcome::Nothing;
}

MenuRouter::Outcome MenuRouter::run(int position) {
    const auto exitCaption = twoLines(QStringLiteral("Sai&r"), QStringLiteral("< Esc >"));
    switch (position) {
        case 1:
            if (!m_host.has(QStringLiteral("Lista_Empresas")))
                return Outcome::Nothing;
            state().repositionKey = QStringLiteral("0");
            return open(QStringLiteral("Lista_Empresas"));
        case 3:
            if (!firstCompanyHasConvenio())
                return Outcome::Nothing;
            if (!m_host.has(QStringLiteral("Lista_Clientes")))
                return Outcome::Nothing;
            state().repositionKey = QStringLiteral("0");
            return open(QStringLiteral("Lista_Clientes"));
        case 5:
            if (!checkNewLot())
                return Outcome::Nothing;
            return open(QStringLiteral("Tipo_Selecao"));
        case 6:
            return open(QStringLiteral("Lista_Reg_Lote"), QStringLiteral("1"));
        case 7:
            return open(QStringLiteral("Lista_Reg_Lote"), QStringLiteral("2"));
        case 9:
            if (!remessasHaveRow(QStringLiteral("Não há lote para gerar remessa.\r\n"
                                                "Crie um lote e tente novamente...,")))
                return Outcome::Nothing;
            return open(QStringLiteral("Lista_Reg_Lote"), QStringLiteral("4"));
        case 10:
            if (!remessasHaveRow(QStringLiteral("Não há lote para processar retorno...")))
                return Outcome::Nothing;
            return open(QStringLiteral("Processar_Retorno"), QStringLiteral("1"),
                        QStringLiteral("PROCESSAR RETORNO"),
                        {{0, exitCaption},
                         {1, twoLines(QStringLiteral("&Processar"), QStringLiteral("< F10 >"))}});
        case 12:
            return open(QStringLiteral("Editar_Remessa_Retorno"), QStringLiteral("1"),
                        QStringLiteral("CONSULTAR REMESSA"));
        case 13:
            return open(QStringLiteral("Editar_Remessa_Retorno"), QStringLiteral("2"),
                        QStringLiteral("CONSULTAR RETORNO"));
        case 15:
            return open(QStringLiteral("Editar_Remessa_Retorno"), QStringLiteral("3"),
                        QStringLiteral("BORDERÔ"));
        case 16:
            return open(QStringLiteral("Editar_Remessa_Retorno"), QStringLiteral("4"),
                        QStringLiteral("CRÍTICA DO RETORNO"));
        case 17:
            return open(QStringLiteral("DataReport10"));
        case 18:
            return open(QStringLiteral("DataReport11"));
        case 19:
            return open(QStringLiteral("Editar_Remessa_Retorno"), QStringLiteral("5"),
                        QStringLiteral("REIMPRESSÃO DA CRÍTICA DO RETORNO"));
        case 27:
            return open(QStringLiteral("Resumo_Debitos"));
        case 20:
            return open(QStringLiteral("Processar_Retorno"), QStringLiteral("2"),
                        QStringLiteral("IMPORTAR CLIENTES"),
                        {{0, exitCaption},
                         {1, twoLines(QStringLiteral("&Importar"), QStringLiteral("< F10 >"))}});
        case 21:
            return startEdi();
        case 22:
            return open(QStringLiteral("Parametros"));
        case 24:
            return open(QStringLiteral("Copia_Seguranca"), QStringLiteral("1"));
        case 25: {
            const Outcome opened = open(QStringLiteral("Copia_Seguranca"), QStringLiteral("2"));
            // The database was replaced under the program: it ends, without the closing window.
            return m_context.databaseReplaced ? Outcome::CloseMain : opened;
        }
        case 26:
            open(QStringLiteral("Tela_Final"));
            return Outcome::CloseMain;
        default:  // group nodes 2, 4, 8, 11, 14, 23
            return Outcome::Nothing;
    }
}

bool MenuRouter::firstCompanyHasConvenio() {
    store::Statement st = m_context.db.prepare(
        QStringLiteral("SELECT EM_Cod_Convenio FROM ZAV_Empresa ORDER BY rowid LIMIT 1"));
    const bool hasRow = st.next();
    if (!st.ok()) {
        showFailure(st.error().code, st.error().message);
        return false;
    }
    if (!hasRow || st.text(0).isEmpty()) {
        m_dialogs.critical(noConvenioMessage());
        return false;
    }
    return true;
}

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
    if (!found) {
        m_dialogs.critical(QStringLiteral("Empresa não cadastrada..."));
        return false;
    }
    if (company.text(0).isEmpty()) {
        m_dialogs.critical(noConvenioMessage());
        return false;
    }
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

MenuRouter::Outcome MenuRouter::startEdi() {
    const QString program = m_context.params.arquivo;
    // The same rule as the parameter check: a path ending in a separator names a file when its
    // folder holds one (the first start's root folder), and then fails only when started.
    if (!store::fileParameterExists(program)) {
        m_dialogs.critical(QStringLiteral("O programa ") + QDir::toNativeSeparators(program) +
                           QStringLiteral(" não foi localizado..."));
        return Outcome::Nothing;
    }
    m_host.setBusy(true);
    // The file itself is the program: no shell, no arguments; the menu does not wait for it.
    const bool started = QProcess::startDetached(QFileInfo(program).absoluteFilePath(), {});
    m_host.setBusy(false);
    if (!started) {
        m_dialogs.plain(
            QStringLiteral("EDI não existe ou não está definido corretamente nos parâmetros"));
        return Outcome::Nothing;
    }
    return Outcome::Started;
}

}  // namespace zav
