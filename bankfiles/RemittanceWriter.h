#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "store/FileTransfer.h"

namespace zav::bankfiles {

struct BankProfile;
class RemittanceCheck;

// One debit of a lot as read from its row, its texts as stored (UTF-8), kept in its batch.
struct StoredDebit {
    struct Text {
        qsizetype at = 0;
        qsizetype size = 0;
    };
    qint64 rmId = 0;
    qint64 movementCode = 0;
    qint64 amountCentavos = 0;
    qint64 sequence = 0;  // the record's number in the file (the header is 0)
    qint64 scheduling = 0;  // lots/LotCreation.h kSchedulingNumberSql
    QDate dueDate;
    bool cnpjCpfNull = true;
    Text idEmp, account, cnpjCpf, agency;
};

// Debits read, waiting to be made into records.
struct DebitBatch {
    std::vector<StoredDebit> debits;
    QByteArray texts;

    StoredDebit::Text keep(QByteArrayView bytes) {
        const StoredDebit::Text t{texts.size(), bytes.size()};
        texts.append(bytes);
        return t;
    }
    QByteArrayView text(StoredDebit::Text t) const { return QByteArrayView(texts).sliced(t.at, t.size); }
    void clear() {
        debits.clear();
        texts.resize(0);  // both keep their room
    }
};

// The records of a remittance made, checked and written on a thread of their own while the
// caller reads the lot: the caller hands over the debits it read in batches; the thread makes
// the header and each debit's E record (BankProfile::writeDebit), gives every record to the
// bank's check and writes them to the file and to its copy for the transfer program. The copy
// gets the file's bytes as they are written (nothing reads the file back); a failure of either
// file is kept for the caller to report where it reports it, and stops the writing of that file
// only.
//
//   RemittanceWriter writer(file, &copy, check, profile, header);
//   DebitBatch& batch = writer.batch();
//   ... batch.debits.push_back(...) ...;
//   if (batch.debits.size() >= RemittanceWriter::kBatchDebits) writer.submit();
//   writer.submit();   // the last batch (the header goes with the first one, even empty)
//   writer.finish();   // every batch submitted is made, checked and written
//   if (writer.fileFailed()) report(writer.fileError());
//
// Meanwhile a third thread flushes to the disk what both files have written so far, every tenth
// of a second, so that the final sync of a long file waits for its last part only. The two
// files are left open under their temporary names: the caller adds the trailer, syncs and
// commits them.
class RemittanceWriter {
public:
    static constexpr qsizetype kBatchDebits = 2048;

    // copy may be null (it could not be opened): the file alone is written. header: the header
    // record, without its line end.
    RemittanceWriter(store::PendingFile& file, store::PendingFile* copy, RemittanceCheck& check,
                     const BankProfile& profile, const QByteArray& header);
    ~RemittanceWriter();
    RemittanceWriter(const RemittanceWriter&) = delete;
    RemittanceWriter& operator=(const RemittanceWriter&) = delete;

    // The batch being filled; the same object after every submit(), emptied.
    DebitBatch& batch() { return m_filling; }
    // Hands the batch over (waits while the batches in hand are all still being written).
    void submit();
    // Waits until every batch submitted is made, checked and written; the batch being filled
    // is dropped. After it nothing runs on the other thread.
    void finish();

    // Whether a write of the file failed; may be asked while the batches are written.
    bool fileFailed() const { return m_fileFailed.load(std::memory_order_relaxed); }
    // After finish().
    const store::FileError& fileError() const { return m_fileError; }
    bool copyFailed() const { return m_copyFailed; }
    const store::FileError& copyError() const { return m_copyError; }

private:
    void run();
    void take(const DebitBatch& batch);

    store::PendingFile& m_file;
    store::PendingFile* m_copy;
    RemittanceCheck& m_check;
    const BankProfile& m_profile;
    QByteArray m_header;
    DebitBatch m_filling;

    std::mutex m_mutex;
    std::condition_variable m_work;  // a batch to write, or the end
    std::condition_variable m_room;  // a batch written, free again
    std::deque<DebitBatch> m_full;
    std::deque<DebitBatch> m_free;
    int m_batches = 1;  // batches made so far (the one being filled included)
    bool m_closing = false;
    std::thread m_thread;
    // Flushes what was written to the disk as the writing goes (PendingFile::syncWrittenData).
    std::thread m_flusher;
    std::condition_variable m_flushWake;
    bool m_flushStop = false;

    // The writing thread's own.
    QByteArray m_records;
    QString m_idEmp, m_account, m_cnpjCpf, m_agency;
    bool m_headerMade = false;

    std::atomic<bool> m_fileFailed{false};
    store::FileError m_fileError;
    bool m_copyFailed = false;
    store::FileError m_copyError;
};

}  // namespace zav::bankfiles
