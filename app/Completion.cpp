#include "app/Completion.h"

#include <QTextStream>

#include <functional>

#include "app/Commands.h"
#include "reports/ReportKinds.h"

namespace zav::cli {

namespace {

// What the word after an option is completed with: folders, files, the choices, or nothing.
enum class ValueKind { Folder, File, Choices, Other };

ValueKind valueKind(const Option& option) {
    if (option.value == QLatin1String("PASTA")) return ValueKind::Folder;
    if (option.namesPath()) return ValueKind::File;
    if (QString(option.value).contains(QLatin1Char('|'))) return ValueKind::Choices;
    return ValueKind::Other;
}

// Every option of the line, each once, in the table's order: the program's, then the commands'.
QList<Option> everyOption() {
    QList<Option> list;
    QStringList seen;
    const auto add = [&](const Option& option) {
        if (seen.contains(option.name)) return;
        seen << option.name;
        list << option;
    };
    for (const CommandOption& option : programOptions()) add(option.option);
    for (const Command& command : commandTable())
        for (const CommandOption& option : command.options) add(option.option);
    return list;
}

// "--data|--destino": the options of one kind of value, as a case pattern; empty when none.
QString pattern(const QList<Option>& options, const std::function<bool(const Option&)>& take) {
    QStringList flags;
    for (const Option& option : options)
        if (take(option)) flags << option.flag();
    return flags.join(QLatin1Char('|'));
}

void valueCases(QTextStream& s, const QList<Option>& options) {
    const auto ofKind = [](ValueKind kind) { return [kind](const Option& o) { return valueKind(o) == kind; }; };
    s << "    case $prev in\n";
    if (const QString p = pattern(options, ofKind(ValueKind::Folder)); !p.isEmpty())
        s << "        " << p << ") compopt -o filenames 2>/dev/null; mapfile -t COMPREPLY < <(compgen -d -- \"$cur\"); return ;;\n";
    if (const QString p = pattern(options, ofKind(ValueKind::File)); !p.isEmpty())
        s << "        " << p << ") compopt -o filenames 2>/dev/null; mapfile -t COMPREPLY < <(compgen -f -- \"$cur\"); return ;;\n";
    for (const Option& option : options)
        if (valueKind(option) == ValueKind::Choices)
            s << "        " << option.flag() << ") mapfile -t COMPREPLY < <(compgen -W \""
              << QString(option.value).replace(QLatin1Char('|'), QLatin1Char(' ')) << "\" -- \"$cur\"); return ;;\n";
    const auto takesOther = [](const Option& o) { return !o.value.isEmpty() && valueKind(o) == ValueKind::Other; };
    if (const QString p = pattern(options, takesOther); !p.isEmpty())
        s << "        " << p << ") return ;;\n";
    s << "    esac\n";
}

QString commandWords(const Command& command) {
    QStringList words;
    for (const CommandOption& option : command.options) words << option.option.flag();
    return words.join(QLatin1Char(' '));
}

bool isReportParameter(const Option& option) {
    for (const reports::ReportKind& kind : reports::reportKinds())
        for (const reports::ReportParameter& p : kind.parameters)
            if (p.option.option.name == option.name) return true;
    return false;
}

// The options of relatorio once its report is named: that report's own parameters and the
// outputs; another report's parameter is a usage error ("--lote vale só para bordero").
QString reportWords(const Command& command, const reports::ReportKind& kind) {
    QStringList words;
    for (const reports::ReportParameter& p : kind.parameters) words << p.option.option.flag();
    for (const CommandOption& option : command.options)
        if (!isReportParameter(option.option)) words << option.option.flag();
    return words.join(QLatin1Char(' '));
}

// A command that takes a word first (relatorio's report) offers those words until one is given,
// then the options of the report named.
void reportCases(QTextStream& s, const Command& command) {
    QStringList reports;
    for (const reports::ReportKind& kind : reports::reportKinds()) reports << kind.name;
    s << "\n            case $report in\n"
         "                '') words=\"" << reports.join(QLatin1Char(' ')) << "\" ;;\n";
    for (const reports::ReportKind& kind : reports::reportKinds())
        s << "                " << kind.name << ") words=\"" << reportWords(command, kind) << "\" ;;\n";
    s << "                *) words= ;;\n"
         "            esac ;;\n";
}

// The command of the line, and the first word after it (relatorio's report), skipping every
// option and the value it takes.
void findCommand(QTextStream& s, const QList<Option>& options) {
    QStringList switches;
    for (const Command& command : commandTable())
        if (command.name.startsWith(QLatin1Char('-'))) switches << command.name;
    s << "    local i word command= report=\n"
         "    for ((i = 1; i < COMP_CWORD; i++)); do\n"
         "        word=${COMP_WORDS[i]}\n"
         "        case $word in\n";
    if (const QString p = pattern(options, [](const Option& o) { return !o.value.isEmpty(); }); !p.isEmpty())
        s << "            " << p << ") ((i++)); [[ ${COMP_WORDS[i]} == = ]] && ((i++)) ;;\n";
    if (!switches.isEmpty()) s << "            " << switches.join(QLatin1Char('|')) << ") command=$word ;;\n";
    s << "            -*) ;;\n"
         "            *) if [[ -z $command ]]; then command=$word; elif [[ -z $report ]]; then report=$word; fi ;;\n"
         "        esac\n"
         "    done\n";
}

void wordCases(QTextStream& s) {
    QStringList first;
    for (const Command& command : commandTable())
        if (!command.name.startsWith(QLatin1Char('-'))) first << command.name;
    for (const CommandOption& option : programOptions()) first << option.option.flag();
    for (const Command& command : commandTable())
        if (command.name.startsWith(QLatin1Char('-'))) first << command.name;
    s << "    local words\n"
         "    case $command in\n"
         "        '') words=\"" << first.join(QLatin1Char(' ')) << "\" ;;\n";
    for (const Command& command : commandTable()) {
        s << "        " << command.name << ") ";
        if (command.words > 0)
            reportCases(s, command);
        else
            s << "words=\"" << commandWords(command) << "\" ;;\n";
    }
    s << "        *) words= ;;\n"
         "    esac\n";
}

}  // namespace

QString bashCompletion() {
    QString text;
    QTextStream s(&text);
    const QList<Option> options = everyOption();
    s << "# bash completion of zav: its commands, their options and relatorio's reports.\n"
         "# Made from the program's command table when it is built.\n"
         "_zav() {\n"
         "    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
         "    COMPREPLY=()\n"
         // bash splits "--data=DIR" at "=": the value is completed as if it stood after a blank.
         "    if [[ $cur == = ]]; then cur=; elif [[ $prev == = ]]; then prev=${COMP_WORDS[COMP_CWORD-2]}; fi\n";
    valueCases(s, options);
    findCommand(s, options);
    wordCases(s);
    s << "    mapfile -t COMPREPLY < <(compgen -W \"$words\" -- \"$cur\")\n"
         "}\n"
         "complete -F _zav zav\n";
    s.flush();
    return text;
}

}  // namespace zav::cli
