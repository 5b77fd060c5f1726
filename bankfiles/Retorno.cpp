#include "bankfiles/Retorno.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include "bankfiles/AppliedReturns.h"
#include "store/ServerLock.h"
#include "bankfiles/BankProfile.h"
#include "bankfiles/FileKind.h"
#include "bankfiles/InputFile.h"
#include "bankfiles/Layout.h"
#include "bankfiles/RecordApplier.h"
#include "bankfiles/RecordCheck.h"
#include "bankfiles/ReturnCodes.h"
#include "bankfiles/ReturnIdentity.h"
#include "bankfiles/ReturnCounts.h"
#include "bankfiles/ReturnNotes.h"
#include "bankfiles/RowAppliers.h"
#include "bankfiles/SentLots.h"
#include "bankfiles/UnappliedRecords.h"
#include "bankfiles/TextFile.h"
#include "bankfiles/Trailer.h"
#include "lots/Money.h"
#include "store/ErrorText.h"
#include "store/FileTransfer.h"

#include <future>
#include <optional>

namespace zav::bankfiles {

namespace {

// How often the second pass tells its caller where it is.
constexpr qint64 kProgressIntervalMs = 200;

const QString kReturnFolderMissing = QStringLiteral(
    "Atenção. O diretório de Retorno do EDI definido na tela de Parâmetros foi removido ou "
    "renomeado. Quer que crie um novo ditório vazio?");
const QString kReturnFolderRefused = QStringLiteral(
    "O Processo de retorno dos arquivos não poderá ser feito sem o diretório de Retorno do EDI. "
    "Retorne com o diretório. Processo de retorno cancelado.");
const QString kNotDebit =
    QStringLiteral("Este arquivo não é de Débito Automático...\rEdite o arquivo e verifique.");
const QString kNotReturn =
    QStringLiteral("Este arquivo não é um retorno...\rEdite o arquivo e verifique.");
const QString kOtherCompany =
    QStringLiteral("Este retorno não pertence a\rEmpresa cadastrada neste aplicativo...");

QString canonicalFolder(const QString& folder) {
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(QFileInfo(folder).absoluteFilePath()) : canonical;
}

bool isInFolder(const QString& path, const QString& folder) {
    return canonicalFolder(QFileInfo(path).absolutePath()) == canonicalFolder(folder);
}

// Puts source into folder under its own name, replacing a file there (copy: the source stays;
// move: it goes). The folder is made when it has gone missing.
bool transferInto(const QString& source, const QString& folder, bool move,
                  store::FileError* error) {
    QDir().mkpath(folder);
    const QString target = folder + QLatin1Char('/') + QFileInfo(source).fileName();
    return move ? store::moveFile(source, target, error) : store::copyFile(source, target, error);
}

// The data folder's copies of the returns applied, and its folder of processed files.
QString copyFolder(const RunContext& context) { return context.path(QStringLiteral("Retornos")); }
QString processedFolder(const RunContext& context) {
    return context.path(QStringLiteral("Ret_Proc"));
}

QString fileError(const QFileDevice& file) {
    return store::fileErrorText(file, u" => ");
}

QString dbErrorText(const store::DbError& e) {
    return store::errorText(e.code, e.message, u" => ");
}

}  // namespace

// What the first pass over a return learns: enough to refuse it before anything is applied.
struct ReturnScan {
    QByteArray header;      // the first line
    QByteArray lastRecord;  // the last line that holds a record
    qint64 lines = 0;       // every line, as the counter shows them
    qint64 records = 0;     // lines that hold a record (not empty, not only blanks)
    qint64 results = 0;     // F records
    qint64 answers = 0;     // B, C and F records: those that change a row
    qint64 size = 0;        // bytes
    QString identity;       // ReturnIdentity
    QString legacyHash;     // LegacyReturnHash, when asked for
    TrailerTotals::Verdict trailer;  // the last record's totals against the file's, when it is Z
    bool readFailed = false;
    // The first record the layout cannot read (RecordCheck.h): its line (0: none), why, what
    // it says.
    qint64 malformedLine = 0;
    QString malformedReason;
    QString malformedText;
};

// What the run tells in its closing message besides its end: the other records' news and the
// records it could not apply.
struct ReturnReport {
    ReturnNotes notes;
    UnappliedRecords unapplied;
    ReturnCounts counts;
};

namespace {

// withLegacyHash: also the every-record hash of an earlier version (while rows of it remain).
ReturnScan scanReturn(QFile& file, bool withLegacyHash) {
    ReturnScan scan;
    ReturnIdentity identity;
    std::optional<LegacyReturnHash> legacy;
    if (withLegacyHash) legacy.emplace();
    TrailerTotals totals;
    LineReader reader(file);
    QByteArrayView line;
    while (reader.readLine(line)) {
        if (scan.lines == 0) scan.header = line.toByteArray();
        ++scan.lines;
        identity.add(line);
        if (legacy) legacy->add(line);
        if (holdsRecord(line)) {
            ++scan.records;
            if (scan.malformedLine == 0) {
                if (QString reason = malformedRecord(line); !reason.isEmpty()) {
                    scan.malformedLine = scan.lines;
                    scan.malformedReason = std::move(reason);
                    scan.malformedText = printableRecord(line);
                }
            }
            if (line.front() == 'F') ++scan.results;
            if (line.front() == 'F' || line.front() == 'B' || line.front() == 'C') ++scan.answers;
            totals.add(line);
            if (line.startsWith('Z')) scan.lastRecord = line.toByteArray();
            else scan.lastRecord = QByteArray(1, line.front());
        }
    }
    scan.readFailed = reader.hasError();
    scan.size = file.pos();
    scan.identity = identity.result();
    if (legacy) scan.legacyHash = legacy->result();
    scan.trailer = totals.check(scan.lastRecord);
    return scan;
}

// Why a return is not whole, or empty when it is: its last record must be the trailer Z, and
// the trailer's count (positions 2-7: every record, header and trailer included) must be the
// number of records the file holds. Lines with nothing but blanks are no records.
QString incompleteReason(const ReturnScan& scan) {
    if (!scan.lastRecord.startsWith('Z'))
        return QStringLiteral("falta o registro Z (trailler) no fim do arquivo");
    const TrailerTotals::Verdict& trailer = scan.trailer;
    if (trailer.countMatches()) return {};
    return QStringLiteral("o trailler conta ") +
           (trailer.countReadable ? QString::number(trailer.declaredCount)
                                  : QStringLiteral("\"") + fromWindows1252(trailer.countField) +
                                        QStringLiteral("\"")) +
           QStringLiteral(" registros e o arquivo tem ") + QString::number(scan.records);
}

// A return of another bank than the folder's, or of a layout version its profile does not
// read, is refused whole; the message names both.
QString otherBankText(const HeaderRecord& a, const BankProfile& profile) {
    if (!profile.checksReturnBank) return {};
    const QString theirs = a.bankCode.trimmed() + QLatin1Char(' ') + a.bankName.trimmed();
    const QString ours = profile.code + QLatin1Char(' ') + profile.headerName;
    if (a.bankCode != profile.code)
        return QStringLiteral("Este retorno é do banco ") + theirs +
               QStringLiteral(", versão ") + a.layoutVersion +
               QStringLiteral(";\resta pasta trabalha com o banco ") + ours +
               QStringLiteral(", versão ") + profile.version +
               QStringLiteral(".\rNada foi processado.");
    if (!profile.returnVersions.isEmpty() && !profile.returnVersions.contains(a.layoutVersion))
        return QStringLiteral("Este retorno é da versão ") + a.layoutVersion +
               QStringLiteral(" do leiaute;\ro banco ") + ours +
               QStringLiteral(" desta pasta lê as versões ") +
               profile.returnVersions.join(QStringLiteral(", ")) +
               QStringLiteral(".\rNada foi processado.");
    return {};
}

QString malformedText(const QString& fileName, const ReturnScan& scan) {
    return QStringLiteral("O arquivo ") + fileName + QStringLiteral(" não segue o leiaute: na linha ") +
           QString::number(scan.malformedLine) + QStringLiteral(", ") + scan.malformedReason +
           QStringLiteral(":\r") + scan.malformedText +
           QStringLiteral("\rNenhum registro foi processado e o arquivo não foi movido.");
}

QString incompleteText(const QString& fileName, const QString& reason) {
    return QStringLiteral("O arquivo ") + fileName + QStringLiteral(" está incompleto: ") +
           reason + QStringLiteral(".\rNenhum registro foi processado e o arquivo não foi "
                                   "movido.");
}

QString alreadyAppliedText(const QString& fileName, const QString& appliedAs,
                           const QString& date, const QString& time) {
    const QDate day = QDate::fromString(date, QStringLiteral("yyyy-MM-dd"));
    QString text = QStringLiteral("O arquivo ") + fileName + QStringLiteral(" já foi processado");
    if (appliedAs != fileName) text += QStringLiteral(" (como ") + appliedAs + QLatin1Char(')');
    if (day.isValid())
        text += QStringLiteral(" em ") + day.toString(QStringLiteral("dd/MM/yyyy")) +
                (time.size() >= 5 ? QStringLiteral(" às ") + time.left(5) : QString());
    return text + QStringLiteral("; não foi processado de novo.");
}

QString notCopiedText(const QString& fileName, const store::FileError& error) {
    return QStringLiteral("O arquivo ") + fileName +
           QStringLiteral(" não pôde ser copiado para a pasta Retornos; nada foi processado.\r") +
           error.text();
}

QString notMovedText(const QString& fileName, const store::FileError& error) {
    return QStringLiteral("O arquivo ") + fileName +
           QStringLiteral(" não pôde ser movido para a pasta Ret_Proc.\r") + error.text();
}

QString changedText(const QString& fileName) {
    return QStringLiteral("O arquivo ") + fileName +
           QStringLiteral(" mudou durante o processamento; nada foi processado.");
}

// The texts of the records named as not applied, read back from the file: only those are kept.
bool readBack(QFile& file, UnappliedRecords* unapplied) {
    if (!file.seek(0)) return false;
    const qint64 last = unapplied->lastNamedLine();
    LineReader reader(file);
    QByteArrayView bytes;
    QList<qint64> lines;
    for (const UnappliedRecords::Entry& e : unapplied->named()) lines << e.line;
    for (qint64 line = 1; line <= last && reader.readLine(bytes); ++line)
        if (lines.contains(line)) unapplied->setText(line, printableRecord(bytes));
    return !reader.hasError();
}

// The records that changed nothing, kept with the return for its critique, in the run's
// transaction: the named ones, and a line for how many more.
bool keepUnapplied(store::Database& db, qint32 nsa, const QString& fileName,
                   const UnappliedRecords& unapplied) {
    if (unapplied.count() == 0) return true;
    store::Statement insert = db.prepare(QStringLiteral(
        "INSERT INTO ZAV_Ret_Nao_Aplicado (RN_NSA_Ret, RN_Nm_Arq_Ret, RN_Linha, RN_Registro, "
        "RN_Motivo) VALUES (?1, ?2, ?3, ?4, ?5)"));
    for (const UnappliedRecords::Entry& e : unapplied.named()) {
        insert.reset();
        if (!insert.bindAll(nsa, fileName, e.line, e.text, e.reason).exec()) return false;
    }
    if (const qint64 more = unapplied.count() - unapplied.named().size(); more > 0) {
        insert.reset();
        if (!insert.bindAll(nsa, fileName, QVariant(), QVariant(),
                            QStringLiteral("e mais %1 registro(s) não aplicados").arg(more))
                 .exec())
            return false;
    }
    return true;
}

// The closing message's account of the records that changed nothing: each named one's line,
// what it says and why, then how many more.
QString unappliedText(const UnappliedRecords& unapplied) {
    QString text = QStringLiteral("Atenção: ") + QString::number(unapplied.count()) +
                   QStringLiteral(" registro(s) não foram aplicados:");
    for (const UnappliedRecords::Entry& e : unapplied.named())
        text += QStringLiteral("\rlinha ") + QString::number(e.line) + QStringLiteral(": ") +
                e.reason + QStringLiteral(":\r") + e.text;
    if (const qint64 more = unapplied.count() - unapplied.named().size(); more > 0)
        text += QStringLiteral("\re mais ") + QString::number(more) +
                QStringLiteral(" registro(s) não aplicados.");
    return text;
}

QString noneAppliedText(const QString& fileName, const UnappliedRecords& unapplied) {
    return QStringLiteral("Nenhum registro do arquivo ") + fileName +
           QStringLiteral(" pôde ser aplicado; nada foi processado e o arquivo não foi movido.\r\r") +
           unappliedText(unapplied);
}

// A name for `fileName` in `folder` that no file there has: the name itself, else the name with
// "-2", "-3" ... before its extension.
QString freeName(const QString& folder, const QString& fileName) {
    const QDir dir(folder);
    if (!dir.exists(fileName)) return fileName;
    const QFileInfo info(fileName);
    const QString base = info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    for (int n = 2;; ++n) {
        const QString name = base + QLatin1Char('-') + QString::number(n) + suffix;
        if (!dir.exists(name)) return name;
    }
}

}  // namespace

QString counterText(qint64 counter, qint64 lines) {
    return QStringLiteral(" Contador: ") + lots::groupThousands(counter) + QStringLiteral(" de ") +
           lots::groupThousands(lines) + QLatin1Char(' ');
}

ReturnProcessor::ReturnProcessor(RunContext& context, Dialogs& dialogs, ReturnProgress* progress)
    : m_context(context),
      m_db(context.db),
      m_profile(profileOf(context)),
      m_dialogs(dialogs),
      m_progress(progress) {}

QString ReturnProcessor::joinPath(const QString& folder, const QString& name) {
    if (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}

bool ReturnProcessor::checkReturnFolder() {
    const QString folder = m_context.params.retorno;
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        return true;
    if (!m_dialogs.ask(kReturnFolderMissing, QStringLiteral("Diretório não encontrado"))) {
        m_dialogs.plain(kReturnFolderRefused);
        return false;
    }
    // A folder that cannot be created is met again when a file is chosen; the window stays.
    if (!folder.isEmpty())
        QDir().mkpath(folder);
    return true;
}

ReturnOutcome ReturnProcessor::process(const QString& path, int mode) {
    ReturnOutcome outcome;
    if (path.isEmpty() || QFileInfo(path).fileName().isEmpty()) {
        m_dialogs.inform(QStringLiteral("Não há arquivo selecionado."));
        outcome.status = ReturnStatus::NoFile;
        return outcome;
    }
    // A FIFO, a device or a folder under a return's name is never opened: a FIFO would hold the
    // run waiting for a writer.
    if (const QFileInfo info(path); info.exists() && !info.isFile())
        return fail(outcome, QStringLiteral("O arquivo ") + info.fileName() + QStringLiteral(": ") +
                                 inputFileProblem(path) + QLatin1Char('.'));
    if (isBankReport(fileKind(path)))
        return moveReport(path);
    if (mode == 1 && m_profile.namesReturn(QFileInfo(path).fileName()))
        return runReturn(path);
    return outcome;
}

ReturnOutcome ReturnProcessor::moveReport(const QString& path) {
    ReturnOutcome outcome;
    outcome.status = ReturnStatus::Moved;
    const QString processed = processedFolder(m_context);
    if (isInFolder(path, processed)) {
        outcome.moved = true;
    } else {
        store::FileError error;
        outcome.moved = transferInto(path, processed, true, &error);
        if (!outcome.moved)
            return fail(outcome, notMovedText(QFileInfo(path).fileName(), error));
    }
    m_dialogs.plain(QStringLiteral("Retorno Processado, Arquivo Transferido."));
    return outcome;
}

ReturnOutcome ReturnProcessor::fail(ReturnOutcome outcome, const QString& error) {
    outcome.status = ReturnStatus::Failed;
    outcome.error = error;
    m_dialogs.critical(error);
    return outcome;
}

QString ReturnProcessor::headerRefusal(const QByteArray& headerLine) {
    const HeaderRecord a = readHeader(fromWindows1252(headerLine));
    // A real bank's service text as the bank reads it (Caixa's "DEB AUTOMAT"); the first bank's
    // exactly as it was always compared.
    if (m_profile.checksReturnBank ? !m_profile.readsService(a.service) : !a.isDebitService())
        return kNotDebit;
    if (!a.isReturn())
        return kNotReturn;
    if (const QString other = otherBankText(a, m_profile); !other.isEmpty())
        return other;
    const QString convenio =
        store::queryValue(m_db,
                          QStringLiteral("SELECT EM_Cod_Convenio FROM ZAV_Empresa "
                                         "WHERE EM_Codigo = ?1"),
                          {QVariant::fromValue<qint64>(m_context.company().code)})
            .toString();
    return m_profile.agreementMatches(a.agreement, convenio) ? QString() : kOtherCompany;
}

ReturnOutcome ReturnProcessor::runReturn(const QString& path) {
    ReturnOutcome outcome;
    const QString fileName = QFileInfo(path).fileName();

    // The file is read, checked and applied inside one write transaction, taken before the
    // file is first read: a second run on the same data folder waits here, and then finds the
    // file among the applied ones. Nothing is shown while the transaction is open.
    store::Transaction transaction(m_db);
    if (!transaction.isActive())
        return fail(outcome, dbErrorText(m_db.lastError()));
    AppliedReturns applied(m_db);
    QFile file(path);
    ReturnScan scan;
    ReturnReport report;
    Step failure = checkReturn(file, applied, &scan);
    if (!failure) {
        outcome.lines = scan.lines;
        // Desks on one server: a second desk that starts the same return waits here for the
        // first one's commit, then finds it applied (store/ServerLock.h).
        const store::ServerLockOutcome lock = store::lockForTransaction(
            m_db, QStringLiteral("retorno ") + scan.identity, QStringLiteral("O retorno ") + fileName);
        if (!lock.held) {
            transaction.rollback();
            return fail(outcome, lock.error.message);
        }
        if (const auto earlier = applied.find(scan.identity, scan.legacyHash)) {
            // Nothing was applied; the identities found for rows of an earlier version are kept.
            if (!transaction.commit()) transaction.rollback();
            file.close();
            outcome.status = ReturnStatus::AlreadyApplied;
            m_dialogs.inform(
                alreadyAppliedText(fileName, earlier->fileName, earlier->date, earlier->time));
            moveProcessed(path, &outcome);
            return outcome;
        }
        if (applied.error().isError()) failure = dbFailure(applied.error());
    }
    if (!failure) failure = applyRecords(file, scan, &report);
    // Not one record changed a row: recorded, the file could never be applied once the
    // register is mended; it is refused whole and left where it is.
    if (!failure && report.unapplied.count() > 0 && report.unapplied.count() == scan.answers)
        failure = Failure{ReturnStatus::Refused, noneAppliedText(fileName, report.unapplied)};
    if (!failure) failure = commitReturn(transaction, applied, scan, report, fileName);
    if (failure) {
        transaction.rollback();
        if (failure->status == ReturnStatus::Failed) return fail(outcome, failure->message);
        outcome.status = failure->status;
        m_dialogs.critical(failure->message);
        return outcome;
    }
    file.close();
    outcome.status = ReturnStatus::Processed;
    showClosing(fileName, scan, report, &outcome);
    moveProcessed(path, &outcome);
    return outcome;
}

ReturnProcessor::Failure ReturnProcessor::dbFailure(const store::DbError& error) {
    return {ReturnStatus::Failed, dbErrorText(error)};
}

// The first pass: the file read whole and its identity taken; refused when its header is not
// the company's return or its trailer does not close it.
ReturnProcessor::Step ReturnProcessor::checkReturn(QFile& file, AppliedReturns& applied,
                                                   ReturnScan* scan) {
    const QString fileName = QFileInfo(file.fileName()).fileName();
    if (!applied.identifyEarlierRows(
            {copyFolder(m_context), processedFolder(m_context), m_context.params.reimpressao}))
        return dbFailure(applied.error());
    const bool withLegacyHash = applied.needsLegacyHash();
    if (applied.error().isError())
        return dbFailure(applied.error());
    if (!file.open(QIODevice::ReadOnly))
        return Failure{ReturnStatus::Failed, fileError(file)};
    *scan = scanReturn(file, withLegacyHash);
    if (scan->readFailed)
        return Failure{ReturnStatus::Failed, fileError(file)};
    if (scan->identity.isEmpty() || (withLegacyHash && scan->legacyHash.isEmpty()))
        return Failure{ReturnStatus::Failed,
                       QStringLiteral("Não foi possível calcular o resumo do arquivo ") + fileName +
                           QStringLiteral("; nada foi processado.")};
    if (const QString refusal = headerRefusal(scan->header); !refusal.isEmpty())
        return Failure{ReturnStatus::Refused, refusal};
    if (const QString missing = incompleteReason(*scan); !missing.isEmpty())
        return Failure{ReturnStatus::Incomplete, incompleteText(fileName, missing)};
    if (scan->malformedLine > 0)
        return Failure{ReturnStatus::Refused, malformedText(fileName, *scan)};
    return std::nullopt;
}

// The second pass: every record applied, and the file copied into "Retornos" meanwhile.
ReturnProcessor::Step ReturnProcessor::applyRecords(QFile& file, const ReturnScan& scan,
                                                    ReturnReport* report) {
    const QString path = file.fileName();
    const QString fileName = QFileInfo(path).fileName();
    // The copy is written on a thread of its own and must be whole on the disk before the
    // transaction commits: every return applied has its copy. A copy that fails undoes the run.
    std::future<store::FileError> copying;
    if (const QString copies = copyFolder(m_context); !isInFolder(path, copies)) {
        copying = std::async(std::launch::async, [path, folder = copies] {
            store::FileError error;
            if (!transferInto(path, folder, false, &error) && !error.isError())
                error.description = folder;
            return error;
        });
    }
    if (m_progress)
        m_progress->started(scan.lines);
    if (!file.seek(0))
        return Failure{ReturnStatus::Failed, fileError(file)};
    const ReturnCodes codes(m_profile);
    SentLots sent;
    if (!sent.load(m_db, m_context.folder)) return dbFailure(sent.error());
    const ApplyRules rules{codes, sent, report->unapplied, &report->counts};
    RecordApplier applier(m_db, fileName, m_profile, rules);
    if (!applier.ok())
        return dbFailure(applier.error());
    applier.expectResults(scan.results);
    if (Step failure = readRecords(file, scan, applier, report))
        return failure;
    if (!applier.applyHeld())
        return dbFailure(applier.error());
    if (report->unapplied.count() > 0 && !readBack(file, &report->unapplied))
        return Failure{ReturnStatus::Failed, fileError(file)};
    if (copying.valid()) {
        if (const store::FileError error = copying.get(); error.isError())
            return Failure{ReturnStatus::Failed, notCopiedText(fileName, error)};
    }
    return std::nullopt;
}

// Each line handed to the applier, the progress told a few times a second; the file must be
// the one the first pass checked.
ReturnProcessor::Step ReturnProcessor::readRecords(QFile& file, const ReturnScan& scan,
                                                   RecordApplier& applier, ReturnReport* report) {
    ReturnIdentity identity;
    LineReader reader(file);
    QByteArrayView bytes;
    qint64 counter = 0;  // lines read
    QElapsedTimer sinceReport;
    sinceReport.start();
    // The counter shows the lines done: read, less the results still held.
    if (m_progress) {
        applier.onHeldApplied([&, lines = scan.lines](qint64 stillHeld) {
            if (sinceReport.elapsed() < kProgressIntervalMs) return;
            m_progress->advanced(counter - stillHeld, lines);
            sinceReport.restart();
        });
    }
    while (reader.readLine(bytes)) {
        if (m_failAfter > 0 && counter >= m_failAfter)
            return Failure{ReturnStatus::Failed,
                           QString::number(int(QFileDevice::ReadError)) + QStringLiteral(" => ") +
                               QStringLiteral("Erro de leitura do arquivo.")};
        identity.add(bytes);
        report->notes.add(bytes);
        if (!applier.apply(bytes, counter + 1))
            return dbFailure(applier.error());
        ++counter;
        if (m_progress && sinceReport.elapsed() >= kProgressIntervalMs) {
            m_progress->advanced(counter - applier.held(), scan.lines);
            sinceReport.restart();
        }
    }
    if (reader.hasError())
        return Failure{ReturnStatus::Failed, fileError(file)};
    // What was applied must be what was checked: a file rewritten meanwhile is refused whole.
    if (identity.result() != scan.identity || counter != scan.lines)
        return Failure{ReturnStatus::Failed, changedText(QFileInfo(file.fileName()).fileName())};
    return std::nullopt;
}

ReturnProcessor::Step ReturnProcessor::commitReturn(store::Transaction& transaction,
                                                    AppliedReturns& applied,
                                                    const ReturnScan& scan,
                                                    const ReturnReport& report,
                                                    const QString& fileName) {
    if (!applied.record(fileName, scan.size, scan.identity))
        return dbFailure(applied.error());
    const qint32 nsa = qint32(fieldValue(field(fromWindows1252(scan.header), 74, 6)));
    if (!keepUnapplied(m_db, nsa, fileName, report.unapplied)) return dbFailure(m_db.lastError());
    if (!transaction.commit())
        return dbFailure(m_db.lastError());
    if (m_progress)
        m_progress->advanced(scan.lines, scan.lines);
    return std::nullopt;
}

void ReturnProcessor::showClosing(const QString& fileName, const ReturnScan& scan,
                                  ReturnReport& report, ReturnOutcome* outcome) {
    QString closing = QStringLiteral("Fim do processamento do arquivo: ") + fileName +
                      QStringLiteral("\r\r") + report.counts.text(m_profile, report.unapplied.count());
    if (!scan.trailer.amountMatches()) {
        // Applied all the same: the bank has made the debits its records report, and the run
        // does not read the amounts. The user hears it at once, in the same words as the viewer.
        outcome->warning = QStringLiteral("o valor total não confere: ") +
                           scan.trailer.amountText();
        closing += QStringLiteral("\r\rAtenção: ") + outcome->warning + QLatin1Char('.');
    }
    // The records that changed nothing: the run is a failure, said as one.
    outcome->unapplied = report.unapplied.count();
    if (outcome->unapplied > 0) closing += QStringLiteral("\r\r") + unappliedText(report.unapplied);
    // What the bank's other records tell: reported, never a reason to refuse the file.
    for (const QString& note : report.notes.lines()) closing += QStringLiteral("\r\r") + note;
    const Icon icon = outcome->unapplied > 0    ? Icon::Critical
                      : outcome->warning.isEmpty() ? Icon::Information
                                                   : Icon::Exclamation;
    m_dialogs.show({closing, kMessageTitle, icon});
}

void ReturnProcessor::moveProcessed(const QString& path, ReturnOutcome* outcome) {
    const QString fileName = QFileInfo(path).fileName();
    const QString processed = processedFolder(m_context);
    if (isInFolder(path, processed)) {
        outcome->moved = true;  // chosen there: it stays
        return;
    }
    QDir().mkpath(processed);
    // Another file of the name is there (a return the bank sent again under its name, one named
    // like it): this one takes a name of its own beside it, and the user is told.
    const QString name = freeName(processed, fileName);
    store::FileError error;
    outcome->moved = store::moveFile(path, processed + QLatin1Char('/') + name, &error);
    if (!outcome->moved) {
        // Applied but still in its folder: the next run knows it and moves it then.
        outcome->error = notMovedText(fileName, error);
        m_dialogs.critical(outcome->error);
        return;
    }
    if (name != fileName) {
        outcome->movedAs = name;
        m_dialogs.inform(QStringLiteral("A pasta Ret_Proc já tem um arquivo ") + fileName +
                         QStringLiteral("; este foi movido para lá como ") + name +
                         QLatin1Char('.'));
    }
}

}  // namespace zav::bankfiles
