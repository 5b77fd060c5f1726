#include "bankfiles/Retorno.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include "bankfiles/AppliedReturns.h"
#include "bankfiles/BankProfile.h"
#include "bankfiles/Layout.h"
#include "bankfiles/ReturnIdentity.h"
#include "bankfiles/ReturnMatch.h"
#include "bankfiles/ReturnNotes.h"
#include "bankfiles/TextFile.h"
#include "bankfiles/Trailer.h"
#include "services/State.h"
#include "store/FileTransfer.h"
#include "store/Installation.h"

#include <algorithm>
#include <functional>
#include <future>
#include <optional>
#include <vector>

namespace zav::bankfiles {

namespace {

// How often the second pass tells its caller where it is.
constexpr qint64 kProgressIntervalMs = 200;
// How many held results are applied between two looks at the clock.
constexpr qsizetype kHeldPerTick = 4096;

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

// Puts source into folder under its own name, replacing a file there (copy: the source stays;
// move: it goes). The folder is made when it has gone missing.
bool transferInto(const QString& source, const QString& folder, bool move,
                  store::FileError* error) {
    QDir().mkpath(folder);
    const QString target = folder + QLatin1Char('/') + QFileInfo(source).fileName();
    return move ? store::moveFile(source, target, error) : store::copyFile(source, target, error);
}

// A character of a decoded line or a byte of one read as it is: the rules below read either.
inline char16_t unit(QChar c) { return c.unicode(); }
inline char16_t unit(char c) { return static_cast<unsigned char>(c); }

// The field at 1-based `position` of `length` bytes; shorter (or empty) on a short line, as
// field() is.
QByteArrayView fieldBytes(QByteArrayView line, int position, int length) {
    const qsizetype start = std::min<qsizetype>(position - 1, line.size());
    return line.sliced(start, std::min<qsizetype>(length, line.size() - start));
}

// The bytes without the blanks a decoded field's trimmed() drops at either end: tab to CR, the
// space, and the no-break space (Windows-1252's 0xA0).
QByteArrayView trimmed(QByteArrayView bytes) {
    auto blank = [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return b == ' ' || (b >= 9 && b <= 13) || b == 0xA0;
    };
    while (!bytes.isEmpty() && blank(bytes.front())) bytes = bytes.sliced(1);
    while (!bytes.isEmpty() && blank(bytes.back())) bytes.chop(1);
    return bytes;
}

// An eight-digit yyyymmdd field as a date; invalid when it holds anything else.
// Read digit by digit: the general date parser costs more than the update of the row.
template <typename View>
QDate fileDate(View text) {
    if (text.size() != 8)
        return {};
    int digits[8];
    for (int i = 0; i < 8; ++i) {
        const char16_t c = unit(text[i]);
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
template <typename View>
bool digitsValue(View text, qint64* value) {
    if (text.isEmpty() || text.size() > 18)
        return false;
    qint64 v = 0;
    for (auto c : text) {
        if (unit(c) < u'0' || unit(c) > u'9')
            return false;
        v = v * 10 + (unit(c) - u'0');
    }
    *value = v;
    return true;
}

// The records of one return, applied through statements prepared once. A record whose row is
// not there, or whose values cannot be stored (a date that is no date, a movement code that is
// no number), changes nothing; an engine failure ends the run.
//
// Corvelta's F records name their row by RM_Id, ZAV_Remessas's key: each changes that row alone,
// whatever came before it. They are checked as they are read and held, then applied in RM_Id
// order, the order of the table's pages, so that each page is read and written once instead of
// once per record in the file's order (a lot's remittance, and so its return, lists the debits
// by account). The held results are applied before any record whose effect depends on what the
// earlier ones did (a C marks the account's first debit still unanswered) and before a header
// (a new NSA), and at the end; among themselves they keep the file's order for one RM_Id (the
// sort is stable), so the last result of a row is the one it keeps, as read one by one.
class RecordApplier {
public:
    RecordApplier(store::Database& db, const QString& fileName, const BankProfile& profile)
        : m_db(db), m_fileName(fileName), m_profile(profile), m_matcher(db, profile) {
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
        // A real bank's F answers the RM_Id it echoes only when that row carries the record's
        // agency and account, compared by their keys (BankProfile::storedAccountKey and
        // storedAgencyKey against the record's).
        m_echoedRow = db.prepare(QStringLiteral(
            "SELECT RM_Cta_Corrente, RM_Agencia FROM ZAV_Remessas WHERE RM_Id = ?1"));
        m_optionRow = db.prepare(QStringLiteral(
            "UPDATE ZAV_Clientes SET CL_Dta_Opcao = ?1, CL_Tp_Opcao = ?2 WHERE rowid = ?3"));
        m_occurrenceRow = db.prepare(
            QStringLiteral("UPDATE ZAV_Remessas SET RM_Cod_Retorno = ?1 WHERE RM_Id = ?2"));
        if (!m_result.isValid() || !m_option.isValid() || !m_occurrence.isValid() ||
            !m_optionRow.isValid() || !m_occurrenceRow.isValid() || !m_echoedRow.isValid())
            m_error = db.lastError();
        // The file's name and sequence number are the same for every record: bound once (a
        // binding lasts from one run of the statement to the next).
        m_result.bind(3, m_nsa).bind(4, m_fileName);
    }

    bool ok() const { return !m_error.isError(); }
    store::DbError error() const { return m_error; }

    // Room for the results the file holds (its F records), taken at once.
    void expectResults(qint64 count) {
        if (m_profile.isCorvelta() && count > 0) m_held.reserve(std::size_t(count));
    }
    // Results read and not applied yet.
    qint64 held() const { return qint64(m_held.size()); }
    // Called every few thousand results applied from the hold, with those still held.
    void onHeldApplied(std::function<void(qint64 stillHeld)> tick) { m_tick = std::move(tick); }

    // One line of the file, as read.
    bool apply(QByteArrayView bytes) {
        // Only the records that make a return's identity are applied: a record type applied
        // here must be one there, or a file differing in it would be taken for one applied.
        if (bytes.isEmpty() || !ReturnIdentity::isApplied(bytes.front()))
            return true;
        const char type = bytes.front();
        if (type == 'F' && m_profile.isCorvelta()) return holdResult(bytes);
        if (type != 'F' && type != 'B' && !applyHeld()) return false;
        const QString line = fromWindows1252(bytes);
        switch (type) {
            case 'A':
                m_nsa = qint32(fieldValue(field(line, 74, 6)));
                m_result.bind(3, m_nsa);
                return true;
            case 'F':
                return applyProfileResult(line);
            case 'B':
                return applyOption(line);
            case 'C':
                return applyOccurrence(line);
            default:
                return true;
        }
    }

    // Applies the held results, in RM_Id order; true when the engine took them all.
    bool applyHeld() {
        if (m_held.empty()) return true;
        std::stable_sort(m_held.begin(), m_held.end(),
                         [](const HeldResult& a, const HeldResult& b) { return a.rmId < b.rmId; });
        const std::size_t total = m_held.size();
        for (std::size_t i = 0; i < total; ++i) {
            const HeldResult& r = m_held[i];
            // The date as stored, "yyyy-MM-dd", from its digits.
            char date[10];
            for (int d = 3, v = r.date / 10000; d >= 0; --d, v /= 10) date[d] = char('0' + v % 10);
            date[4] = date[7] = '-';
            for (int d = 6, v = r.date / 100 % 100; d >= 5; --d, v /= 10) date[d] = char('0' + v % 10);
            for (int d = 9, v = r.date % 100; d >= 8; --d, v /= 10) date[d] = char('0' + v % 10);
            if (r.code[0] < 0x80 && r.code[1] < 0x80) {
                const char code[2] = {char(r.code[0]), char(r.code[1])};
                m_result.bindUtf8(1, QByteArrayView(code, 2));
            } else {
                m_result.bindUtf8(1, QStringView(r.code, 2).toUtf8());
            }
            m_result.bindUtf8(2, QByteArrayView(date, 10)).bindInteger(5, r.rmId);
            if (!run(m_result)) return false;
            if (m_tick && (i + 1) % kHeldPerTick == 0) m_tick(qint64(total - i - 1));
        }
        m_held.clear();
        if (m_tick) m_tick(0);
        return true;
    }

private:
    // A Corvelta F checked and waiting for its turn: the row, the debit's date, the code.
    struct HeldResult {
        qint64 rmId;
        qint32 date;  // yyyymmdd, a valid date
        char16_t code[2];
    };
    static_assert(sizeof(HeldResult) == 16);

    bool run(store::Statement& statement) {
        if (statement.exec())
            return true;
        m_error = statement.error();
        return false;
    }

    bool matcherFailed() {
        m_error = m_matcher.error();
        return false;
    }

    // Corvelta's F, read from its bytes: the row it echoes (70-129), its date (45-52) and its
    // code (68-69), held for applyHeld().
    bool holdResult(QByteArrayView line) {
        qint64 rmId = 0;
        if (!digitsValue(trimmed(fieldBytes(line, 70, 60)), &rmId))
            return true;
        const QDate date = fileDate(fieldBytes(line, 45, 8));
        if (!date.isValid())
            return true;
        // The RM_Id field held a digit, so the line holds both bytes of 68-69.
        m_held.push_back({rmId, date.year() * 10000 + date.month() * 100 + date.day(),
                          {fromWindows1252(line[67]), fromWindows1252(line[68])}});
        return true;
    }

    // A real bank's F: the RM_Id it echoes when that debit row is the record's client's, else
    // the client's unanswered debit of its latest lot (ReturnMatch.h).
    bool applyProfileResult(QStringView line) {
        const QDate date = fileDate(field(line, 45, 8));
        if (!date.isValid())
            return true;
        qint64 echoed = 0;
        if (!digitsValue(QStringView(field(line, 70, m_profile.companyUseLength)).trimmed(),
                         &echoed))
            echoed = 0;
        const QString code = field(line, 68, 2);
        if (echoed > 0) {
            m_echoedRow.reset();
            m_echoedRow.bindAll(echoed);
            const bool found = m_echoedRow.next();
            if (!m_echoedRow.ok()) {
                m_error = m_echoedRow.error();
                return false;
            }
            const bool theirs =
                found &&
                m_profile.storedAccountKey(m_echoedRow.text(0)) == m_profile.recordAccount(line) &&
                m_profile.storedAgencyKey(m_echoedRow.text(1)) == m_profile.recordAgency(line);
            m_echoedRow.reset();
            if (theirs) {
                m_result.bind(1, code).bind(2, date).bind(5, echoed);
                return run(m_result);
            }
        }
        qint64 rmId = 0;
        if (!m_matcher.debitRow(line, 0, &rmId)) return matcherFailed();
        if (rmId == 0) return true;
        m_result.bind(1, code).bind(2, date).bind(5, rmId);
        return run(m_result);
    }

    bool applyOption(QStringView line) {
        if (!m_profile.isCorvelta()) {
            const QDate date = fileDate(field(line, 45, 8));
            qint64 kind = 0;
            if (!date.isValid() ||
                !digitsValue(field(line, m_profile.optionKindPosition, 1), &kind))
                return true;
            const ReturnMatcher::Client* client = nullptr;
            if (!m_matcher.client(line, &client)) return matcherFailed();
            if (!client) return true;
            m_optionRow.reset();
            m_optionRow.bindAll(date, kind, client->rowid);
            return run(m_optionRow);
        }
        const QDate date = fileDate(field(line, 45, 8));
        qint64 kind = 0;
        if (!date.isValid() || !digitsValue(field(line, 150, 1), &kind))
            return true;
        m_option.bindAll(date, kind, accountFromRecord(line));
        return run(m_option);
    }

    bool applyOccurrence(QStringView line) {
        if (!m_profile.isCorvelta()) {
            const ReturnMatcher::Client* client = nullptr;
            if (!m_matcher.client(line, &client)) return matcherFailed();
            qint64 rmId = 0;
            if (!client) return true;
            if (!m_matcher.pendingDebit(*client, &rmId, false)) return matcherFailed();
            if (rmId == 0) return true;
            m_occurrenceRow.reset();
            m_occurrenceRow.bindAll(QStringLiteral("30"), rmId);
            return run(m_occurrenceRow);
        }
        m_occurrence.bindAll(QStringLiteral("30"), accountFromRecord(line));
        return run(m_occurrence);
    }

    store::Database& m_db;
    QString m_fileName;
    const BankProfile& m_profile;
    ReturnMatcher m_matcher;
    qint32 m_nsa = 0;  // the NSA of the last header read; 0 before any
    store::Statement m_result;
    store::Statement m_option;
    store::Statement m_occurrence;
    store::Statement m_echoedRow;      // a real bank's F: the row of the RM_Id it echoes
    store::Statement m_optionRow;      // a real bank's B: the client found by its keys
    store::Statement m_occurrenceRow;  // a real bank's C: the debit row found
    store::DbError m_error;
    std::vector<HeldResult> m_held;  // Corvelta's F records read since the last application
    std::function<void(qint64)> m_tick;
};

QString fileError(const QFileDevice& file) {
    return QString::number(int(file.error())) + QStringLiteral(" => ") + file.errorString();
}

QString dbErrorText(const store::DbError& e) {
    return QString::number(e.code) + QStringLiteral(" => ") + e.message;
}

// What the first pass over a return learns: enough to refuse it before anything is applied.
struct ReturnScan {
    QByteArray header;      // the first line
    QByteArray lastRecord;  // the last line that holds a record
    qint64 lines = 0;       // every line, as the counter shows them
    qint64 records = 0;     // lines that hold a record (not empty, not only blanks)
    qint64 results = 0;     // F records
    qint64 size = 0;        // bytes
    QString identity;       // ReturnIdentity
    QString legacyHash;     // LegacyReturnHash, when asked for
    TrailerTotals::Verdict trailer;  // the last record's totals against the file's, when it is Z
    bool readFailed = false;
};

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
            if (line.front() == 'F') ++scan.results;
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
    if (mode == 1 && folderProfile(m_db).namesReturn(QFileInfo(path).fileName()))
        return runReturn(path);
    return outcome;
}

ReturnOutcome ReturnProcessor::moveReport(const QString& path) {
    ReturnOutcome outcome;
    outcome.status = ReturnStatus::Moved;
    if (isInFolder(path, processedFolder())) {
        outcome.moved = true;
    } else {
        store::FileError error;
        outcome.moved = transferInto(path, processedFolder(), true, &error);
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
    if (!a.isDebitService())
        return kNotDebit;
    if (!a.isReturn())
        return kNotReturn;
    const BankProfile& profile = folderProfile(m_db);
    if (const QString other = otherBankText(a, profile); !other.isEmpty())
        return other;
    // The remittance header carries the agreement's digits, blank-padded: the return echoes
    // them, so its positions 3-6 are compared with the first four of those digits.
    const QString convenio =
        store::queryValue(m_db,
                          QStringLiteral("SELECT EM_Cod_Convenio FROM ZAV_Empresa "
                                         "WHERE EM_Codigo = ?1"),
                          {QVariant::fromValue<qint64>(state().companyCode)})
            .toString();
    if (!profile.isCorvelta())
        return profile.agreementMatches(a.agreement, convenio) ? QString() : kOtherCompany;
    QString digits;
    for (QChar c : convenio) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
    }
    if (digits.isEmpty() || a.agreementPrefix().leftJustified(4, QLatin1Char(' ')) !=
                                digits.left(4).leftJustified(4, QLatin1Char(' ')))
        return kOtherCompany;
    return {};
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
    auto refuse = [&](ReturnStatus status, const QString& message) {
        transaction.rollback();
        outcome.status = status;
        m_dialogs.critical(message);
        return outcome;
    };
    auto failed = [&](const QString& error) {
        transaction.rollback();
        return fail(outcome, error);
    };

    AppliedReturns applied(m_db);
    if (!applied.identifyEarlierRows({copyFolder(), processedFolder(), state().params.reimpressao}))
        return failed(dbErrorText(applied.error()));
    const bool withLegacyHash = applied.needsLegacyHash();
    if (applied.error().isError())
        return failed(dbErrorText(applied.error()));

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return failed(fileError(file));
    const ReturnScan scan = scanReturn(file, withLegacyHash);
    if (scan.readFailed)
        return failed(fileError(file));
    if (scan.identity.isEmpty() || (withLegacyHash && scan.legacyHash.isEmpty()))
        return failed(QStringLiteral("Não foi possível calcular o resumo do arquivo ") + fileName +
                      QStringLiteral("; nada foi processado."));
    if (const QString refusal = headerRefusal(scan.header); !refusal.isEmpty())
        return refuse(ReturnStatus::Refused, refusal);
    if (const QString missing = incompleteReason(scan); !missing.isEmpty())
        return refuse(ReturnStatus::Incomplete, incompleteText(fileName, missing));
    outcome.lines = scan.lines;

    if (const auto earlier = applied.find(scan.identity, scan.legacyHash)) {
        const QString text =
            alreadyAppliedText(fileName, earlier->fileName, earlier->date, earlier->time);
        // Nothing was applied; the identities found for rows of an earlier version are kept.
        if (!transaction.commit()) transaction.rollback();
        file.close();
        outcome.status = ReturnStatus::AlreadyApplied;
        m_dialogs.inform(text);
        moveProcessed(path, &outcome);
        return outcome;
    }
    if (applied.error().isError())
        return failed(dbErrorText(applied.error()));

    // The copy into "Retornos" is written while the records are applied, on a thread of its
    // own, and must be whole on the disk before the transaction commits: every return applied
    // has its copy. A copy that fails undoes the run as before.
    std::future<store::FileError> copying;
    if (!isInFolder(path, copyFolder())) {
        copying = std::async(std::launch::async, [path, folder = copyFolder()] {
            store::FileError error;
            if (!transferInto(path, folder, false, &error) && !error.isError())
                error.description = folder;
            return error;
        });
    }

    if (m_progress)
        m_progress->started(scan.lines);
    if (!file.seek(0))
        return failed(fileError(file));
    RecordApplier applier(m_db, fileName, folderProfile(m_db));
    ReturnNotes notes;
    if (!applier.ok())
        return failed(dbErrorText(applier.error()));
    applier.expectResults(scan.results);

    ReturnIdentity identity;
    LineReader reader(file);
    QByteArrayView bytes;
    qint64 counter = 0;  // lines read
    QElapsedTimer sinceReport;
    sinceReport.start();
    // The counter shows the lines done: read, less the results still held.
    if (m_progress) {
        applier.onHeldApplied([&](qint64 stillHeld) {
            if (sinceReport.elapsed() < kProgressIntervalMs) return;
            m_progress->advanced(counter - stillHeld, scan.lines);
            sinceReport.restart();
        });
    }
    while (reader.readLine(bytes)) {
        if (m_failAfter > 0 && counter >= m_failAfter)
            return failed(QString::number(int(QFileDevice::ReadError)) + QStringLiteral(" => ") +
                          QStringLiteral("Erro de leitura do arquivo."));
        identity.add(bytes);
        notes.add(bytes);
        if (!applier.apply(bytes))
            return failed(dbErrorText(applier.error()));
        ++counter;
        if (m_progress && sinceReport.elapsed() >= kProgressIntervalMs) {
            m_progress->advanced(counter - applier.held(), scan.lines);
            sinceReport.restart();
        }
    }
    if (reader.hasError())
        return failed(fileError(file));
    // What was applied must be what was checked: a file rewritten meanwhile is refused whole.
    if (identity.result() != scan.identity || counter != scan.lines)
        return failed(changedText(fileName));
    if (!applier.applyHeld())
        return failed(dbErrorText(applier.error()));
    if (copying.valid()) {
        if (const store::FileError error = copying.get(); error.isError())
            return failed(notCopiedText(fileName, error));
    }

    if (!applied.record(fileName, scan.size, scan.identity))
        return failed(dbErrorText(applied.error()));
    if (!transaction.commit())
        return failed(dbErrorText(m_db.lastError()));
    if (m_progress)
        m_progress->advanced(counter, scan.lines);
    file.close();

    outcome.status = ReturnStatus::Processed;
    QString closing = QStringLiteral("Fim do processamento do arquivo: ") + fileName;
    if (!scan.trailer.amountMatches()) {
        // Applied all the same: the bank has made the debits its records report, and the run
        // does not read the amounts. The user hears it at once, in the same words as the viewer.
        outcome.warning = QStringLiteral("o valor total não confere: ") +
                          scan.trailer.amountText();
        closing += QStringLiteral("\r\rAtenção: ") + outcome.warning + QLatin1Char('.');
    }
    // What the bank's other records tell: reported, never a reason to refuse the file.
    for (const QString& note : notes.lines()) closing += QStringLiteral("\r\r") + note;
    m_dialogs.show({closing, kMessageTitle, outcome.warning.isEmpty() ? Icon::Information
                                                                      : Icon::Exclamation});
    moveProcessed(path, &outcome);
    return outcome;
}

void ReturnProcessor::moveProcessed(const QString& path, ReturnOutcome* outcome) {
    const QString fileName = QFileInfo(path).fileName();
    if (QFileInfo::exists(processedFolder() + QLatin1Char('/') + fileName))
        return;
    store::FileError error;
    outcome->moved = transferInto(path, processedFolder(), true, &error);
    if (!outcome->moved) {
        // Applied but still in its folder: the next run knows it and moves it then.
        outcome->error = notMovedText(fileName, error);
        m_dialogs.critical(outcome->error);
    }
}

}  // namespace zav::bankfiles
