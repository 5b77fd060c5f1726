/*
 * Holds the table that drives the command line: the parser registers its options from it, checks a
 * line against the chosen row, calls that row's routine and prints --help from the same texts.
 * Lookup hands out pointers into this one table, and the usage lines are built from a row's
 * options, so a new command is mostly a new row. The program's own options and the group headings
 * of --help are kept beside it.
 */
#include "app/Commands.h"

#include "app/BackupRuns.h"
#include "app/ServerRuns.h"
#include "app/Tools.h"
#include "bankfiles/BankCommand.h"
#include "bankfiles/PresentAgainRun.h"
#include "bankfiles/Batch.h"
#include "bankfiles/ValidateRun.h"
#include "reports/ReportBatch.h"

namespace zav::cli {

namespace {

using bankfiles::kArquivo;
using bankfiles::kConvenio;
using bankfiles::kCriarPastas;
using bankfiles::kLote;
using bankfiles::kSubstituir;

// Shared by the rows that cannot run without an agreement. Rows where it is optional write their
// own entry, with a text saying what happens without it.
CommandOption agreement() { return {kConvenio, QStringLiteral("código do convênio da empresa"), true}; }
CommandOption bank() { return {bankfiles::kBanco, bankfiles::bankOptionText()}; }
// Not required: a run that never meets a missing folder never needs the answer.
CommandOption createFolders() {
    return {kCriarPastas, QStringLiteral("a resposta à pergunta de criar uma pasta que falta")};
}

}  // namespace

// Row order has effects. --help lists the commands of a group in it, and a line with no command
// word runs the first installation switch found. With both --create-demo and --create-database
// given, the latter is chosen, and the other is then refused as an option that does not belong to
// it. The number after a row's options is how many extra words it takes: 0 makes any further word
// an error, while relatorio takes one.
const QList<Command>& commandTable() {
    // Built once, on the first call, and never changed, so the Command pointers kept in ParsedLine
    // stay valid. An option name used in several rows is registered with the parser only once,
    // with the placeholder of its first row, so rows must agree on whether it takes a value.
    static const QList<Command> table{
        {QStringLiteral("remessa"),
         CommandGroup::Batch,
         {},
         QStringLiteral("gera o arquivo de remessa do lote e sua cópia na pasta de remessa do EDI."),
         {agreement(),
          {kLote, QStringLiteral("número do lote"), false, true},
          {kSubstituir, QStringLiteral("a resposta à pergunta de substituir a remessa já gerada")},
          createFolders()},
         0,
         WindowSystem::None,
         &bankfiles::runRemessa},
        {QStringLiteral("retorno"),
         CommandGroup::Batch,
         {},
         QStringLiteral("processa o arquivo F (um nome sozinho é procurado na pasta de retorno do EDI)\n"
                        "ou, sem --arquivo, todos os arquivos Cad, Dbt, Rap e Rel dessa pasta."),
         {agreement(), {kArquivo, QStringLiteral("o arquivo de retorno")}, createFolders()},
         0,
         WindowSystem::None,
         &bankfiles::runRetorno},
        {QStringLiteral("importar"),
         CommandGroup::Batch,
         {},
         QStringLiteral("importa os clientes do arquivo F (Cad ou Dbt); as contas recusadas ficam em\n"
                        "Cliente.log na pasta do programa."),
         {{kArquivo, QStringLiteral("o arquivo de clientes"), true}},
         0,
         WindowSystem::None,
         &bankfiles::runImportar},
        {QStringLiteral("validar"),
         CommandGroup::Batch,
         {},
         QStringLiteral("confere o arquivo de remessa F com as regras do banco desta pasta, como o\n"
                        "validador do banco: lista cada campo recusado (linha, colunas, registro e o\n"
                        "problema), não só o primeiro, e os avisos (\"aviso:\"), que o banco não recusa.\n"
                        "Saída 0 sem erros (com avisos também, salvo --estrito), 1 com erros."),
         {{kArquivo, QStringLiteral("o arquivo de remessa"), true},
          {kConvenio, QStringLiteral("o convênio esperado no header (sem ela: o de uma empresa)")},
          {bankfiles::kEstrito, QStringLiteral("os avisos também recusam o arquivo (saída 1)")}},
         0,
         WindowSystem::None,
         &bankfiles::runValidar},
        {QStringLiteral("lote"),
         CommandGroup::Batch,
         {},
         QStringLiteral("cria um lote com os débitos que o retorno RETORNO recusou por motivo que o\n"
                        "banco permite reapresentar (falta de saldo e semelhantes), com o mesmo cliente,\n"
                        "convênio e valor e o vencimento dado; os já reapresentados ficam de fora."),
         {{bankfiles::kReapresentar, QStringLiteral("o número do retorno processado"), true},
          {bankfiles::kVencimento, QStringLiteral("o vencimento dos débitos do novo lote"), true},
          {kConvenio, QStringLiteral("a empresa, quando o retorno tem débitos de várias")},
          {kLote, QStringLiteral("o número do novo lote (sem ela, o próximo)")}},
         0,
         WindowSystem::None,
         &bankfiles::runLote},
        {QStringLiteral("relatorio"),
         CommandGroup::Reports,
         reports::relatorioUsage(),
         reports::relatorioText(),
         reports::relatorioOptions(),
         1,
         WindowSystem::Fonts,
         &reports::runRelatorio},
        {QStringLiteral("banco"),
         CommandGroup::Installation,
         {},
         QStringLiteral("mostra o banco da pasta numa linha (CÓDIGO NOME VERSÃO); com --codigo, troca-o\n"
                        "(recusado enquanto um lote enviado não tiver retorno)."),
         {{bankfiles::kCodigo, QStringLiteral("o novo banco da pasta")}},
         0,
         WindowSystem::None,
         &bankfiles::runBanco},
        {QStringLiteral("servidor"),
         CommandGroup::Installation,
         {},
         QStringLiteral("mostra onde está o registro da pasta (o ZAV.mdb ou um servidor PostgreSQL); com\n"
                        "--conexao, experimenta o servidor (cria o registro num banco vazio ou atualiza\n"
                        "um mais antigo) e só então o grava em ZAV.ini. A senha nunca vai na conexão: fica\n"
                        "no ~/.pgpass (ou num arquivo de serviço) do usuário."),
         {{kConexao, QStringLiteral("o endereço do servidor, postgresql://SERVIDOR/BANCO")}},
         0,
         WindowSystem::None,
         &runServidor},
        {QStringLiteral("migrar"),
         CommandGroup::Installation,
         {},
         QStringLiteral("leva o registro do ZAV.mdb da pasta a um banco vazio do servidor, numa só\n"
                        "transação, conferindo as linhas e as somas de cada tabela antes de gravá-lo. O\n"
                        "ZAV.mdb fica como estava; a pasta passa ao servidor com servidor --conexao."),
         {{kPara, QStringLiteral("o endereço do banco vazio, postgresql://SERVIDOR/BANCO"), true}},
         0,
         WindowSystem::None,
         &runMigrar},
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
         {{kDestino, QStringLiteral("a pasta da cópia"), true},
          {kSubstituir,
           QStringLiteral("substitui a cópia que a pasta já tem (sem ela, uma pasta com ZAV.mdb é recusada)")},
          {kManter,
           QStringLiteral("grava a cópia numa pasta datada (ZAV-AAAA-MM-DD-HHMMSS) dentro da PASTA e mantém\n"
                          "só as N mais novas dessas pastas; para a cópia agendada")}},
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
         {{kOrigem, QStringLiteral("a pasta da cópia de segurança"), true}},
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
             // A lambda without captures converts to a plain function pointer, so it fits the same
             // field as the named routines. The --banco value is passed on unchecked. The false
             // asks for the plain installation, where the next row passes true for the
             // demonstration.
             return createInstallation(false, out, err, options.value(bankfiles::kBanco));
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
             return createInstallation(true, out, err, options.value(bankfiles::kBanco));
         }},
    };
    return table;
}

// The match is exact and case-sensitive. The result points into the static table, so callers may
// keep it but must not delete it; null means no such command, which the parser reports as a usage
// error.
const Command* findCommand(const QString& name) {
    for (const Command& command : commandTable())
        if (command.name == name) return &command;
    return nullptr;
}

// A row with its own usage gives it back as it stands. Otherwise the first line starts with the
// command's name and later ones with spaces, which is how commandHelp tells a continuation from a
// new usage form: it counts the leading spaces and adds the width of the program prefix. Changing
// that padding would break the alignment in --help.
QStringList usageLines(const Command& command) {
    if (!command.usage.isEmpty()) return command.usage;
    // Within 80 columns of --help, after its "  zav [--data PASTA] ": an option that would pass
    // them starts a line of its own, under the first option.
    const qsizetype width = 80 - 21;
    QStringList lines{command.name};
    for (const CommandOption& option : command.options) {
        const QString spelled = option.option.spelled();
        // Brackets mean the option may be left out. One marked needed is shown bare like a
        // required one, but commandProblem refuses a line only for a missing required option.
        const QString part = option.required || option.needed ? spelled : QLatin1Char('[') + spelled + QLatin1Char(']');
        // The 1 is the space before the part. For copia-seguranca, the name (15) and " --destino
        // PASTA" (16) make 31; "[--substituir sim|nao]" (22) brings it to 54, within 59.
        // "[--manter N]" (12) would make 67, so a line of 15 spaces is started, and the space
        // added below puts the option in column 16, under --destino. A part is never split, even
        // if it is wider than the line.
        if (lines.last().size() + 1 + part.size() > width) lines << QString(command.name.size(), QLatin1Char(' '));
        lines.last() += QLatin1Char(' ') + part;
    }
    return lines;
}

// These are accepted beside any command, so a command must not reuse their names for an option of
// its own: the check against the row's options skips them. The parser adds the short forms of help
// and version itself, before reading this list.
const QList<CommandOption>& programOptions() {
    static const QList<CommandOption> options{
        {kData, QStringLiteral("pasta do programa (ZAV.mdb, ZAV.ini e pastas)")},
        {kHelp, QStringLiteral("mostra esta ajuda")},
        {kVersion, QStringLiteral("mostra a versão do programa")},
        {kManual, QStringLiteral("imprime a página de manual zav(1), em roff")},
    };
    return options;
}

// The line breaks inside these texts only keep the source readable, as helpText fills them again
// to its own width. An empty note prints nothing.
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
    // Reached only for a value with no case above. A new group needs a case here and a place in
    // helpText's list of groups; without the latter its commands still run but are missing from
    // --help.
    return {};
}

}  // namespace zav::cli
