#include "reports/ReportBatch.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

#include "bankfiles/Batch.h"
#include "reports/PageOutput.h"
#include "reports/ReportDocument.h"
#include "reports/ReportKinds.h"
#include "reports/SummaryReport.h"
#include "services/OutputTarget.h"
#include "store/Installation.h"
#include "store/TableExport.h"

namespace zav::reports {

namespace {

// One output of the line: the printed pages (PDF) or the table (CSV, XLSX).
struct Output {
    CommandOption option;
    std::optional<store::SheetFormat> sheet;  // nothing: the PDF
};

const QList<Output>& outputs() {
    static const QList<Output> list{
        {{kPdf, QStringLiteral("o arquivo PDF a gravar (-: a saída padrão)")}, std::nullopt},
        {{kCsv,
          QStringLiteral("a planilha CSV a gravar (UTF-8, \";\" entre campos, vírgula decimal; -: a saída padrão)")},
         store::SheetFormat::Csv},
        {{kXlsx, QStringLiteral("a planilha XLSX a gravar (-: a saída padrão)")}, store::SheetFormat::Xlsx},
    };
    return list;
}

// "--pdf, --csv ou --xlsx".
QString outputNames() {
    QStringList names;
    for (const Output& o : outputs()) names << o.option.option.flag();
    const QString last = names.takeLast();
    return names.join(QStringLiteral(", ")) + QStringLiteral(" ou ") + last;
}

// What the line asks for, read before the register is opened.
struct ReportLine {
    const ReportKind* kind = nullptr;
    ReportRequest request;
    const Output* output = nullptr;
    QString file;  // the output's file, made absolute from the folder the run started in
};

// Each step reads one part of the line into `line`: nothing, or the usage problem.
std::optional<QString> readKind(const CommandOptions& options, ReportLine& line) {
    if (options.words.isEmpty())
        return QStringLiteral("falta o relatório (") + reportNames() + QLatin1Char(')');
    line.kind = findReportKind(options.words.at(0));
    if (!line.kind)
        return QStringLiteral("relatório desconhecido: ") + options.words.at(0);
    return std::nullopt;
}

std::optional<QString> readParameter(const CommandOptions& options, const ReportParameter& p,
                                     ReportRequest& request) {
    const Option& option = p.option.option;
    if (p.kind == ReportParameter::Kind::Number) {
        const std::optional<qint32> n = options.number(option);
        if (!n)
            return p.problem;
        request.numbers.insert(option.name, *n);
    } else {
        const QString month = parseMonth(options.value(option));
        if (month.isEmpty())
            return p.problem;
        request.months.insert(option.name, month);
    }
    return std::nullopt;
}

// A parameter of `kind` given for another report: "--lote vale só para bordero"; nothing when
// it is not given or the report is `kind`.
std::optional<QString> givenElsewhere(const CommandOptions& options, const ReportKind& kind,
                                      const ReportKind& line, const ReportParameter& p) {
    if (&kind == &line || !options.isSet(p.option.option))
        return std::nullopt;
    return p.option.option.flag() + QStringLiteral(" vale só para ") + kind.name;
}

// The numbers first (one given to another report, then the report's own), then each month in
// turn, as the line has always been judged; a range that ends before it starts is refused.
std::optional<QString> readParameters(const CommandOptions& options, ReportLine& line) {
    using Kind = ReportParameter::Kind;
    for (const ReportKind& kind : reportKinds())
        for (const ReportParameter& p : kind.parameters)
            if (p.kind == Kind::Number)
                if (auto problem = givenElsewhere(options, kind, *line.kind, p))
                    return problem;
    for (const ReportParameter& p : line.kind->parameters)
        if (p.kind == Kind::Number && (p.option.required || options.isSet(p.option.option)))
            if (auto problem = readParameter(options, p, line.request))
                return problem;
    for (const ReportKind& kind : reportKinds()) {
        for (const ReportParameter& p : kind.parameters) {
            if (p.kind != Kind::Month || !options.isSet(p.option.option))
                continue;
            if (auto problem = givenElsewhere(options, kind, *line.kind, p))
                return problem;
            if (auto problem = readParameter(options, p, line.request))
                return problem;
        }
    }
    const QString from = line.request.month(kDe), to = line.request.month(kAte);
    if (!from.isEmpty() && !to.isEmpty() && from > to)
        return kDe.flag() + QStringLiteral(" vem depois de ") + kAte.flag();
    return std::nullopt;
}

std::optional<QString> readOutput(const CommandOptions& options, ReportLine& line) {
    for (const Output& o : outputs()) {
        if (!options.isSet(o.option.option))
            continue;
        if (line.output)
            return QStringLiteral("só uma saída: ") + outputNames();
        line.output = &o;
    }
    if (!line.output || options.value(line.output->option.option).trimmed().isEmpty())
        return QStringLiteral("falta ") + outputNames();
    // "-" is the standard output, as the command-line tools have it.
    line.file = options.value(line.output->option.option) == QLatin1String("-")
                    ? QStringLiteral("/dev/stdout")
                    : options.path(line.output->option.option);
    return std::nullopt;
}

// The whole line, and the answer of --substituir to the question of an existing file.
std::optional<QString> readLine(const CommandOptions& options, ConsoleDialogs& dialogs,
                                ReportLine& line) {
    for (auto step : {&readKind, &readParameters, &readOutput})
        if (std::optional<QString> problem = step(options, line))
            return problem;
    return bankfiles::takeAnswers(options, dialogs);
}

// The file written to the standard output (--pdf -, --csv /dev/stdout, into a pipe or a
// redirection): the result line goes with the messages, not into the file.
bool isStandardOutput(const QString& file) {
    struct stat out {
    }, target{};
    return ::fstat(STDOUT_FILENO, &out) == 0 &&
           ::stat(QFile::encodeName(file).constData(), &target) == 0 &&
           out.st_dev == target.st_dev && out.st_ino == target.st_ino;
}

// The target was confirmed before (confirmOutputTarget): an existing file is replaced.
int writeSheet(const ReportLine& line, store::Database& db, QTextStream& out, QTextStream& err) {
    const std::unique_ptr<store::Table> table = line.kind->table(db, line.request, err);
    if (!table)
        return kExitRefused;
    const store::WriteOutcome done =
        store::exportTable(*table, *line.output->sheet, line.file, true, db);
    if (!done.ok()) {
        err << QDir::toNativeSeparators(line.file)
            << ": não foi possível gravar a planilha";
        if (!done.error.isEmpty())
            err << " (" << done.error << ")";
        err << "." << Qt::endl;
        return kExitRefused;
    }
    out << QDir::toNativeSeparators(line.file) << ": " << done.rows
        << (done.rows == 1 ? " linha." : " linhas.") << Qt::endl;
    return kExitDone;
}

int writeDocument(const ReportLine& line, RunContext& ctx, QTextStream& out, QTextStream& err) {
    store::Database& db = ctx.db;
    const std::unique_ptr<ReportDocument> document = line.kind->document(db, ctx.bank(), line.request, err);
    if (!document)
        return kExitRefused;
    if (!document->paginate()) {
        err << document->error().text() << Qt::endl;
        return kExitRefused;
    }
    if (line.kind->refusesEmpty && document->rowCount() == 0) {
        err << kNoRows << Qt::endl;
        return kExitRefused;
    }
    // A write that did not complete (a full disk) is a failure, and no part of the file is left.
    QString error;
    if (writePdf(*document, line.file, db, nullptr, &error) != OutputResult::Done) {
        err << consoleText(error) << Qt::endl;
        return kExitRefused;
    }
    out << QDir::toNativeSeparators(line.file) << ": " << document->pageCount()
        << (document->pageCount() == 1 ? " página." : " páginas.") << Qt::endl;
    return kExitDone;
}

// A line of help text broken before it passes `width` columns.
QString wrapped(const QString& text, qsizetype width) {
    QStringList lines;
    QString line;
    for (const QString& word : text.split(QLatin1Char(' '))) {
        if (!line.isEmpty() && line.size() + 1 + word.size() > width)
            lines << std::exchange(line, QString());
        line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
    }
    lines << line;
    return lines.join(QLatin1Char('\n'));
}

}  // namespace

int runRelatorio(const CommandOptions& options, ConsoleDialogs& dialogs, QTextStream& out,
                 QTextStream& err) {
    ReportLine line;
    if (const std::optional<QString> problem = readLine(options, dialogs, line))
        return options.usageError(*problem);
    // The same lock, key and upgrade as every batch run (status 4 while another run has the
    // folder); the register is closed and the folder let go when the run ends.
    bankfiles::BatchRegister reg;
    if (const std::optional<int> refused = reg.open(err))
        return *refused;
    store::Database& db = reg.db();
    // Before the work: the program's own files are never a report, an existing file is replaced
    // only when --substituir says so.
    if (!confirmOutputTarget(line.file, db, dialogs)) {
        err << "relatório não gravado." << Qt::endl;
        return kExitRefused;
    }
    // Every line the run tells goes to the error stream when the file goes to the standard output.
    const bool toStandardOutput = isStandardOutput(line.file);
    if (toStandardOutput) dialogs.resultsToErrorStream();
    QTextStream& results = toStandardOutput ? err : out;
    return line.output->sheet ? writeSheet(line, db, results, err) : writeDocument(line, reg.context(), results, err);
}

QStringList relatorioUsage() {
    QStringList usage;
    for (const ReportKind& kind : reportKinds()) {
        QString text = QStringLiteral("relatorio ") + kind.name;
        for (const ReportParameter& p : kind.parameters) {
            const QString spelled = p.option.option.spelled();
            text += QLatin1Char(' ') +
                    (p.option.required ? spelled : QLatin1Char('[') + spelled + QLatin1Char(']'));
        }
        usage << text + QStringLiteral(" SAIDA");
    }
    QStringList outs;
    for (const Output& o : outputs()) outs << o.option.option.spelled();
    usage << QStringLiteral("  SAIDA: ") + outs.join(QStringLiteral(" | ")) +
                 QStringLiteral(", e [") + bankfiles::kSubstituir.spelled() + QLatin1Char(']');
    return usage;
}

QString relatorioText() {
    QStringList reports;
    for (const ReportKind& kind : reportKinds()) reports << kind.what;
    return wrapped(
        QStringLiteral("grava o relatório (") + reports.join(QStringLiteral(", ")) +
            QStringLiteral(
                ") no arquivo PDF, ou sua tabela em planilha CSV ou XLSX. Um arquivo que já "
                "existe só é substituído com --substituir sim; os arquivos e pastas do próprio "
                "programa (ZAV.mdb, ZAV.ini, Remessas, ...) nunca."),
        78);
}

// A report's own options are the command's, given or not: the usage says which report needs one.
QList<CommandOption> relatorioOptions() {
    QList<CommandOption> options;
    for (const ReportKind& kind : reportKinds())
        for (const ReportParameter& p : kind.parameters)
            options << CommandOption{p.option.option, p.option.text};
    for (const Output& o : outputs()) options << o.option;
    options << CommandOption{
        bankfiles::kSubstituir,
        QStringLiteral("a resposta à pergunta de substituir o arquivo que já existe")};
    return options;
}

}  // namespace zav::reports
