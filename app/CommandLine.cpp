#include "app/CommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>

#include <algorithm>
#include <memory>
#include <optional>

#include "app/ManualPage.h"
#include "app/Version.h"
#include "services/TextWrap.h"
#include "services/ConsoleDialogs.h"
#include "services/ConsoleMessages.h"
#include "services/Dialogs.h"
#include "store/FileModes.h"
#include "store/FolderLock.h"
#include "store/Installation.h"
#include "store/KeyFile.h"

namespace zav::cli {

namespace {

const QString kProgramPrefix = QStringLiteral("zav [--data PASTA] ");
// The program's switches, with the short names and Qt's own spelling the parser takes as well.
const QStringList kHelpNames{kHelp.name, QStringLiteral("h"), QStringLiteral("help-all")};
const QStringList kVersionNames{kVersion.name, QStringLiteral("v")};

bool isProgramOption(const QString& name) {
    if (kHelpNames.contains(name) || kVersionNames.contains(name)) return true;
    for (const CommandOption& option : programOptions())
        if (option.option.name == name) return true;
    return false;
}

// The installation's switches (--create-database) are commands written as options.
bool isSwitchCommand(const Command& command) { return command.name.startsWith(QLatin1Char('-')); }

QString optionsList(const Command& command) {
    QStringList names;
    for (const CommandOption& option : command.options) names << option.option.flag();
    if (names.isEmpty()) return command.name + QStringLiteral(" não aceita opções");
    QString list = names.takeLast();
    if (!names.isEmpty()) list = names.join(QStringLiteral(", ")) + QStringLiteral(" e ") + list;
    return command.name + QStringLiteral(" aceita só ") + list;
}

// --help fits in a terminal of 80 columns: every text is filled again to that width.
constexpr qsizetype kHelpWidth = 80;

// `head` ("      --lote N   "), then `text` filled beside it, its later lines under its first.
QString beside(const QString& head, const QString& text) {
    const QStringList lines = wrapText(text, kHelpWidth - head.size());
    QString out = head + lines.first();
    for (const QString& line : lines.mid(1)) out += QLatin1Char('\n') + QString(head.size(), QLatin1Char(' ')) + line;
    return out;
}

// A usage line of --help; one too wide goes on under its first option (or two columns in).
QString usageLine(const QString& line, qsizetype indent) {
    const QString trimmed = line.trimmed();
    if (indent + trimmed.size() <= kHelpWidth) return QString(indent, QLatin1Char(' ')) + trimmed;
    const qsizetype firstOption = trimmed.indexOf(QStringLiteral(" -"));
    const qsizetype hanging = indent + (firstOption > 0 && firstOption < 40 ? firstOption + 1 : 2);
    return indentedText(trimmed, kHelpWidth, indent, hanging);
}

QString commandHelp(const Command& command) {
    QString text;
    QTextStream s(&text);
    for (const QString& line : usageLines(command)) {
        if (line.startsWith(QLatin1Char(' ')))
            s << usageLine(line, 2 + kProgramPrefix.size() + (line.size() - line.trimmed().size())) << '\n';
        else
            s << usageLine(QStringLiteral("zav [--data PASTA] ") + line, 2) << '\n';
    }
    s << indentedText(command.text, kHelpWidth, 6, 6) << '\n';
    for (const CommandOption& option : command.options)
        s << beside(QStringLiteral("      ") + option.option.spelled().leftJustified(23) + QLatin1Char(' '), option.text)
          << '\n';
    return text;
}

QString commandNames() {
    QStringList names;
    for (const Command& command : commandTable())
        if (!isSwitchCommand(command)) names << command.name;
    return names.join(QStringLiteral(", "));
}

void printUsage(QTextStream& err, const Command* command, const QString& problem) {
    err << "zav: " << problem << "\n\n";
    if (command)
        err << commandHelp(*command);
    else
        err << beside(QStringLiteral("Comandos: "), commandNames() + QLatin1Char('.')) << "\nVeja zav --help.\n";
    err.flush();
}

// A name the parser takes, with its other spellings, and its value's placeholder (empty: a switch).
struct KnownOption {
    QStringList names;
    QString value;
    bool path = false;  // a file or folder: an empty one names none (and --data= would be the build's folder)
};

// Every name the parser takes, each once: the program's options, the installation switches and
// every command's options. Which of them a line may use is checked once its command is known.
QList<KnownOption> everyOption() {
    QList<KnownOption> list;
    QStringList added;
    const auto add = [&](const QStringList& names, const QString& value, bool path) {
        if (added.contains(names.first())) return;
        added << names;
        list << KnownOption{names, value, path};
    };
    add(kHelpNames, {}, false);
    add(kVersionNames, {}, false);
    for (const CommandOption& option : programOptions())
        add({option.option.name}, option.option.value, option.option.namesPath());
    for (const Command& command : commandTable()) {
        if (isSwitchCommand(command)) add({command.name.mid(2)}, {}, false);
        for (const CommandOption& option : command.options)
            add({option.option.name}, option.option.value, option.option.namesPath());
    }
    return list;
}

void addEveryOption(QCommandLineParser& parser) {
    for (const KnownOption& option : everyOption())
        parser.addOption(QCommandLineOption(option.names, QString(), option.value));
}

// The parser's own messages are English: the line is read here first as it reads it (a single
// dash as two, "--name=value", "--" ends the options) and what is wrong said in Portuguese.
std::optional<QString> optionProblem(const QStringList& arguments) {
    const QList<KnownOption> known = everyOption();
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& word = arguments.at(i);
        if (word == QLatin1String("--")) break;
        if (!word.startsWith(QLatin1Char('-')) || word == QLatin1String("-")) continue;
        const QString spelled = word.section(QLatin1Char('='), 0, 0);
        const QString name = spelled.mid(spelled.startsWith(QLatin1String("--")) ? 2 : 1);
        const auto found = std::find_if(known.cbegin(), known.cend(),
                                        [&name](const KnownOption& o) { return o.names.contains(name); });
        if (found == known.cend()) return QStringLiteral("opção desconhecida: ") + spelled;
        const bool valueGiven = word.contains(QLatin1Char('='));
        if (found->value.isEmpty() && valueGiven) return spelled + QStringLiteral(" não leva valor");
        const QString missing = QStringLiteral("falta o valor de ") + spelled + QLatin1Char(' ') + found->value;
        if (!found->value.isEmpty() && !valueGiven && ++i >= arguments.size()) return missing;
        const QString value = valueGiven ? word.section(QLatin1Char('='), 1) : arguments.value(i);
        if (found->path && value.trimmed().isEmpty()) return missing;
    }
    return std::nullopt;
}

// The toolkit's own options, which the windows' application object takes off the line before the
// program reads it again (-platform offscreen, -style fusion, -reverse).
bool onlyToolkitOptions(const QStringList& arguments) {
    static const QStringList toolkit{
        QStringLiteral("platform"),   QStringLiteral("platformpluginpath"), QStringLiteral("platformtheme"),
        QStringLiteral("plugin"),     QStringLiteral("qwindowgeometry"),    QStringLiteral("qwindowicon"),
        QStringLiteral("qwindowtitle"), QStringLiteral("reverse"),          QStringLiteral("session"),
        QStringLiteral("display"),    QStringLiteral("geometry"),           QStringLiteral("title"),
        QStringLiteral("name"),       QStringLiteral("visual"),             QStringLiteral("ncols"),
        QStringLiteral("cmap"),       QStringLiteral("nograb"),             QStringLiteral("dograb"),
        QStringLiteral("sync"),       QStringLiteral("style"),              QStringLiteral("stylesheet"),
        QStringLiteral("widgetcount"), QStringLiteral("qmljsdebugger"),     QStringLiteral("testability")};
    bool any = false;
    for (const QString& word : arguments.mid(1)) {
        if (word == QLatin1String("--")) break;
        if (!word.startsWith(QLatin1Char('-')) || word.startsWith(QLatin1String("--")) || word == QLatin1String("-"))
            continue;
        if (!toolkit.contains(word.mid(1).section(QLatin1Char('='), 0, 0))) return false;
        any = true;
    }
    return any;
}

// --help, --version and --manual answer whatever else the line holds, in that order.
std::optional<ParsedLine::Kind> answerKind(const QCommandLineParser& parser) {
    for (const QString& name : kHelpNames)
        if (parser.isSet(name)) return ParsedLine::Kind::Help;
    for (const QString& name : kVersionNames)
        if (parser.isSet(name)) return ParsedLine::Kind::Version;
    if (parser.isSet(kManual.name)) return ParsedLine::Kind::Manual;
    return std::nullopt;
}

// A line with no command word runs the first installation switch it sets, in the table's order.
const Command* firstSwitchCommand(const QCommandLineParser& parser) {
    for (const Command& command : commandTable())
        if (isSwitchCommand(command) && parser.isSet(command.name.mid(2))) return &command;
    return nullptr;
}

// The windowed program takes the program's options only.
std::optional<QString> optionWithoutCommand(const QCommandLineParser& parser) {
    for (const QString& name : parser.optionNames())
        if (!isProgramOption(name)) return QStringLiteral("--") + name + QStringLiteral(" vale só com um comando");
    return std::nullopt;
}

std::optional<QString> optionNotOfCommand(const QCommandLineParser& parser, const Command& command) {
    for (const QString& name : parser.optionNames()) {
        if (isProgramOption(name) || QStringLiteral("--") + name == command.name) continue;
        bool known = false;
        for (const CommandOption& option : command.options) known = known || option.option.name == name;
        if (!known)
            return QStringLiteral("--") + name + QStringLiteral(" não vale para ") + command.name +
                   QStringLiteral("; ") + optionsList(command);
    }
    return std::nullopt;
}

// What is wrong with a command's line, in the order the usage message names it: an option of
// another command, a word too many, a required option left out.
std::optional<QString> commandProblem(const QCommandLineParser& parser, const Command& command,
                                      const QStringList& words) {
    if (std::optional<QString> problem = optionNotOfCommand(parser, command)) return problem;
    if (words.size() > command.words) return QStringLiteral("argumento inesperado: ") + words.at(command.words);
    for (const CommandOption& option : command.options)
        if (option.required && parser.value(option.option.name).trimmed().isEmpty())
            return QStringLiteral("falta ") + option.option.flag();
    return std::nullopt;
}

CommandOptions commandOptions(const QCommandLineParser& parser, const Command& command, const QStringList& words) {
    CommandOptions options;
    options.command = command.name;
    options.words = words;
    for (const CommandOption& option : command.options)
        if (parser.isSet(option.option.name))
            options.values.insert(option.option.name, parser.value(option.option.name));
    return options;
}

// Restores the dialog service and lets the data folder go, however the run ends (the
// routine's register closes its connection itself).
class RunScope {
public:
    explicit RunScope(Dialogs* dialogs) : m_previous(&Dialogs::instance()) { Dialogs::setInstance(dialogs); }
    ~RunScope() {
        store::releaseProgramFolder();
        Dialogs::setInstance(m_previous);
    }

private:
    Dialogs* m_previous;
};

}  // namespace

ParsedLine parse(const QStringList& arguments) {
    ParsedLine line;
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    addEveryOption(parser);
    const auto wrong = [&line](const QString& problem) {
        line.kind = ParsedLine::Kind::UsageError;
        line.problem = problem;
        return line;
    };
    if (const std::optional<QString> problem = optionProblem(arguments)) return wrong(*problem);
    if (!parser.parse(arguments)) return wrong(parser.errorText());
    if (parser.isSet(kData.name)) line.dataFolder = parser.value(kData.name);
    if (const std::optional<ParsedLine::Kind> kind = answerKind(parser)) {
        line.kind = *kind;
        return line;
    }

    const QStringList positional = parser.positionalArguments();
    if (!positional.isEmpty()) {
        line.command = findCommand(positional.first());
        if (!line.command) return wrong(QStringLiteral("comando desconhecido: ") + positional.first());
    } else {
        line.command = firstSwitchCommand(parser);
        if (!line.command) {
            if (const std::optional<QString> problem = optionWithoutCommand(parser)) return wrong(*problem);
            return line;  // the windows
        }
    }
    const Command& command = *line.command;
    const QStringList words = isSwitchCommand(command) ? positional : positional.mid(1);
    if (const std::optional<QString> problem = commandProblem(parser, command, words)) return wrong(*problem);
    line.kind = ParsedLine::Kind::Command;
    line.options = commandOptions(parser, command, words);
    return line;
}

WindowSystem windowSystem(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    const ParsedLine line = parse(arguments);
    switch (line.kind) {
        case ParsedLine::Kind::Windows:
            return WindowSystem::Windows;
        case ParsedLine::Kind::Command:
            return line.command->needs;
        case ParsedLine::Kind::UsageError:
            // The toolkit's options are the windows'; any other single-dash word is a wrong line.
            return onlyToolkitOptions(arguments) ? WindowSystem::Windows : WindowSystem::None;
        default:
            return WindowSystem::None;
    }
}

int run(const ParsedLine& line, QTextStream& out, QTextStream& err) {
    switch (line.kind) {
        case ParsedLine::Kind::Windows:
            return kExitUsage;  // not a console run: main() opens the windows
        case ParsedLine::Kind::Help:
            out << helpText();
            out.flush();
            return kExitDone;
        case ParsedLine::Kind::Version:
            out << versionText();
            out.flush();
            return kExitDone;
        case ParsedLine::Kind::Manual:
            out << manualPage();
            out.flush();
            return kExitDone;
        case ParsedLine::Kind::UsageError:
            printUsage(err, line.command, line.problem);
            return kExitUsage;
        case ParsedLine::Kind::Command:
            break;
    }
    CommandOptions options = line.options;
    const Command* command = line.command;
    // A file or folder given on the line is taken from the folder the run was started in, once,
    // here: nothing later depends on the process's current folder.
    for (const CommandOption& option : command->options) {
        if (option.option.namesPath() && options.isSet(option.option))
            options.paths.insert(option.option.name, QDir::current().absoluteFilePath(options.value(option.option)));
    }
    // Every message of the run, however its routine writes it, starts with "zav: " once.
    ConsoleMessages device(err);
    QTextStream messages(&device);
    options.printUsage = [&messages, command](const QString& problem) { printUsage(messages, command, problem); };
    int code = kExitRefused;
    {
        ConsoleDialogs dialogs(out, messages);
        RunScope scope(&dialogs);
        if (!line.dataFolder.isEmpty()) store::setProgramFolder(line.dataFolder);
        for (const std::optional<QString>& notice : {store::protectKeyFile(), store::protectDataFolder()})
            if (notice) dialogs.show({*notice, kNoticeTitle, Icon::Exclamation});
        code = command->routine(options, dialogs, out, messages);
        // An installation just made in a folder others could read is protected by the run that made it.
        if (isSwitchCommand(*command) && code == kExitDone)
            if (const std::optional<QString> notice = store::protectDataFolder())
                dialogs.show({*notice, kNoticeTitle, Icon::Exclamation});
    }
    messages.flush();
    out.flush();
    err.flush();
    return code;
}

std::optional<int> run(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    const ParsedLine line = parse(arguments);
    if (line.kind == ParsedLine::Kind::Windows) return std::nullopt;
    return run(line, out, err);
}

QString helpText() {
    QString text;
    QTextStream s(&text);
    s << "Uso: zav [--data PASTA] [COMANDO [OPÇÕES]]\n"
         "ZAV - Débito Automático. Sem comando, abre o programa com janelas.\n";
    for (CommandGroup group : {CommandGroup::Batch, CommandGroup::Reports, CommandGroup::Installation, CommandGroup::Setup}) {
        const GroupText heading = groupText(group);
        s << '\n' << wrapText(heading.heading, kHelpWidth).join(QLatin1Char('\n')) << '\n';
        for (const Command& command : commandTable())
            if (command.group == group) s << commandHelp(command);
        if (!heading.note.isEmpty()) s << indentedText(heading.note, kHelpWidth, 2, 2) << '\n';
    }
    s << "\nCódigos de saída:\n";
    for (const ExitStatusText& status : exitStatuses())
        s << beside(QStringLiteral("  %1  ").arg(status.code), status.text) << '\n';
    s << "\nOpções do programa:\n";
    for (const CommandOption& option : programOptions())
        s << beside(QStringLiteral("  ") + option.option.spelled().leftJustified(16) + QLatin1Char(' '), option.text)
          << '\n';
    s << "\nO manual: man zav.\n"
      << beside(QStringLiteral("Informe falhas a: "), QString::fromUtf8(kFaultReportAddress)) << '\n';
    return text;
}

QString noDisplayText() {
    QStringList names;
    for (const Command& command : commandTable())
        if (command.needs != WindowSystem::Windows) names << command.name;
    const QString last = names.takeLast();
    return indentedText(QStringLiteral("zav: as janelas do programa precisam de uma tela gráfica, e esta sessão não "
                                       "tem nenhuma (DISPLAY e WAYLAND_DISPLAY vazias ou sem resposta). Sem tela, "
                                       "funcionam as execuções em lote: ") +
                            names.join(QStringLiteral(", ")) + QStringLiteral(" e ") + last +
                            QStringLiteral(" (veja zav --help)."),
                        kHelpWidth, 0, 0) +
           QLatin1Char('\n');
}

QString versionText() {
    QString text;
    QTextStream(&text) << "zav (ZAV) " << kVersionMajor << '.' << kVersionMinor << '.' << kVersionRevision << '\n'
                       << "Copyright (C) " << QString::fromLatin1(kVersionDate).right(4) << ' '
                       << QString::fromUtf8(kCopyrightHolder) << ".\n"
                       << "Licença proprietária: todos os direitos reservados.\n"
                       << "Informe falhas a: " << QString::fromUtf8(kFaultReportAddress) << '\n';
    return text;
}

}  // namespace zav::cli
