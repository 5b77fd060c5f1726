#include "app/Commands.h"

#include "app/BackupRuns.h"
#include "app/Tools.h"
#include "bankfiles/BankCommand.h"
#include "bankfiles/Batch.h"
#include "bankfiles/ValidateRun.h"
#include "reports/ReportBatch.h"

namespace zav::cli {

namespace {

const QString kYesNo = QStringLiteral("sim|nao");

CommandOption agreement() {
    return {QStringLiteral("convenio"), QStringLiteral("N"), QStringLiteral("código do convênio da empresa"), true};
}
CommandOption bank() {
    return {QStringLiteral("banco"), QStringLiteral("CODIGO"),
            QStringLiteral("o banco da pasta: 001, 033, 041, 047, 104, 237, 341, 748, 756 (sem a opção, 857)")};
}
CommandOption createFolders() {
    return {QStringLiteral("criar-pastas"), kYesNo, QStringLiteral("a resposta à pergunta de criar uma pasta que falta")};
}

}  // namespace

const QList<Command>& commandTable() {
    static const QList<Command> table{
        {QStringLiteral("remessa"),
         CommandGroup::Batch,
         {QStringLiteral("remessa --convenio N --lote N [--substituir sim|nao]"),
          QStringLiteral("        [--criar-pastas sim|nao]")},
         QStringLiteral("gera o arquivo de remessa do lote e sua cópia na pasta de remessa do EDI."),
         {agreement(),
          {QStringLiteral("lote"), QStringLiteral("N"), QStringLiteral("número do lote")},
          {QStringLiteral("substituir"), kYesNo, QStringLiteral("a resposta à pergunta de substituir a remessa já gerada")},
          createFolders()},
         0,
         WindowSystem::None,
         &bankfiles::runRemessa},
        {QStringLiteral("retorno"),
         CommandGroup::Batch,
         {QStringLiteral("retorno --convenio N [--arquivo F] [--criar-pastas sim|nao]")},
         QStringLiteral("processa o arquivo F (um nome sozinho é procurado na pasta de retorno do EDI)\n"
                        "ou, sem --arquivo, todos os arquivos Cad, Dbt, Rap e Rel dessa pasta."),
         {agreement(), {QStringLiteral("arquivo"), QStringLiteral("F"), QStringLiteral("o arquivo de retorno")}, createFolders()},
         0,
         WindowSystem::None,
         &bankfiles::runRetorno},
        {QStringLiteral("importar"),
         CommandGroup::Batch,
         {},
         QStringLiteral("importa os clientes do arquivo F (Cad ou Dbt); as contas recusadas ficam em\n"
                        "Cliente.log na pasta do programa."),
         {{QStringLiteral("arquivo"), QStringLiteral("F"), QStringLiteral("o arquivo de clientes"), true}},
         0,
         WindowSystem::None,
         &bankfiles::runImportar},
        {QStringLiteral("validar"),
         CommandGroup::Batch,
         {},
         QStringLiteral("confere o arquivo de remessa F com as regras do banco desta pasta, como o\n"
                        "validador do banco: lista cada campo recusado (linha, colunas, registro e o\n"
                        "problema), não só o primeiro. Saída 0 sem erros, 1 com a lista."),
         {{QStringLiteral("arquivo"), QStringLiteral("F"), QStringLiteral("o arquivo de remessa"), true}},
         0,
         WindowSystem::None,
         &bankfiles::runValidar},
        {QStringLiteral("relatorio"),
         CommandGroup::Reports,
         {QStringLiteral("relatorio clientes SAIDA"), QStringLiteral("relatorio totais SAIDA"),
          QStringLiteral("relatorio bordero --lote N SAIDA"), QStringLiteral("relatorio critica --retorno N SAIDA"),
          QStringLiteral("relatorio resumo [--de AAAA-MM] [--ate AAAA-MM] SAIDA"),
          QStringLiteral("  SAIDA: --pdf ARQUIVO | --csv ARQUIVO | --xlsx ARQUIVO, e [--substituir sim|nao]")},
         QStringLiteral("grava o relatório (clientes cadastrados, totais de remessas por cliente,\n"
                        "borderô do lote N, crítica do retorno de número N, resumo de débitos por mês\n"
                        "de vencimento) no arquivo PDF, ou sua tabela em planilha CSV ou XLSX. Um\n"
                        "arquivo que já existe só é substituído com --substituir sim; os arquivos e\n"
                        "pastas do próprio programa (ZAV.mdb, ZAV.ini, Remessas, ...) nunca."),
         {{QStringLiteral("lote"), QStringLiteral("N"), QStringLiteral("o lote do borderô")},
          {QStringLiteral("retorno"), QStringLiteral("N"), QStringLiteral("o número do retorno da crítica")},
          {QStringLiteral("de"), QStringLiteral("AAAA-MM"), QStringLiteral("o primeiro mês de vencimento do resumo")},
          {QStringLiteral("ate"), QStringLiteral("AAAA-MM"), QStringLiteral("o último mês de vencimento do resumo")},
          {QStringLiteral("pdf"), QStringLiteral("ARQUIVO"), QStringLiteral("o arquivo PDF a gravar")},
          {QStringLiteral("csv"), QStringLiteral("ARQUIVO"),
           QStringLiteral("a planilha CSV a gravar (UTF-8, \";\" entre campos, vírgula decimal)")},
          {QStringLiteral("xlsx"), QStringLiteral("ARQUIVO"), QStringLiteral("a planilha XLSX a gravar")},
          {QStringLiteral("substituir"), kYesNo, QStringLiteral("a resposta à pergunta de substituir o arquivo que já existe")}},
         1,
         WindowSystem::Fonts,
         &reports::runRelatorio},
        {QStringLiteral("banco"),
         CommandGroup::Installation,
         {},
         QStringLiteral("mostra o banco da pasta numa linha (CÓDIGO NOME VERSÃO); com --codigo, troca-o\n"
                        "(recusado enquanto um lote enviado não tiver retorno)."),
         {{QStringLiteral("codigo"), QStringLiteral("CODIGO"), QStringLiteral("o novo banco da pasta")}},
         0,
         WindowSystem::None,
         &bankfiles::runBanco},
        {QStringLiteral("trocar-senha"),
         CommandGroup::Installation,
         {},
         QStringLiteral("troca a senha (chave) do ZAV.mdb e do Import.Mdb por uma nova, aleatória,\n"
                        "gravada em ZAV.ini (só o dono lê). Nenhuma senha é mostrada."),
         {},
         0,
         WindowSystem::None,
         &runTrocarSenha},
        {QStringLiteral("verificar"),
         CommandGroup::Installation,
         {},
         QStringLiteral("verificação completa do ZAV.mdb (também feita pela compactação)."),
         {},
         0,
         WindowSystem::None,
         &runVerificar},
        {QStringLiteral("copia-seguranca"),
         CommandGroup::Installation,
         {},
         QStringLiteral("grava na PASTA (criada se preciso) uma cópia coerente do ZAV.mdb e do Import.Mdb,\n"
                        "sob a mesma senha, com o ZAV.ini que os abre (só o dono lê); a cópia é aberta\n"
                        "com a sua senha e verificada antes de dada por feita. Nas janelas: Banco de\n"
                        "Dados, Cópia de Segurança."),
         {{QStringLiteral("destino"), QStringLiteral("PASTA"), QStringLiteral("a pasta da cópia"), true},
          {QStringLiteral("substituir"), kYesNo,
           QStringLiteral("substitui a cópia que a pasta já tem (sem ela, uma pasta com ZAV.mdb é recusada)")}},
         0,
         WindowSystem::None,
         &runCopiaSeguranca},
        {QStringLiteral("restaurar"),
         CommandGroup::Installation,
         {},
         QStringLiteral("restaura a cópia de segurança da PASTA: primeiro verifica a cópia por inteiro\n"
                        "(abre com o seu próprio ZAV.ini, passa na verificação completa, é um banco de\n"
                        "dados deste programa); uma cópia avariada ou de outro programa é recusada e nada\n"
                        "muda. Os arquivos substituídos ficam em Anterior-AAAA-MM-DD-HHMMSS na pasta do\n"
                        "programa. Nas janelas: Banco de Dados, Restaurar Cópia."),
         {{QStringLiteral("origem"), QStringLiteral("PASTA"), QStringLiteral("a pasta da cópia de segurança"), true}},
         0,
         WindowSystem::None,
         &runRestaurar},
        {QStringLiteral("--create-database"),
         CommandGroup::Setup,
         {},
         QStringLiteral("cria o ZAV.mdb e o Import.Mdb de instalação na pasta do programa, se não\n"
                        "existirem, e termina."),
         {bank()},
         0,
         WindowSystem::None,
         [](const CommandOptions& options, ConsoleDialogs&, QTextStream& out, QTextStream& err) {
             return createInstallation(false, out, err, options.value(QStringLiteral("banco")));
         }},
        {QStringLiteral("--create-demo"),
         CommandGroup::Setup,
         {},
         QStringLiteral("prepara a pasta do programa como demonstração (empresa, clientes, pastas e\n"
                        "um EDI de teste), se ainda não tiver ZAV.mdb, e termina."),
         {bank()},
         0,
         WindowSystem::None,
         [](const CommandOptions& options, ConsoleDialogs&, QTextStream& out, QTextStream& err) {
             return createInstallation(true, out, err, options.value(QStringLiteral("banco")));
         }},
    };
    return table;
}

const Command* findCommand(const QString& name) {
    for (const Command& command : commandTable())
        if (command.name == name) return &command;
    return nullptr;
}

QStringList usageLines(const Command& command) {
    if (!command.usage.isEmpty()) return command.usage;
    QString line = command.name;
    for (const CommandOption& option : command.options) {
        QString part = QStringLiteral("--") + option.name;
        if (!option.value.isEmpty()) part += QLatin1Char(' ') + option.value;
        line += QLatin1Char(' ') + (option.required ? part : QLatin1Char('[') + part + QLatin1Char(']'));
    }
    return {line};
}

const QList<CommandOption>& programOptions() {
    static const QList<CommandOption> options{
        {QStringLiteral("data"), QStringLiteral("PASTA"), QStringLiteral("pasta do programa (ZAV.mdb, ZAV.ini e pastas)")},
        {QStringLiteral("help"), {}, QStringLiteral("mostra esta ajuda")},
        {QStringLiteral("version"), {}, QStringLiteral("mostra a versão do programa")},
        {QStringLiteral("manual"), {}, QStringLiteral("imprime a página de manual zav(1), em roff")},
    };
    return options;
}

GroupText groupText(CommandGroup group) {
    switch (group) {
        case CommandGroup::Batch:
            return {QStringLiteral("Execuções em lote (sem janelas); remessa e retorno para a empresa do convênio\n"
                                   "dado:"),
                    QStringLiteral("As mensagens são impressas; as perguntas são respondidas pelas opções\n"
                                   "(--substituir: substituir a remessa já gerada; --criar-pastas: criar uma pasta\n"
                                   "que falta). A confirmação da remessa é o próprio comando. Pergunta sem resposta\n"
                                   "é recusa. Recusas e erros vão para a saída de erros; resultados, para a saída\n"
                                   "padrão.")};
        case CommandGroup::Reports:
            return {QStringLiteral("Relatórios em PDF (sem janelas):"), {}};
        case CommandGroup::Installation:
            return {QStringLiteral("Comandos da instalação (sem janelas):"),
                    QStringLiteral("Todos esperam a pasta do programa ficar livre.")};
        case CommandGroup::Setup:
            return {QStringLiteral("Instalação:"),
                    QStringLiteral("--create-database e --create-demo criam o ZAV.mdb com uma senha (chave)\n"
                                   "aleatória desta instalação, gravada em ZAV.ini (só o dono lê). Guarde ZAV.ini com as\n"
                                   "cópias de segurança do ZAV.mdb: sem ele o banco de dados não abre.")};
    }
    return {};
}

}  // namespace zav::cli
