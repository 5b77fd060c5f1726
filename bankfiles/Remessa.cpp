#include "bankfiles/Remessa.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

#include "bankfiles/BankProfile.h"
#include "bankfiles/Layout.h"
#include "bankfiles/RemittanceCheck.h"
#include "bankfiles/RemittanceWriter.h"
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

// Steps 1 to 3: a missing folder is created when the user agrees.
bool ensureFolder(const QString& folder, const QString& question, const QString& refusal,
                  Dialogs& dialogs) {
    if (QFileInfo(folder).isDir()) return true;
    if (!dialogs.ask(question, kFolderTitle, true)) {
        dialogs.plain(refusal);
        return false;
    }
    errno = 0;
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        const int error = errno ? errno : ENOENT;
        dialogs.critical(failureText(error, QString::fromLocal8Bit(std::strerror(error)) +
                                                QStringLiteral(": ") + shown(folder)));
        return false;
    }
    return true;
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

// Reads the lot's rows in account order and, while every row is sound, hands their debits to
// the writer, which makes the header and their E records, checks them and writes them to the
// file and its copy. The checks of every row are made even when writing stops.
LotPass readLot(store::Statement& rows, RemittanceWriter& writer, const BankProfile& profile) {
    LotPass pass;
    DebitBatch& batch = writer.batch();
    bool writing = true;

    // A lot's debits share a few due dates: a stored text is decoded once while it repeats.
    QByteArray lastDue;
    QDate lastDueDate;
    QString due;
    // The agency is written only by the banks that need one (BankProfile::writeAgencyAccount).
    const bool withAgency = profile.needsAgency();
    while (rows.next()) {
        ++pass.rows;
        QDate dueDate;
        if (!rows.isNull(5)) {
            const QByteArrayView stored = rows.bytes(5);
            if (stored != QByteArrayView(lastDue)) {
                due = QString::fromUtf8(stored);
                lastDueDate = storedDate(due);
                lastDue = stored.toByteArray();
            }
            dueDate = lastDueDate;
        }
        const bool hasValue = !rows.isNull(6);
        if (!dueDate.isValid()) {
            pass.missingDate = true;
            writing = false;
            break;  // the due dates are reported first: nothing more to learn
        }
        if (!hasValue) {
            pass.missingValue = true;
            writing = false;
        }
        if (!writing) continue;

        const qint64 centavos = rows.integer(6);
        pass.totalCentavos += centavos;
        StoredDebit& d = batch.debits.emplace_back();
        d.idEmp = batch.keep(rows.bytes(1));
        d.account = batch.keep(rows.bytes(2));
        d.cnpjCpf = batch.keep(rows.bytes(3));
        if (withAgency) d.agency = batch.keep(rows.bytes(7));
        d.rmId = rows.integer(0);
        d.cnpjCpfNull = rows.isNull(3);
        d.movementCode = rows.integer(4);
        d.dueDate = dueDate;
        d.amountCentavos = centavos;
        d.sequence = pass.rows;
        if (qsizetype(batch.debits.size()) >= RemittanceWriter::kBatchDebits) {
            writer.submit();
            if (writer.fileFailed()) writing = false;
        }
    }
    if (writing) writer.submit();
    writer.finish();
    pass.writeFailed = writer.fileFailed();
    if (pass.writeFailed) {
        pass.errorNumber = writer.fileError().number;
        pass.errorText = writer.fileError().description;
    }
    pass.copyFailed = writer.copyFailed();
    pass.copyError = writer.copyError();
    return pass;
}

QString lotMessage(qint32 lot, const QString& middle) {
    return QStringLiteral("Lote nº: ") + QString::number(lot) + kCr + middle + kCr +
           QStringLiteral("Por favor, corrija o problema e tente novamente.");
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
    RemittanceResult result;
    const QString base = remittanceBaseFolder(job.programFolder);
    const QString company = companyRemittanceFolder(job.programFolder, job.agreementCode);
    const QString fileName = remittanceFileName(job.acronym, job.lotNumber);
    const QString filePath = QDir(company).filePath(fileName);
    const QString copyPath = QDir(job.ediFolder).filePath(remittanceCopyName(job.acronym, job.lotNumber));

    // 1-3: the folders.
    if (!ensureFolder(
            base,
            QStringLiteral("Atenção, diretório remessa foi removido ou renomeado. Quer que crie um "
                           "novo ditório vazio?"),
            QStringLiteral("Processo de geração de remessa não poderá ser feito sem o diretório "
                           "Remessa. Retorne com o diretório. Processo de geração da remessa "
                           "cancelado."),
            dialogs))
        return result;
    if (!ensureFolder(company,
                      QStringLiteral("Atenção, diretório remessa ") + shown(company) +
                          QStringLiteral(" foi removido ou renomeado. Quer que crie um novo "
                                         "ditório vazio?"),
                      QStringLiteral("Processo de geração de remessa não poderá ser feito sem o "
                                     "diretório de remessa ") +
                          shown(company) +
                          QStringLiteral(" . Retorne com o diretório. Processo de geração da "
                                         "remessa cancelado."),
                      dialogs))
        return result;
    if (!ensureFolder(
            job.ediFolder,
            QStringLiteral("Atenção. O diretório de recebimento de Remessa do EDI definido na tela "
                           "de Parâmetros foi removido ou renomeado. Quer que crie um novo ditório "
                           "vazio?"),
            QStringLiteral("Processo de geração de remessa não poderá ser feito sem o diretório de "
                           "Recebimento da Remessa pelo EDI. Retorne com o diretório. Processo de "
                           "geração da remessa cancelado."),
            dialogs))
        return result;

    // 4: an earlier file of this lot.
    if (!lots::filesNamedNoCase(company, fileName).isEmpty()) {
        if (!dialogs.ask(QStringLiteral("Já existe um arquivo gerado para esta remessa...") + kCr +
                             kCr + QStringLiteral("Deseja substitui-lo?"),
                         kMessageTitle, false, Icon::Information))
            return result;
    }

    // 5: the company row, as the register holds it now: the header takes its name and agreement
    // from there, not from the job, since the company may have been edited after it was chosen.
    store::Statement companyRow = db.prepare(QStringLiteral(
        "SELECT EM_Nome, EM_Cod_Convenio FROM ZAV_Empresa WHERE EM_Cod_Convenio = ?1"));
    companyRow.bindAll(job.agreementCode);
    const bool companyFound = companyRow.next();
    if (!companyRow.ok()) {
        dialogs.critical(failureText(companyRow.error().code, companyRow.error().message));
        return result;
    }
    const QString companyName = companyFound ? companyRow.text(0) : QString();
    const QString agreement = companyFound ? companyRow.text(1) : QString();

    // 5-9 and the body of 12: the lot's rows are read once, in account order, and written to
    // the file and to its copy for the transfer program, each under its temporary name, while
    // they are sound. A failure of the copy is reported where its writing used to start, after
    // the bank's check of the file.
    store::PendingFile out(filePath);
    store::FileError fileError;
    if (!openForWriting(out, &fileError)) {
        dialogs.critical(failureText(fileError.number, fileError.description));
        return result;
    }
    store::PendingFile copy(copyPath);
    store::FileError copyError;
    const bool copyOpened = copy.open(&copyError);
    const BankProfile& profile = *job.profile;
    HeaderValues header;
    header.agreementCode = agreement;
    header.companyName = companyName;
    header.generationDate = job.today;
    header.nsa = job.lotNumber;
    // The rows are read in the order of the (lot, account) index, whose entries end in RM_Id:
    // nothing is sorted or held in memory, whatever the lot's size. A lot is written in account
    // order, so its rows follow the index through the table's pages.
    store::Statement rows = db.prepare(QStringLiteral(
        "SELECT RM_Id, RM_Id_Emp, RM_Cta_Corrente, RM_CNPJ_CPF, RM_Cod_Movimento,"
        " RM_Dta_Vencimento,"
        " CASE WHEN typeof(RM_Vlr_Debito) IN ('integer', 'real')"
        " THEN CAST(round(RM_Vlr_Debito) AS INTEGER) END, RM_Agencia"
        " FROM ZAV_Remessas WHERE RM_NSA_Rem = ?1 ORDER BY RM_Cta_Corrente, RM_Id"));
    rows.bindAll(job.lotNumber);
    RemittanceCheck check(profile);
    LotPass pass;
    {
        RemittanceWriter writer(out, copyOpened ? &copy : nullptr, check, profile,
                                profile.header(header));
        pass = readLot(rows, writer, profile);
    }
    bool copySound = copyOpened && !pass.copyFailed;
    if (copyOpened && pass.copyFailed) copyError = pass.copyError;
    if (!rows.ok()) {
        out.discard();
        dialogs.critical(failureText(rows.error().code, rows.error().message));
        return result;
    }
    if (pass.rows == 0) {
        out.discard();
        dialogs.critical(QStringLiteral("Não há dados suficientes para gerar remessa..."));
        return result;
    }
    if (profile.headerAgreement(agreement).isEmpty()) {
        out.discard();
        dialogs.critical(QStringLiteral("Código de convênio inválido.") + kCr +
                         QStringLiteral("Por favor, acerte o cadastro da empresa."));
        return result;
    }
    if (pass.missingDate || pass.missingValue) {
        out.discard();
        dialogs.critical(lotMessage(job.lotNumber,
                                    pass.missingDate
                                        ? QStringLiteral("Há um ou mais registros sem data de vencimento.")
                                        : QStringLiteral("Há um ou mais registros sem valor.")));
        return result;
    }
    if (pass.writeFailed) {
        out.discard();
        dialogs.critical(failureText(pass.errorNumber, pass.errorText));
        return result;
    }

    // 11: the confirmation.
    if (!dialogs.ask(QStringLiteral("Atenção: Após gerar a remessa, você não poderá mais editar o "
                                    "lote associado a ela, deseja continuar?"),
                     QStringLiteral("Remessa"))) {
        out.discard();
        dialogs.plain(QStringLiteral("Geração da remessa foi cancelada!"));
        return result;
    }

    // 12: the trailer. The file and its copy are flushed whole under their temporary names, at
    // the same time.
    const qint64 records = 1 + pass.rows + 1;
    QByteArray trailer = profile.trailer(records, pass.totalCentavos);
    trailer.append(kRecordEnd);
    const bool written = out.write(trailer, &fileError);
    if (copySound) copySound = copy.write(trailer, &copyError);
    std::thread copySync;
    if (written && copySound)
        copySync = std::thread([&] { copySound = copy.sync(&copyError); });
    const bool synced = written && out.sync(&fileError);
    if (copySync.joinable()) copySync.join();
    if (!synced) {
        out.discard();
        dialogs.critical(failureText(fileError.number, fileError.description));
        return result;
    }

    // The file as the bank's validator will judge it: a fault found here would only come back
    // from the bank days later, so the file goes nowhere.
    check.add(QByteArrayView(trailer).first(kRecordLength));
    check.finish();
    if (!check.clean()) {
        out.discard();
        QStringList faults = check.texts();
        if (faults.size() > kFaultsShown)
            faults = faults.mid(0, kFaultsShown) << QStringLiteral("... e mais %1 erro(s)").arg(check.faultCount() - kFaultsShown);
        dialogs.critical(lotMessage(job.lotNumber,
                                    QStringLiteral("O arquivo de remessa não passa nas regras do banco ") +
                                        profile.summary() + QStringLiteral(":") + kCr + faults.join(kCr)));
        return result;
    }

    // 13: the copy for the transfer program is whole under its temporary name already. The
    // older copy leaves the transfer folder, the company folder's file takes its name,
    // and the copy takes its own last, since it is what leaves the company: whatever the
    // transfer program finds is, at every moment, a copy of the company folder's file, or
    // nothing (a run killed between the two names leaves the file and no copy).
    for (const QString& name : {filePath, copyPath}) {
        // A folder under a file's name would refuse its rename after the other one's.
        if (QFileInfo(name).isDir()) {
            out.discard();
            dialogs.critical(failureText(EISDIR, QString::fromLocal8Bit(std::strerror(EISDIR)) +
                                                     QStringLiteral(": ") + shown(name)));
            return result;
        }
    }
    if (!copySound) {
        copy.discard();
        out.discard();
        dialogs.critical(failureText(copyError.number, copyError.description));
        return result;
    }
    for (const QString& older :
         lots::filesNamedNoCase(job.ediFolder, QFileInfo(copyPath).fileName()))
        QFile::remove(older);
    if (!out.commit(&fileError)) {
        copy.discard();
        dialogs.critical(failureText(fileError.number, fileError.description));
        return result;
    }
    removeOtherSpellings(filePath);
    if (!copy.commit(&fileError)) {
        dialogs.critical(failureText(fileError.number, fileError.description));
        return result;
    }
    result.filePath = filePath;
    result.records = records;
    result.totalCentavos = pass.totalCentavos;
    result.copyPath = copyPath;
    result.generated = true;

    // 14.
    dialogs.inform(QStringLiteral("O arquivo foi gerado com sucesso...") + kCr + kCr +
                   QStringLiteral("Nome do Arquivo: ") + fileName + kCr + kCr +
                   QStringLiteral("Localização: ") + shown(job.ediFolder) + QDir::separator());
    return result;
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
