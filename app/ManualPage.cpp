#include "app/ManualPage.h"

#include <QDate>
#include <QFile>
#include <QTextStream>

#include <utility>

#include "app/Commands.h"
#include "app/Version.h"

namespace zav::cli {

namespace {

// roff: a backslash is written \e, a dash \-, and a line may not start with a dot or a quote.
QString roff(QString text) {
    text.replace(QLatin1Char('\\'), QStringLiteral("\\e"));
    text.replace(QLatin1Char('-'), QStringLiteral("\\-"));
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines)
        if (line.startsWith(QLatin1Char('.')) || line.startsWith(QLatin1Char('\''))) line.prepend(QStringLiteral("\\&"));
    return lines.join(QLatin1Char('\n'));
}

QString roffOption(const Option& option) {
    QString line = QStringLiteral("\\fB") + roff(option.flag()) + QStringLiteral("\\fR");
    if (!option.value.isEmpty()) line += QStringLiteral(" \\fI") + roff(option.value) + QStringLiteral("\\fR");
    return line;
}

// A paragraph of the help's text, its lines joined: roff fills it.
QString paragraph(const QString& text) { return roff(QString(text).replace(QLatin1Char('\n'), QLatin1Char(' '))); }

// Every character outside ASCII as groff's named Unicode character: a page that needs no input
// encoding (groff without preconv would warn on each accented letter).
QString ascii(const QString& page) {
    QString out;
    out.reserve(page.size() + page.size() / 8);
    for (const char32_t c : page.toUcs4()) {
        if (c < 0x80)
            out += QChar(char16_t(c));
        else
            out += QStringLiteral("\\[u") + QString::number(quint32(c), 16).toUpper().rightJustified(4, QLatin1Char('0')) +
                   QLatin1Char(']');
    }
    return out;
}

// A command's usage lines for the page: its synopsis lines (a line wrapped in --help stays a line
// of its own, under the words of the one above) and the words they use that a line under them
// defines ("  SAIDA: --pdf ARQUIVO | ..."), which the page lists with the options.
struct Synopsis {
    QStringList lines;
    QList<std::pair<QString, QString>> definitions;  // the word, what it stands for
};

Synopsis synopsisOf(const Command& command) {
    Synopsis synopsis;
    for (const QString& line : usageLines(command)) {
        const QString words = line.trimmed();
        const qsizetype colon = words.indexOf(QLatin1String(": "));
        const bool continues = line.startsWith(QLatin1Char(' '));
        if (continues && colon > 0 && !words.left(colon).contains(QLatin1Char(' ')))
            synopsis.definitions.append({words.left(colon), words.mid(colon + 2)});
        else if (continues && !synopsis.lines.isEmpty())
            synopsis.lines << QStringLiteral("\\ \\ \\ \\ ") + roff(words);
        else
            synopsis.lines << QStringLiteral("\\fBzav\\fR ") + roff(line);
    }
    return synopsis;
}

// A command's synopsis and what it does. One line is the tag of an indented paragraph; several
// (each report of "relatorio") are lines of their own above the indented text, where .TP would
// have put all but the first into the text.
void writeCommand(QTextStream& s, const Command& command) {
    const Synopsis synopsis = synopsisOf(command);
    const bool tagged = synopsis.lines.size() == 1;
    s << (tagged ? ".TP\n" : ".PP\n") << synopsis.lines.join(QStringLiteral("\n.br\n")) << '\n';
    if (!tagged) s << ".RS\n";
    s << paragraph(command.text) << '\n';
    const bool listed = !synopsis.definitions.isEmpty() || !command.options.isEmpty();
    if (listed && tagged) s << ".RS\n";
    // A definition is a piece of synopsis: its words are not stretched to the margin.
    for (const auto& [word, meaning] : synopsis.definitions)
        s << ".TP\n\\fI" << roff(word) << "\\fR\n.na\n" << roff(meaning) << "\n.ad\n";
    for (const CommandOption& option : command.options)
        s << ".TP\n" << roffOption(option.option) << '\n'
          << paragraph(option.text) << (option.required ? QStringLiteral(" (obrigatória)") : QString()) << ".\n";
    if (listed && tagged) s << ".RE\n";
    if (!tagged) s << ".RE\n";
}

// The page's date: the release date of the version it describes, so that two builds of one
// version write the same page.
QString pageDate() {
    return QDate::fromString(QString::fromLatin1(kVersionDate), QStringLiteral("dd/MM/yyyy")).toString(Qt::ISODate);
}

QString handWrittenSections() {
    QFile file(QStringLiteral(":/app/manual.roff"));
    if (!file.open(QIODevice::ReadOnly)) return QString();
    return QString::fromUtf8(file.readAll());
}

}  // namespace

QString manualPage() {
    QString text;
    QTextStream s(&text);
    const QString version =
        QStringLiteral("%1.%2.%3").arg(kVersionMajor).arg(kVersionMinor).arg(kVersionRevision);
    // The coding line tells man the page's encoding before it reads a word of it.
    s << "'\\\" -*- coding: UTF-8 -*-\n"
      << ".TH ZAV 1 " << pageDate() << " \"ZAV " << version << "\" \"Comandos do usuário\"\n"
      << ".nh\n.SH NOME\nzav \\- débito automático: remessas, retornos e relatórios\n"
      << ".SH SINOPSE\n.B zav\n[\\fB\\-\\-data\\fR \\fIPASTA\\fR]\n.br\n.B zav\n"
      << "[\\fB\\-\\-data\\fR \\fIPASTA\\fR] \\fICOMANDO\\fR [\\fIOPÇÕES\\fR]\n"
      << ".SH DESCRIÇÃO\nSem comando, o programa abre com janelas. Com um comando, executa\n"
         "sem janelas: as mensagens são impressas, as perguntas são respondidas pelas opções.\n";
    s << ".SH COMANDOS\n";
    for (CommandGroup group : {CommandGroup::Batch, CommandGroup::Reports, CommandGroup::Installation, CommandGroup::Setup}) {
        const GroupText heading = groupText(group);
        s << ".SS \"" << paragraph(heading.heading).remove(QLatin1Char('"')) << "\"\n";
        for (const Command& command : commandTable())
            if (command.group == group) writeCommand(s, command);
        if (!heading.note.isEmpty()) s << ".PP\n" << paragraph(heading.note) << '\n';
    }
    s << ".SH OPÇÕES\n";
    for (const CommandOption& option : programOptions())
        s << ".TP\n" << roffOption(option.option) << '\n' << paragraph(option.text) << ".\n";
    s << ".SH \"CÓDIGOS DE SAÍDA\"\n";
    for (const ExitStatusText& status : exitStatuses())
        s << ".TP\n.B " << status.code << '\n' << paragraph(status.text) << '\n';
    s << ".SH ARQUIVOS\n"
         ".TP\n.I ZAV.mdb\no banco de dados, na pasta do programa (\\fB\\-\\-data\\fR).\n"
         ".TP\n.I Import.Mdb\no banco de dados da importação de clientes.\n"
         ".TP\n.I ZAV.ini\na senha (chave) desta instalação, que só o dono lê; guarde-o com as cópias\n"
         "de segurança do ZAV.mdb: sem ele o banco de dados não abre.\n"
         ".TP\n.I ZAV.lck\nimpede que duas execuções gravem o banco de dados ao mesmo tempo.\n";
    s.flush();
    return ascii(text + handWrittenSections());
}

}  // namespace zav::cli
