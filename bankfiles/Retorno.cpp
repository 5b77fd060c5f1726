#include "bankfiles/Retorno.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include "bankfiles/Layout.h"
#include "bankfiles/TextFile.h"
#include "services/State.h"
#include "store/Installation.h"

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

QString grouped(qint64 value) {
    QString digits = QString::number(value);
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3) digits.insert(i, QLatin1Char('.'));
    return digits;
}

QString canonicalFolder(const QString& folder) {
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(QFileInfo(folder).absoluteFilePath()) : canonical;
}

bool isInFolder(const QString& path, const QString& folder) {
    return canonicalFolder(QFileInfo(path).absolutePath()) == canonicalFolder(folder);
}

// Copies source into folder under its own name, replacing a file there, so that the target is
// at every moment either the old file or the complete copy.
bool copyInto(const QString& source, const QString& folder) {
    if (!QDir().mkpath(folder))
        return false;
    const QString target = folder + QLatin1Char('/') + QFileInfo(source).fileName();
    const QString partial = target + QStringLiteral(".part");
    QFile::remove(partial);
    if (!QFile::copy(source, partial))
        return false;
    if (QFile::exists(target) && !QFile::remove(target)) {
        QFile::remove(partial);
        return false;
    }
    if (!QFile::rename(partial, target)) {
        QFile::remove(partial);
        return false;
    }
    return true;
}

// Moves source into folder under its own name, replacing a file there. Within one file system
// this is a rename; across file systems the file is copied whole and the original deleted once
// the copy is there.
bool moveInto(const QString& source, const QString& folder) {
    if (!QDir().mkpath(folder))
        return false;
    const QString target = folder + QLatin1Char('/') + QFileInfo(source).fileName();
    if (QFile::exists(target) && !copyInto(source, folder))
        return false;
    if (QFile::exists(target))
        return QFile::remove(source);
    if (QFile::rename(source, target))
        return true;
    if (!copyInto(source, folder))
        return false;
    return QFile::remove(source);
}

// An eight-digit yyyymmdd field as a date; invalid when it holds anything else.
// Read digit by digit: the general date parser costs more than the update of the row.
QDate fileDate(QStringView text) {
    if (text.size() != 8)
        return {};
    int digits[8];
    for (int i = 0; i < 8; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return {};
        digits[i] = c - u'0';
    }
    const int year = digits[0] * 1000 + digits[1] * 100 + digits[2] * 10 + digits[3];
    const int month = digits[4] * 10 + digits[5];
    const int day = digits[6] * 10 + digits[7];
    return QDate::isValid(year, month, day) ? QDate(year, month, day) : QDate();
}

// A whole number written in digits only (the RM_Id echoed by an F record, a movement code).
bool digitsValue(QStringView text, qint64* value) {
    if (text.isEmpty() || text.size() > 18)
        return false;
    qint64 v = 0;
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        v = v * 10 + (c.unicode() - u'0');
    }
    *value = v;
    return true;
}

// The records of one return, applied through statements prepared once. A record whose row is
// not there, or whose values cannot be stored (a date that is no date, a movement code that is
// no number), changes nothing; an engine failure ends the run.
class RecordApplier {
public:
    RecordApplier(store::Database& db, const QString& fileName) : m_fileName(fileName) {
        m_result = db.prepare(QStringLiteral(
            "UPDATE ZAV_Remessas SET RM_Cod_Retorno = ?1, RM_Dta_Debito = ?2, "
            "RM_Dta_Processamento = ?2, RM_NSA_Ret = ?3, RM_Nm_Arq_Ret = ?4 WHERE RM_Id = ?5"));
        m_option = db.prepare(QStringLiteral(
            "UPDATE ZAV_Clientes SET CL_Dta_Opcao = ?1, CL_Tp_Opcao = ?2 WHERE rowid = "
            "(SELECT rowid FROM ZAV_Clientes WHERE CL_Cta_Corrente = ?3 ORDER BY rowid LIMIT 1)"));
        m_occurrence = db.prepare(QStringLiteral(
            "UPDATE ZAV_Remessas SET RM_Cod_Retorno = ?1 WHERE RM_Id = "
            "(SELECT RM_Id FROM ZAV_Remessas WHERE RM_Cta_Corrente = ?2 AND "
            "(RM_Cod_Retorno IS NULL OR RM_Cod_Retorno = '') ORDER BY RM_Id LIMIT 1)"));
        if (!m_result.isValid() || !m_option.isValid() || !m_occurrence.isValid())
            m_error = db.lastError();
        // The file's name and sequence number are the same for every record: bound once (a
        // binding lasts from one run of the statement to the next).
        m_result.bind(3, m_nsa).bind(4, m_fileName);
    }

    bool ok() const { return !m_error.isError(); }
    store::DbError error() const { return m_error; }

    bool apply(QStringView line) {
        if (line.isEmpty())
            return true;
        switch (line.at(0).unicode()) {
            case u'A':
                m_nsa = qint32(fieldValue(field(line, 74, 6)));
                m_result.bind(3, m_nsa);
                return true;
            case u'F':
                return applyResult(line);
            case u'B':
                return applyOption(line);
            case u'C':
                return applyOccurrence(line);
            default:
                return true;
        }
    }

private:
    bool run(store::Statement& statement) {
        if (statement.exec())
            return true;
        m_error = statement.error();
        return false;
    }

    bool applyResult(QStringView line) {
        qint64 rmId = 0;
        if (!digitsValue(QStringView(field(line, 70, 60)).trimmed(), &rmId))
            return true;
        const QDate date = fileDate(field(line, 45, 8));
        if (!date.isValid())
            return true;
        m_result.bind(1, field(line, 68, 2)).bind(2, date).bind(5, rmId);
        return run(m_result);
    }

    bool applyOption(QStringView line) {
        const QDate date = fileDate(field(line, 45, 8));
        qint64 kind = 0;
        if (!date.isValid() || !digitsValue(field(line, 150, 1), &kind))
            return true;
        m_option.bindAll(date, kind, accountFromRecord(line));
        return run(m_option);
    }

    bool applyOccurrence(QStringView line) {
        m_occurrence.bindAll(QStringLiteral("30"), accountFromRecord(line));
        return run(m_occurrence);
    }

    QString m_fileName;
    qint32 m_nsa = 0;  // the NSA of the last header read; 0 before any
    store::Statement m_result;
    store::Statement m_option;
    store::Statement m_occurrence;
    store::DbError m_error;
};

QString fileError(const QFileDevice& file) {
    return QString::number(int(file.error())) + QStringLiteral(" => ") + file.errorString();
}

}  // namespace

QString counterText(qint64 counter, qint64 lines) {
    return QStringLiteral(" Contador: ") + grouped(counter) + QStringLiteral(" de ") +
           grouped(lines) + QLatin1Char(' ');
}

ReturnProcessor::ReturnProcessor(store::Database& db, Dialogs& dialogs, ReturnProgress* progress)
    : m_db(db), m_dialogs(dialogs), m_progress(progress) {}

QString ReturnProcessor::copyFolder() {
    return store::programPath(QStringLiteral("Retornos"));
}

QString ReturnProcessor::processedFolder() {
    return store::programPath(QStringLiteral("Ret_Proc"));
}

QString ReturnProcessor::joinPath(const QString& folder, const QString& name) {
    if (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}

bool ReturnProcessor::checkReturnFolder() {
    const QString folder = state().params.retorno;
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
    const QString extension = QFileInfo(path).fileName().right(3).toLower();
    if (extension == QLatin1String("rap") || extension == QLatin1String("rel"))
        return moveReport(path);
    if ((extension == QLatin1String("cad") || extension == QLatin1String("dbt")) && mode == 1)
        return runReturn(path);
    return outcome;
}

ReturnOutcome ReturnProcessor::moveReport(const QString& path) {
    ReturnOutcome outcome;
    outcome.status = ReturnStatus::Moved;
    if (isInFolder(path, processedFolder()))
        outcome.moved = true;
    else
        outcome.moved = moveInto(path, processedFolder());
    m_dialogs.plain(QStringLiteral("Retorno Processado, Arquivo Transferido."));
    return outcome;
}

ReturnOutcome ReturnProcessor::fail(ReturnOutcome outcome, const QString& error) {
    outcome.status = ReturnStatus::Failed;
    outcome.error = error;
    m_dialogs.critical(error);
    return outcome;
}

bool ReturnProcessor::headerAccepted(const QString& header) {
    const HeaderRecord a = readHeader(header);
    if (!a.isDebitService()) {
        m_dialogs.critical(kNotDebit);
        return false;
    }
    if (!a.isReturn()) {
        m_dialogs.critical(kNotReturn);
        return false;
    }
    // The remittance header carries the agreement's digits, blank-padded: the return echoes
    // them, so its positions 3-6 are compared with the first four of those digits.
    const QString convenio =
        store::queryValue(m_db,
                          QStringLiteral("SELECT EM_Cod_Convenio FROM ZAV_Empresa "
                                         "WHERE EM_Codigo = ?1"),
                          {QVariant::fromValue<qint64>(state().companyCode)})
            .toString();
    QString digits;
    for (QChar c : convenio) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
    }
    if (digits.isEmpty() || a.agreementPrefix().leftJustified(4, QLatin1Char(' ')) !=
                                digits.left(4).leftJustified(4, QLatin1Char(' '))) {
        m_dialogs.critical(kOtherCompany);
        return false;
    }
    return true;
}

ReturnOutcome ReturnProcessor::runReturn(const QString& path) {
    ReturnOutcome outcome;
    const QString fileName = QFileInfo(path).fileName();
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return fail(outcome, fileError(file));
        LineReader reader(file);
        QString header;
        reader.readLine(header);
        if (reader.hasError())
            return fail(outcome, fileError(file));
        if (!headerAccepted(header)) {
            outcome.status = ReturnStatus::Refused;
            return outcome;
        }
    }
    if (!isInFolder(path, copyFolder()))
        copyInto(path, copyFolder());

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(outcome, fileError(file));
    const qint64 lines = countLines(file);
    if (lines < 0)
        return fail(outcome, fileError(file));
    outcome.lines = lines;
    if (m_progress)
        m_progress->started(lines);
    if (!file.seek(0))
        return fail(outcome, fileError(file));

    // One transaction for the whole file: a run that stops half-way leaves nothing behind.
    store::Transaction transaction(m_db);
    if (!transaction.isActive()) {
        const store::DbError e = m_db.lastError();
        return fail(outcome, QString::number(e.code) + QStringLiteral(" => ") + e.message);
    }
    RecordApplier applier(m_db, fileName);
    auto dbFailure = [&](const store::DbError& e) {
        transaction.rollback();
        return fail(outcome, QString::number(e.code) + QStringLiteral(" => ") + e.message);
    };
    if (!applier.ok())
        return dbFailure(applier.error());

    LineReader reader(file);
    QString line;
    qint64 counter = 0;
    QElapsedTimer sinceReport;
    sinceReport.start();
    while (reader.readLine(line)) {
        if (m_failAfter > 0 && counter >= m_failAfter) {
            transaction.rollback();
            return fail(outcome, QString::number(int(QFileDevice::ReadError)) +
                                     QStringLiteral(" => ") +
                                     QStringLiteral("Erro de leitura do arquivo."));
        }
        if (!applier.apply(line))
            return dbFailure(applier.error());
        ++counter;
        if (m_progress && sinceReport.elapsed() >= kProgressIntervalMs) {
            m_progress->advanced(counter, lines);
            sinceReport.restart();
        }
    }
    if (reader.hasError()) {
        transaction.rollback();
        return fail(outcome, fileError(file));
    }
    if (!transaction.commit())
        return dbFailure(m_db.lastError());
    if (m_progress)
        m_progress->advanced(counter, lines);
    file.close();

    outcome.status = ReturnStatus::Processed;
    m_dialogs.inform(QStringLiteral("Fim do processamento do arquivo: ") + fileName);

    const QString processed = processedFolder() + QLatin1Char('/') + fileName;
    if (!QFileInfo::exists(processed))
        outcome.moved = moveInto(path, processedFolder());
    return outcome;
}

}  // namespace zav::bankfiles
