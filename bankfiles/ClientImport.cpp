/*
 * Imports a bank's client list, one client per line, into the register in two stages. Each line is
 * checked by importLine() against the bank's profile, and the accepted ones are written to the
 * staging database Import.Mdb while the refused ones go to Cliente.log. Only when the whole file
 * has been staged and committed are the rows copied into ZAV.mdb, in a single transaction that
 * passes over accounts already there. ClientImporter::run() keeps that order, stops at the first
 * failure, reports through the dialogs and at the end moves the file to Ret_Proc.
 * importChosenFile() is the entry that picks between this import and a plain transfer by the kind
 * of file.
 */
#include "bankfiles/ClientImport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <optional>

#include "bankfiles/BankProfile.h"
#include "bankfiles/FileKind.h"
#include "bankfiles/FileMove.h"
#include "bankfiles/InputFile.h"
#include "bankfiles/Layout.h"
#include "bankfiles/RecordCheck.h"
#include "bankfiles/Retorno.h"
#include "bankfiles/TextFile.h"
#include "store/AccountRule.h"
#include "store/ErrorText.h"
#include "store/Installation.h"
#include "store/NameOrder.h"
#include "store/Suporte.h"

namespace zav::bankfiles {

namespace {

const QString kNoDatabase = QStringLiteral(
    "O Banco de Dados ( Import.Mdb ) não foi encontrado.\rNão será possível a importação...");
const QString kSeeLog = QStringLiteral(
    "Abra o Arquivo < Cliente.log > que se\rencontrar na mesma pasta do programa.\r"
    "Verifique as Contas Correntes não importadas\rpor inconsistência...");
const QString kImported =
    QStringLiteral("Os clientes com Contas Correntes válidas foram importadas...");

QString fileError(const QFileDevice& file) {
    return store::fileErrorText(file);
}

// Upper case letter by letter, so the name keeps its length ("ß" has no single capital).
QString upperName(QStringView name) {
    QString out(name.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < name.size(); ++i) out[i] = name[i].toUpper();
    return out;
}

// The page cache of a connection raised for one bulk step and set back after it. The accounts of
// a client list come in no order, so each new entry of the unique account index lands on another
// page; a cache that holds more of the index saves most of the page reads.
class BulkCache {
public:
    // Both readings are brought to kilobytes before comparing. A cache_size of -2000 is 2000 KB; a
    // cache_size of 2000 with 4096-byte pages is 2000 * 4096 / 1024 = 8000 KB. Either is below the
    // 12288 KB asked for by kBulkCacheKb, so the cache is raised.
    BulkCache(store::Database& db, int kilobytes) : m_db(db) {
        if (db.isServer()) return;  // the server keeps its own cache
        // Kept with its sign, so that the destructor restores the setting in the unit it was given
        // in.
        m_previous = store::queryValue(db, QStringLiteral("PRAGMA cache_size")).toLongLong();
        const qint64 pageSize =
            store::queryValue(db, QStringLiteral("PRAGMA page_size")).toLongLong();
        // Positive: pages; negative: kilobytes. A larger cache already set is kept.
        const qint64 previousKb = m_previous < 0 ? -m_previous : m_previous * pageSize / 1024;
        m_raised = previousKb < kilobytes;
        if (m_raised)
            db.exec(QStringLiteral("PRAGMA cache_size = %1").arg(-kilobytes));
    }
    // Does nothing for a server or for a cache that was already large enough, since m_raised is
    // then still false.
    ~BulkCache() {
        if (m_raised)
            m_db.exec(QStringLiteral("PRAGMA cache_size = %1").arg(m_previous));
    }

private:
    store::Database& m_db;
    qint64 m_previous = 0;
    bool m_raised = false;
};

// Kept small enough that a list of a million clients costs little more memory than a short one.
constexpr int kBulkCacheKb = 12 * 1024;

}  // namespace

// Works on the digits alone, so separators and a check letter are dropped alike. The last eight
// digits are kept, or the last seven when the eighth from the right is a zero: "00000012345678"
// gives "12345678", and "00000001234567" gives first "01234567", then "1234567". With seven digits
// or fewer, both cuts return the text whole, leading zeros included.
ImportedAccount importAccount(QStringView positions56to69) {
    QString digits;
    for (QChar c : positions56to69) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
    }
    QString kept = digits.right(8);
    if (kept.startsWith(QLatin1Char('0')))
        kept = digits.right(7);
    ImportedAccount result;
    result.account = Formata_Conta(kept);
    result.valid = Valida_Conta(result.account);
    return result;
}

// Applies the profile's account rule instead of a fixed length. The agency is formatted first
// because the account check takes both.
ImportedAccount importAccount(QStringView positions56to69, QStringView positions70to73,
                              const BankProfile& profile) {
    const store::AccountRule& rule = profile.account;
    ImportedAccount result;
    result.account = store::formatAccount(rule, positions56to69);
    result.agency = store::formatAgency(positions70to73);
    // Returned before the account is checked, with valid left at its default; importLine() turns
    // noAgency into the reason shown in the log.
    if (rule.agencyRequired && result.agency.isEmpty()) {
        result.noAgency = true;
        return result;
    }
    // An account that formats to nothing stays invalid whatever the bank's policy, so the policy
    // test below cannot let it in.
    if (result.account.isEmpty()) return result;
    const store::AccountCheck check = store::checkAccount(rule, result.agency, result.account);
    // A failed check refuses the client only under CheckPolicy::Refuse; under another policy the
    // account is imported although its check digit does not match.
    result.valid = check != store::AccountCheck::Invalid || rule.policy != store::CheckPolicy::Refuse;
    return result;
}

namespace {

// The agency field (70-73) as written, for the log: up to the first blank after it starts.
QString writtenAgency(QStringView line) {
    // Position 70 is index 69, and a line that ends before it gives an empty text. The first four
    // characters are taken even if blank; after them the text runs to the next blank, twelve
    // characters at most. "1234-5 X" thus gives "1234-5", showing the reader more than the four
    // positions that are imported.
    QStringView rest = line.size() > 69 ? line.sliced(69) : QStringView();
    qsizetype end = 0;
    while (end < rest.size() && end < 12 && (end < 4 || !rest[end].isSpace())) ++end;
    return rest.first(end).trimmed().toString();
}

// Tells a malformed agency from an absent one. Four blanks pass here and are refused later as "sem
// agência", while a blank between digits, as in "1 23", fails the digit test.
bool agencyReadable(QStringView line) {
    const QString agency = field(line, 70, 4).trimmed();
    const QString next = field(line, 74, 1);
    // A digit in position 74 means the number goes on past its field: "12345" would otherwise be
    // read as agency 1234.
    if (!next.isEmpty() && next.front().isDigit()) return false;
    for (QChar c : agency)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

}  // namespace

// Turns one raw line into an account or a reason for refusing it. The tests run from the bytes to
// the fields, and the first that fails gives the reason. An account refused by its check digit
// alone has an empty refusal, for which stage() writes the shorter log line.
ImportedAccount importLine(QByteArrayView bytes, const BankProfile& profile) {
    ImportedAccount result;
    // Position 73 is the last one the import reads, so a control byte beyond it does not refuse
    // the line.
    const QByteArrayView fields = bytes.first(std::min<qsizetype>(bytes.size(), 73));
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (isControlByte(static_cast<unsigned char>(fields[i]))) {
            result.refusal = QStringLiteral("byte de controle ") + printableRecord(fields.sliced(i, 1)) +
                             QStringLiteral(" na posição ") + QString::number(i + 1);
            return result;
        }
    }
    const QString line = fromWindows1252(bytes);
    if (profile.needsAgency() && !agencyReadable(line)) {
        result.refusal = QStringLiteral("agência \"") + writtenAgency(line) +
                         QStringLiteral("\" ilegível");
        return result;
    }
    // Replaces the whole result, which is why the earlier refusals return at once instead of
    // falling through to here.
    result = importAccount(field(line, 56, 14), field(line, 70, 4), profile);
    if (result.noAgency) result.refusal = QStringLiteral("sem agência");
    return result;
}

ClientImporter::ClientImporter(store::Database& db, const BankProfile& profile, Dialogs& dialogs)
    : m_db(db), m_profile(profile), m_dialogs(dialogs) {}

QString ClientImporter::importDatabasePath() {
    return store::programPath(QStringLiteral("Import.Mdb"));
}

// The file name is also spelled out in the text of kSeeLog, so the two have to change together.
QString ClientImporter::logPath() { return store::programPath(QStringLiteral("Cliente.log")); }

QString ClientImporter::processedFolder() { return store::programPath(QStringLiteral("Ret_Proc")); }

// The same text serves as the outcome's error and as the message of the dialog.
ClientImporter::Failure ClientImporter::failure(const QString& error) {
    return {ImportStatus::Failed, error, error};
}

// Only a busy database gets its own status and a message naming the file; runImportar() relies on
// that status to end with kExitInUse. Other errors go through the plain form, and the file name is
// then not used.
ClientImporter::Failure ClientImporter::failure(const store::DbError& error, const QString& file) {
    if (!store::isBusyError(error)) return failure(error.text());
    return {ImportStatus::Busy, error.text(),
            QStringLiteral("O Banco de Dados ( %1 ) está ocupado por outro programa.\r"
                           "Tente novamente em alguns instantes.")
                .arg(file)};
}

// Each step runs only while failed is empty, so the first failure is the one reported. On a
// failure the counts in the outcome stay as far as they got: they describe the register only when
// the status is Imported.
ImportOutcome ClientImporter::run(const QString& path) {
    ImportOutcome outcome;
    if (!QFileInfo(importDatabasePath()).isFile()) {
        m_dialogs.critical(kNoDatabase);
        outcome.status = ImportStatus::NoDatabase;
        return outcome;
    }
    // A FIFO or a device is never opened: a FIFO would hold the run waiting for a writer.
    if (const QFileInfo info(path); info.exists() && !info.isFile()) {
        outcome.status = ImportStatus::Failed;
        outcome.error = info.fileName() + QStringLiteral(": ") + inputFileProblem(path) + QLatin1Char('.');
        m_dialogs.critical(outcome.error);
        return outcome;
    }
    store::Database staging;
    std::optional<Failure> failed = openStaging(&staging);
    QFile source(path);
    if (!failed && !source.open(QIODevice::ReadOnly)) failed = failure(fileError(source));
    if (!failed) failed = stage(staging, source, &outcome);
    // Closed before the move at the end, since Windows does not let a file that is open this way
    // be renamed or deleted.
    source.close();
    if (!failed) failed = copyIntoRegister(staging, &outcome);
    if (failed) {
        outcome.status = failed->status;
        outcome.error = failed->error;
        m_dialogs.critical(failed->message);
        return outcome;
    }
    outcome.status = ImportStatus::Imported;
    // Computed as the remainder so that the three counts add up to the lines read: 10 lines with 2
    // refused and 7 added leave 1 skipped. A row that the staging table itself refused also falls
    // in this count.
    outcome.skipped = outcome.lines - outcome.refused - outcome.added;

    if (outcome.refused > 0)
        m_dialogs.inform(kSeeLog);
    m_dialogs.inform(kImported);
    m_dialogs.inform(importSummary(outcome));

    // The clients are committed by now, so a file that stays where it was does not change the
    // status. One whose name is already taken in Ret_Proc is left in place, and the earlier file
    // there is not overwritten.
    const QString processed = processedFolder();
    if (!QFileInfo::exists(QDir(processed).filePath(QFileInfo(path).fileName())))
        outcome.moved = moveFileInto(path, processed);
    return outcome;
}

std::optional<ClientImporter::Failure> ClientImporter::openStaging(store::Database* staging) {
    // Opened with the installation's keys, as ZAV.mdb is.
    store::DbError openError;
    *staging = store::openInstallationDatabase(importDatabasePath(), &openError);
    if (!staging->isOpen()) return failure(openError, QStringLiteral("Import.Mdb"));
    return std::nullopt;
}

// The staging table holds the valid clients of this file alone; the refused accounts go to the
// log.
std::optional<ClientImporter::Failure> ClientImporter::stage(store::Database& staging,
                                                             QFile& source, ImportOutcome* outcome) {
    const bool agencies = m_profile.needsAgency();
    // Reads lastError() when called, so it must be used right after the call that failed, before
    // another one on the staging database.
    const auto stagingFailure = [&] { return failure(staging.lastError(), QStringLiteral("Import.Mdb")); };
    store::Transaction tx(staging);
    if (!tx.isActive() || !staging.exec(QStringLiteral("DELETE FROM ZAV_Clientes")))
        return stagingFailure();
    // Removed at the start, so that a log found after a run without refusals cannot be one left by
    // an earlier run.
    QFile::remove(logPath());
    // A bank's clients that carry their agency (positions 70-73): an Import.Mdb made before
    // agencies gets the column.
    if (agencies && !staging.columnExists(QStringLiteral("ZAV_Clientes"), QStringLiteral("CL_Agencia")) &&
        !staging.exec(QStringLiteral("ALTER TABLE ZAV_Clientes ADD COLUMN CL_Agencia TEXT(4)")))
        return stagingFailure();
    store::Statement insert = staging.prepare(
        agencies ? QStringLiteral("INSERT INTO ZAV_Clientes (CL_Nome, CL_Id_Emp, CL_Cta_Corrente, "
                                  "CL_Selecionado, CL_Agencia) VALUES (?1, ?2, ?3, 'NAO', ?4)")
                 : QStringLiteral("INSERT INTO ZAV_Clientes (CL_Nome, CL_Id_Emp, CL_Cta_Corrente, "
                                  "CL_Selecionado) VALUES (?1, ?2, ?3, 'NAO')"));
    if (!insert.isValid()) return stagingFailure();
    QFile log(logPath());
    LineReader reader(source);
    QByteArrayView bytes;
    while (reader.readLine(bytes)) {
        ++outcome->lines;
        const ImportedAccount account = importLine(bytes, m_profile);
        const QString line = fromWindows1252(bytes);
        if (!account.valid) {
            // Created at the first refusal only; a file whose lines are all accepted leaves no
            // log.
            if (!log.isOpen() && !log.open(QIODevice::WriteOnly | QIODevice::Truncate))
                return failure(fileError(log));
            // The account as read; a control byte in it as the message shows one.
            const QString accountField = printableBytes(
                bytes.size() > 55 ? bytes.sliced(55, std::min<qsizetype>(14, bytes.size() - 55))
                                  : QByteArrayView());
            log.write(toWindows1252(QStringLiteral("A conta: ") + accountField +
                                    (account.refusal.isEmpty()
                                         ? QStringLiteral(" é inválida.\r\n")
                                         : QStringLiteral(" é inválida (") + account.refusal +
                                               QStringLiteral(").\r\n"))));
            ++outcome->refused;
            continue;
        }
        insert.reset();
        // bindAll() below receives the values of ?1 to ?3, so the agency, present only in the
        // longer statement, is bound apart.
        if (agencies) insert.bind(4, account.agency);
        // A row the staging table refuses is skipped, as the line of a refused account.
        if (insert.bindAll(upperName(field(line, 1, 30)), field(line, 31, 25), account.account).exec())
            ++outcome->staged;
    }
    // The loop ends in the same way at the end of the file and on a read error. Without this test
    // a partly read file would be committed as if it were complete.
    if (reader.hasError()) return failure(fileError(source));
    // The writes above are not checked one by one; the flush brings out a failure such as a full
    // disk while the staging can still be abandoned.
    if (log.isOpen() && (!log.flush() || log.error() != QFileDevice::NoError))
        return failure(fileError(log));
    insert = store::Statement();
    // From here Import.Mdb keeps this file's rows even if the copy into ZAV.mdb fails; the next
    // run's DELETE clears them.
    if (!tx.commit()) return stagingFailure();
    return std::nullopt;
}

// Into ZAV.mdb, all or nothing; an account already registered is skipped.
std::optional<ClientImporter::Failure> ClientImporter::copyIntoRegister(store::Database& staging,
                                                                        ImportOutcome* outcome) {
    const bool agencies = m_profile.needsAgency();
    // Declared before the transaction so that it is destroyed after it: the cache goes back to its
    // old size once the transaction has ended.
    const BulkCache cache(m_db, kBulkCacheKb);
    store::Transaction tx(m_db);
    if (!tx.isActive()) return failure(m_db.lastError(), QStringLiteral("ZAV.Mdb"));
    // Read in the order they were staged, so of two lines with the same account the first one is
    // registered.
    store::Statement rows = staging.prepare(
        agencies ? QStringLiteral("SELECT CL_Nome, CL_Id_Emp, CL_Cta_Corrente, CL_Agencia FROM "
                                  "ZAV_Clientes ORDER BY rowid")
                 : QStringLiteral("SELECT CL_Nome, CL_Id_Emp, CL_Cta_Corrente FROM ZAV_Clientes "
                                  "ORDER BY rowid"));
    // The name order key given with the row: the register's trigger then finds it right and
    // writes the row once (store/NameOrder.h).
    const QString key = store::nameOrderKeySql(QStringLiteral("?1"), m_db.engine());
    store::Statement insert = m_db.prepare(
        (agencies ? QStringLiteral("INSERT OR IGNORE INTO ZAV_Clientes (CL_Nome, CL_Id_Emp, "
                                   "CL_Cta_Corrente, CL_Selecionado, CL_Agencia, %1) "
                                   "VALUES (?1, ?2, ?3, 'NAO', ?4, %2)")
                  : QStringLiteral("INSERT OR IGNORE INTO ZAV_Clientes (CL_Nome, CL_Id_Emp, "
                                   "CL_Cta_Corrente, CL_Selecionado, %1) VALUES (?1, ?2, ?3, 'NAO', %2)"))
            .arg(store::kClientNameOrder, key));
    // An account with an agency is registered already when its keys are, padding aside
    // ("0010532-7" and "10532-7" at one agency are one client).
    QSet<QString> keys;
    // Holds one key per registered client for the length of the copy. Without agencies the set
    // stays empty, and duplicates are left to INSERT OR IGNORE and the unique account index.
    if (agencies) {
        store::Statement known =
            m_db.prepare(QStringLiteral("SELECT CL_Cta_Corrente, CL_Agencia FROM ZAV_Clientes"));
        while (known.next())
            keys.insert(store::agencyKey(known.text(1)) + QLatin1Char(' ') + store::accountKey(known.text(0)));
        if (!known.ok()) return failure(known.error().text());
    }
    if (!rows.isValid() || !insert.isValid())
        return failure((rows.isValid() ? m_db : staging).lastError().text());
    qint64 copied = 0;
    while (rows.next()) {
        // With m_failAfter at 3, three rows go through and a fourth brings the error, while a list
        // of exactly three is committed. Zero turns the stop off. Returning here skips the commit,
        // as every failure in this method does.
        if (m_failAfter > 0 && copied >= m_failAfter)
            return failure(QStringLiteral("5 - Erro de gravação no banco de dados."));
        insert.reset();
        if (agencies) {
            const QString clientKey = store::agencyKey(rows.text(3)) + QLatin1Char(' ') +
                                      store::accountKey(rows.text(2));
            if (keys.contains(clientKey)) {
                // A skipped duplicate counts as a handled row for m_failAfter, but not in
                // outcome->added.
                ++copied;
                continue;
            }
            // Added at once, so that a second line for the same client in this file is skipped
            // too.
            keys.insert(clientKey);
            insert.bind(4, rows.value(3));
        }
        if (!insert.bindAll(rows.value(0), rows.value(1), rows.value(2)).exec())
            return failure(insert.error().text());
        // Takes the number of rows really inserted: an ignored duplicate executes without an error
        // but adds 0.
        outcome->added += m_db.changes();
        ++copied;
    }
    if (!rows.ok()) return failure(rows.error().text());
    insert = store::Statement();
    if (!tx.commit()) return failure(m_db.lastError(), QStringLiteral("ZAV.Mdb"));
    return std::nullopt;
}

// The texts are filled in the order lines, added, refused, skipped, where the first is the sum of
// the other three.
QString importSummary(const ImportOutcome& outcome) {
    return QStringLiteral("%1 linha(s) lida(s):\r%2 cliente(s) incluído(s);\r%3 conta(s) "
                          "recusada(s);\r%4 linha(s) com conta já cadastrada.")
        .arg(outcome.lines)
        .arg(outcome.added)
        .arg(outcome.refused)
        .arg(outcome.skipped);
}

// Returns true for a client file that was imported or a bank report that was moved. outcome is
// optional and is filled only when the importer ran; for a report, or a file of another kind, the
// caller's object stays as it was.
bool importChosenFile(RunContext& context, Dialogs& dialogs, const QString& path,
                      ImportOutcome* outcome) {
    const FileKind kind = fileKind(path);
    if (path.isEmpty() || isBankReport(kind)) {
        const ReturnOutcome moved = ReturnProcessor(context, dialogs).process(path, 2);
        return moved.status == ReturnStatus::Moved;
    }
    // Ends without a message, so a caller that wants to explain the refusal tests the kind first,
    // as runImportar() does.
    if (!isRecordFile(kind))
        return false;
    ClientImporter importer(context.db, profileOf(context), dialogs);
    const ImportOutcome result = importer.run(path);
    if (outcome)
        *outcome = result;
    return result.status == ImportStatus::Imported;
}

}  // namespace zav::bankfiles
