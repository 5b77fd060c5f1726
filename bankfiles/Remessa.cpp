#include "bankfiles/Remessa.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <thread>

#include "bankfiles/BankProfile.h"
#include "bankfiles/Layout.h"
#include "bankfiles/RemittanceCheck.h"
#include "bankfiles/RemittanceWriter.h"
#include "lots/LotCreation.h"
#include "lots/LotFiles.h"
#include "store/CompanyFolder.h"
#include "store/FileTransfer.h"

namespace zav::bankfiles {

namespace {

const QString kFolderTitle = QStringLiteral("Diretório não encontrado");
const QString kCr = QStringLiteral("\r");

// Faults of the bank's check a refused remittance lists (validar lists them all).
constexpr qsizetype kFaultsShown = 20;

QString shown(const QString& path) { return QDir::toNativeSeparators(path); }

QString failureText(qint64 number, const QString& description) {
    return QString::number(number) + QStringLiteral(" ==> ") + description;
}

// Why a generation stopped, as the user is told: nothing more (a question answered no), a plain
// notice or an error. The steps return one; generateRemittance() alone shows it.
struct Stop {
    enum class Shown { Nothing, Plain, Critical };
    Shown shown = Shown::Nothing;
    QString text;
};
// Empty: the step succeeded and the generation goes on.
using Outcome = std::optional<Stop>;

Stop critical(const QString& text) { return Stop{Stop::Shown::Critical, text}; }
Stop failed(const store::FileError& error) { return critical(failureText(error.number, error.description)); }
Stop failed(const store::DbError& error) { return critical(failureText(error.code, error.message)); }

void show(const Stop& stop, Dialogs& dialogs) {
    if (stop.shown == Stop::Shown::Plain) dialogs.plain(stop.text);
    if (stop.shown == Stop::Shown::Critical) dialogs.critical(stop.text);
}

// Steps 1 to 3: a missing folder is created when the user agrees.
Outcome ensureFolder(const QString& folder, const QString& question, const QString& refusal,
                     Dialogs& dialogs) {
    if (QFileInfo(folder).isDir()) return std::nullopt;
    if (!dialogs.ask(question, kFolderTitle, true)) return Stop{Stop::Shown::Plain, refusal};
    errno = 0;
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        const int error = errno ? errno : ENOENT;
        return critical(failureText(error, QString::fromLocal8Bit(std::strerror(error)) +
                                               QStringLiteral(": ") + shown(folder)));
    }
    return std::nullopt;
}

// Opens a file to be written under a temporary name. A folder that has gone missing is made
// again and the opening repeated once.
bool openForWriting(store::PendingFile& file, store::FileError* error) {
    if (file.open(error)) return true;
    const QString folder = QFileInfo(file.target()).absolutePath();
    if (QFileInfo(folder).isDir() || !QDir().mkpath(folder)) return false;
    *error = {};
    return file.open(error);
}

// Removes other spellings of path's name from its folder, so that only the file just written
// answers to the name. Where the file system ignores letter case the folder lists one entry,
// the file just written, possibly under the spelling it had before: that entry stays.
void removeOtherSpellings(const QString& path) {
    const QFileInfo info(path);
    const QStringList named = lots::filesNamedNoCase(info.absolutePath(), info.fileName());
    const bool listedAsWritten = std::any_of(named.begin(), named.end(), [&](const QString& p) {
        return QFileInfo(p).fileName() == info.fileName();
    });
    if (!listedAsWritten) return;
    for (const QString& other : named) {
        if (QFileInfo(other).fileName() != info.fileName()) QFile::remove(other);
    }
}

// A stored date "yyyy-MM-dd" (a time after it is allowed); invalid otherwise.
QDate storedDate(const QString& text) {
    if (text.size() < 10 || text[4] != QLatin1Char('-') || text[7] != QLatin1Char('-'))
        return QDate();
    if (text.size() > 10 && text[10] != QLatin1Char(' ') && text[10] != QLatin1Char('T'))
        return QDate();
    int parts[3] = {0, 0, 0};
    const int starts[3] = {0, 5, 8};
    const int lengths[3] = {4, 2, 2};
    for (int p = 0; p < 3; ++p) {
        for (int i = 0; i < lengths[p]; ++i) {
            const char16_t c = text[starts[p] + i].unicode();
            if (c < u'0' || c > u'9') return QDate();
            parts[p] = parts[p] * 10 + (c - u'0');
        }
    }
    return QDate(parts[0], parts[1], parts[2]);
}

// What one read of the lot's rows found.
struct LotPass {
    qint64 rows = 0;
    qint64 errorNumber = 0;
    QString errorText;
    qint64 totalCentavos = 0;
    bool missingDate = false;
    bool missingValue = false;
    bool writeFailed = false;
    bool copyFailed = false;  // the copy's failure, reported after the bank's check
    store::FileError copyError;
};

// A lot's debits share a few due dates: a stored text is decoded once while it repeats.
class DueDates {
public:
    // The row's due date; invalid when it has none or it is no date.
    QDate of(store::Statement& rows, int column) {
        if (rows.isNull(column)) return QDate();
        const QByteArrayView stored = rows.bytes(column);
        if (stored != QByteArrayView(m_lastText)) {
            m_lastDate = storedDate(QString::fromUtf8(stored));
            m_lastText = stored.toByteArray();
        }
        return m_lastDate;
    }

private:
    QByteArray m_lastText;
    QDate m_lastDate;
};

// One sound row of the lot, as the writer's batch keeps it. The agency is kept only for the
// banks that write one (BankProfile::writeAgencyAccount).
void addDebit(DebitBatch& batch, store::Statement& rows, const QDate& dueDate, qint64 centavos,
              qint64 sequence, bool withAgency) {
    StoredDebit& d = batch.debits.emplace_back();
    d.idEmp = batch.keep(rows.bytes(1));
    d.account = batch.keep(rows.bytes(2));
    d.cnpjCpf = batch.keep(rows.bytes(3));
    if (withAgency) d.agency = batch.keep(rows.bytes(7));
    d.rmId = rows.integer(0);
    d.scheduling = rows.integer(8);
    d.cnpjCpfNull = rows.isNull(3);
    d.movementCode = rows.integer(4);
    d.dueDate = dueDate;
    d.amountCentavos = centavos;
    d.sequence = sequence;
}

// What the writer left of the file and its copy, once it finished.
void takeWriterFailures(const RemittanceWriter& writer, LotPass& pass) {
    pass.writeFailed = writer.fileFailed();
    if (pass.writeFailed) {
        pass.errorNumber = writer.fileError().number;
        pass.errorText = writer.fileError().description;
    }
    pass.copyFailed = writer.copyFailed();
    pass.copyError = writer.copyError();
}

// Reads the lot's rows in account order and, while every row is sound, hands their debits to
// the writer, which makes the header and their E records, checks them and writes them to the
// file and its copy. The checks of every row are made even when writing stops.
LotPass readLot(store::Statement& rows, RemittanceWriter& writer, const BankProfile& profile) {
    LotPass pass;
    DebitBatch& batch = writer.batch();
    bool writing = true;
    DueDates dueDates;
    const bool withAgency = profile.needsAgency();
    while (rows.next()) {
        ++pass.rows;
        const QDate dueDate = dueDates.of(rows, 5);
        if (!dueDate.isValid()) {
            pass.missingDate = true;
            writing = false;
            break;  // the due dates are reported first: nothing more to learn
        }
        if (rows.isNull(6)) {
            pass.missingValue = true;
            writing = false;
        }
        if (!writing) continue;

        const qint64 centavos = rows.integer(6);
        pass.totalCentavos += centavos;
        addDebit(batch, rows, dueDate, centavos, pass.rows, withAgency);
        if (qsizetype(batch.debits.size()) >= RemittanceWriter::kBatchDebits) {
            writer.submit();
            if (writer.fileFailed()) writing = false;
        }
    }
    if (writing) writer.submit();
    writer.finish();
    takeWriterFailures(writer, pass);
    return pass;
}

QString lotMessage(qint32 lot, const QString& middle) {
    return QStringLiteral("Lote nº: ") + QString::number(lot) + kCr + middle + kCr +
           QStringLiteral("Por favor, corrija o problema e tente novamente.");
}

// One generation, step by step (the numbers are the steps of the generation as the users know
// it). Each step returns the Stop that ends the generation there; run() goes through them in
// order and the caller, on a stop, discards the files and shows why.
class Generation {
public:
    Generation(store::Database& db, const RemittanceJob& job)
        : m_db(db),
          m_job(job),
          m_profile(*job.profile),
          m_company(companyRemittanceFolder(job.programFolder, job.agreementCode)),
          m_fileName(remittanceFileName(job.acronym, job.lotNumber)),
          m_filePath(QDir(m_company).filePath(m_fileName)),
          m_copyPath(QDir(job.ediFolder).filePath(remittanceCopyName(job.acronym, job.lotNumber))),
          m_out(m_filePath),
          m_copy(m_copyPath),
          m_check(m_profile, RemittanceCheck::Scope::Errors) {}

    Outcome run(Dialogs& dialogs) {
        if (Outcome stop = ensureFolders(dialogs)) return stop;
        if (Outcome stop = askReplace(dialogs)) return stop;
        if (Outcome stop = readCompany()) return stop;
        if (Outcome stop = openFiles()) return stop;
        if (Outcome stop = writeLot()) return stop;
        if (Outcome stop = judgeLot()) return stop;
        if (Outcome stop = confirm(dialogs)) return stop;
        if (Outcome stop = writeTrailer()) return stop;
        if (Outcome stop = checkFile()) return stop;
        return commitFiles();
    }

    // What a stopped generation leaves: neither file under a temporary name (a committed file
    // stays).
    void discard() {
        m_copy.discard();
        m_out.discard();
    }

    RemittanceResult result() const {
        RemittanceResult result;
        result.filePath = m_filePath;
        result.records = m_records;
        result.totalCentavos = m_pass.totalCentavos;
        result.copyPath = m_copyPath;
        result.generated = true;
        return result;
    }

    QString fileName() const { return m_fileName; }
    // The copy's name in the transfer program's folder, as it is written there (".Txt").
    QString copyName() const { return QFileInfo(m_copyPath).fileName(); }

private:
    Outcome ensureFolders(Dialogs& dialogs) const;
    Outcome askReplace(Dialogs& dialogs) const;
    Outcome readCompany();
    Outcome openFiles();
    Outcome writeLot();
    Outcome judgeLot() const;
    Outcome confirm(Dialogs& dialogs) const;
    Outcome writeTrailer();
    Outcome checkFile();
    Outcome commitFiles();

    store::Database& m_db;
    const RemittanceJob& m_job;
    const BankProfile& m_profile;
    const QString m_company;  // the company folder
    const QString m_fileName;
    const QString m_filePath;
    const QString m_copyPath;
    // The company row, as the register holds it now.
    QString m_companyName;
    QString m_agreement;
    QString m_commitmentAccount;  // Caixa's header (BankProfile::commitment)
    char m_companyEnvironment = 'P';
    char m_bankEnvironment = 'P';
    store::PendingFile m_out;
    store::PendingFile m_copy;
    // The copy opened and every write to it so far succeeded; m_copyError says why not.
    bool m_copySound = false;
    store::FileError m_copyError;
    RemittanceCheck m_check;
    LotPass m_pass;
    QByteArray m_trailer;  // with its record end
    qint64 m_records = 0;
};

// 1-3: the folders.
Outcome Generation::ensureFolders(Dialogs& dialogs) const {
    const QString company = shown(m_company);
    if (Outcome stop = ensureFolder(
            remittanceBaseFolder(m_job.programFolder),
            QStringLiteral("Atenção, diretório remessa foi removido ou renomeado. Quer que crie um "
                           "novo ditório vazio?"),
            QStringLiteral("Processo de geração de remessa não poderá ser feito sem o diretório "
                           "Remessa. Retorne com o diretório. Processo de geração da remessa "
                           "cancelado."),
            dialogs))
        return stop;
    if (Outcome stop = ensureFolder(
            m_company,
            QStringLiteral("Atenção, diretório remessa ") + company +
                QStringLiteral(" foi removido ou renomeado. Quer que crie um novo ditório vazio?"),
            QStringLiteral("Processo de geração de remessa não poderá ser feito sem o diretório de "
                           "remessa ") +
                company +
                QStringLiteral(" . Retorne com o diretório. Processo de geração da remessa "
                               "cancelado."),
            dialogs))
        return stop;
    return ensureFolder(
        m_job.ediFolder,
        QStringLiteral("Atenção. O diretório de recebimento de Remessa do EDI definido na tela "
                       "de Parâmetros foi removido ou renomeado. Quer que crie um novo ditório "
                       "vazio?"),
        QStringLiteral("Processo de geração de remessa não poderá ser feito sem o diretório de "
                       "Recebimento da Remessa pelo EDI. Retorne com o diretório. Processo de "
                       "geração da remessa cancelado."),
        dialogs);
}

// 4: an earlier file of this lot.
Outcome Generation::askReplace(Dialogs& dialogs) const {
    if (lots::filesNamedNoCase(m_company, m_fileName).isEmpty()) return std::nullopt;
    if (dialogs.ask(QStringLiteral("Já existe um arquivo gerado para esta remessa...") + kCr + kCr +
                        QStringLiteral("Deseja substitui-lo?"),
                    kMessageTitle, false, Icon::Information))
        return std::nullopt;
    return Stop{};
}

// 5: the company row, as the register holds it now: the header takes its name and agreement
// from there, not from the job, since the company may have been edited after it was chosen.
Outcome Generation::readCompany() {
    store::Statement companyRow = m_db.prepare(QStringLiteral(
        "SELECT EM_Nome, EM_Cod_Convenio, EM_Cta_Compromisso, EM_Amb_Cliente, EM_Amb_Banco"
        " FROM ZAV_Empresa WHERE EM_Cod_Convenio = ?1"));
    companyRow.bindAll(m_job.agreementCode);
    const bool companyFound = companyRow.next();
    if (!companyRow.ok()) return failed(companyRow.error());
    m_companyName = companyFound ? companyRow.text(0) : QString();
    m_agreement = companyFound ? companyRow.text(1) : QString();
    if (companyFound) {
        m_commitmentAccount = companyRow.text(2);
        m_companyEnvironment = companyRow.text(3) == QLatin1String("T") ? 'T' : 'P';
        m_bankEnvironment = companyRow.text(4) == QLatin1String("T") ? 'T' : 'P';
    }
    return std::nullopt;
}

// Both files under their temporary names. A copy that cannot be opened is reported where its
// writing used to start, after the bank's check of the file.
Outcome Generation::openFiles() {
    store::FileError fileError;
    if (!openForWriting(m_out, &fileError)) return failed(fileError);
    m_copySound = m_copy.open(&m_copyError);
    return std::nullopt;
}

// 5-9 and the body of 12: the lot's rows are read once, in account order, and written to the
// file and to its copy for the transfer program while they are sound.
Outcome Generation::writeLot() {
    HeaderValues header;
    header.agreementCode = m_agreement;
    header.companyName = m_companyName;
    header.commitmentAccount = m_commitmentAccount;
    header.companyEnvironment = m_companyEnvironment;
    header.bankEnvironment = m_bankEnvironment;
    header.generationDate = m_job.today;
    header.nsa = m_job.lotNumber;
    // The rows are read in the order of the (lot, account) index, whose entries end in RM_Id:
    // nothing is sorted or held in memory, whatever the lot's size. A lot is written in account
    // order, so its rows follow the index through the table's pages.
    store::Statement rows = m_db.prepare(QStringLiteral(
        "SELECT RM_Id, RM_Id_Emp, RM_Cta_Corrente, RM_CNPJ_CPF, RM_Cod_Movimento,"
        " RM_Dta_Vencimento,"
        " CASE WHEN typeof(RM_Vlr_Debito) IN ('integer', 'real')"
        " THEN CAST(round(RM_Vlr_Debito) AS INTEGER) END, RM_Agencia, %1"
        " FROM ZAV_Remessas WHERE RM_NSA_Rem = ?1 ORDER BY RM_Cta_Corrente, RM_Id")
                                             .arg(QLatin1String(lots::kSchedulingNumberSql)));
    rows.bindAll(m_job.lotNumber);
    {
        RemittanceWriter writer(m_out, m_copySound ? &m_copy : nullptr, m_check, m_profile,
                                m_profile.header(header));
        m_pass = readLot(rows, writer, m_profile);
    }
    if (m_copySound && m_pass.copyFailed) {
        m_copySound = false;
        m_copyError = m_pass.copyError;
    }
    if (!rows.ok()) return failed(rows.error());
    return std::nullopt;
}

// The checks of the lot as read, in the order the users have always been told of them.
Outcome Generation::judgeLot() const {
    if (m_pass.rows == 0) return critical(QStringLiteral("Não há dados suficientes para gerar remessa..."));
    if (m_profile.headerAgreement(m_agreement).isEmpty())
        return critical(QStringLiteral("Código de convênio inválido.") + kCr +
                        QStringLiteral("Por favor, acerte o cadastro da empresa."));
    if (m_pass.missingDate)
        return critical(lotMessage(m_job.lotNumber,
                                   QStringLiteral("Há um ou mais registros sem data de vencimento.")));
    if (m_pass.missingValue)
        return critical(lotMessage(m_job.lotNumber, QStringLiteral("Há um ou mais registros sem valor.")));
    if (m_pass.writeFailed) return critical(failureText(m_pass.errorNumber, m_pass.errorText));
    return std::nullopt;
}

// 11: the confirmation.
Outcome Generation::confirm(Dialogs& dialogs) const {
    if (dialogs.ask(QStringLiteral("Atenção: Após gerar a remessa, você não poderá mais editar o "
                                   "lote associado a ela, deseja continuar?"),
                    QStringLiteral("Remessa")))
        return std::nullopt;
    return Stop{Stop::Shown::Plain, QStringLiteral("Geração da remessa foi cancelada!")};
}

// 12: the trailer. The file and its copy are flushed whole under their temporary names, at the
// same time.
Outcome Generation::writeTrailer() {
    m_records = 1 + m_pass.rows + 1;
    m_trailer = m_profile.trailer(m_records, m_pass.totalCentavos);
    m_trailer.append(kRecordEnd);
    store::FileError fileError;
    const bool written = m_out.write(m_trailer, &fileError);
    if (m_copySound) m_copySound = m_copy.write(m_trailer, &m_copyError);
    std::thread copySync;
    if (written && m_copySound)
        copySync = std::thread([this] { m_copySound = m_copy.sync(&m_copyError); });
    const bool synced = written && m_out.sync(&fileError);
    if (copySync.joinable()) copySync.join();
    if (!synced) return failed(fileError);
    return std::nullopt;
}

// The file as the bank's validator will judge it: a fault found here would only come back from
// the bank days later, so the file goes nowhere.
Outcome Generation::checkFile() {
    m_check.add(QByteArrayView(m_trailer).first(kRecordLength));
    m_check.finish();
    if (m_check.clean()) return std::nullopt;
    QStringList faults = m_check.texts();
    if (faults.size() > kFaultsShown)
        faults = faults.mid(0, kFaultsShown)
                 << QStringLiteral("... e mais %1 erro(s)").arg(m_check.faultCount() - kFaultsShown);
    return critical(lotMessage(m_job.lotNumber,
                               QStringLiteral("O arquivo de remessa não passa nas regras do banco ") +
                                   m_profile.summary() + QStringLiteral(":") + kCr + faults.join(kCr)));
}

// 13: the copy for the transfer program is whole under its temporary name already. The older
// copy leaves the transfer folder, the company folder's file takes its name, and the copy takes
// its own last, since it is what leaves the company: whatever the transfer program finds is, at
// every moment, a copy of the company folder's file, or nothing (a run killed between the two
// names leaves the file and no copy).
Outcome Generation::commitFiles() {
    for (const QString& name : {m_filePath, m_copyPath}) {
        // A folder under a file's name would refuse its rename after the other one's.
        if (QFileInfo(name).isDir())
            return critical(failureText(EISDIR, QString::fromLocal8Bit(std::strerror(EISDIR)) +
                                                    QStringLiteral(": ") + shown(name)));
    }
    if (!m_copySound) return failed(m_copyError);
    for (const QString& older :
         lots::filesNamedNoCase(m_job.ediFolder, QFileInfo(m_copyPath).fileName()))
        QFile::remove(older);
    store::FileError fileError;
    if (!m_out.commit(&fileError)) return failed(fileError);
    removeOtherSpellings(m_filePath);
    if (!m_copy.commit(&fileError)) return failed(fileError);
    return std::nullopt;
}

}  // namespace

QString remittanceBaseFolder(const QString& programFolder) {
    return QDir(programFolder).filePath(QStringLiteral("Remessas"));
}

QString companyRemittanceFolder(const QString& programFolder, const QString& agreementCode) {
    return store::companyFolderIn(programFolder, agreementCode);
}

QString remittanceFileName(const QString& acronym, qint64 lotNumber) {
    return lots::remittanceFileName(acronym, qint32(lotNumber));
}

QString remittanceCopyName(const QString& acronym, qint64 lotNumber) {
    QString name = remittanceFileName(acronym, lotNumber);
    name.chop(4);
    return name + QStringLiteral(".Txt");
}

RemittanceResult generateRemittance(store::Database& db, const RemittanceJob& job,
                                    Dialogs& dialogs) {
    Generation generation(db, job);
    if (const Outcome stop = generation.run(dialogs)) {
        generation.discard();
        show(*stop, dialogs);
        return RemittanceResult();
    }
    // 14. The message names the file as it is in the folder it names: the copy in the EDI
    // folder, whose name's case is its own.
    dialogs.inform(QStringLiteral("O arquivo foi gerado com sucesso...") + kCr + kCr +
                   QStringLiteral("Nome do Arquivo: ") + generation.copyName() + kCr + kCr +
                   QStringLiteral("Localização: ") + shown(job.ediFolder) + QDir::separator());
    return generation.result();
}

bool Gerar_Remessa(RunContext& context, qint32 lotNumber, Dialogs& dialogs) {
    RemittanceJob job;
    job.lotNumber = lotNumber;
    job.agreementCode = context.company().convenio;
    job.acronym = context.company().sigla;
    job.ediFolder = context.params.remessa;
    job.programFolder = context.folder;
    job.today = QDate::currentDate();
    job.profile = &profileOf(context);
    return generateRemittance(context.db, job, dialogs).generated;
}

}  // namespace zav::bankfiles
