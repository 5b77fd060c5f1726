#pragma once

#include <QByteArray>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "store/FileTransfer.h"

namespace zav::bankfiles {

class RemittanceCheck;

// The records of a remittance as they are made, handed over in blocks: a thread of its own gives
// each record of a block to the bank's check and writes the block to the file and to its copy for
// the transfer program, while the caller reads and formats the next block. The copy gets the
// file's bytes as they are written (nothing reads the file back); a failure of either file is
// kept for the caller to report where it reports it, and stops the writing of that file only.
//
//   RemittanceWriter writer(file, &copy, check);
//   QByteArray& block = writer.block();  // whole records, each with its line end (kRecordEnd)
//   ... block.append(record) ...;
//   if (block.size() >= RemittanceWriter::kBlockBytes) writer.submit();
//   writer.finish();                     // every block submitted is checked and written
//   if (writer.fileFailed()) report(writer.fileError());
//
// The two files are left open and unsynced under their temporary names: the caller adds the
// trailer, syncs and commits them.
class RemittanceWriter {
public:
    static constexpr qsizetype kBlockBytes = 256 * 1024;

    // copy may be null (it could not be opened): the file alone is written.
    RemittanceWriter(store::PendingFile& file, store::PendingFile* copy, RemittanceCheck& check);
    ~RemittanceWriter();
    RemittanceWriter(const RemittanceWriter&) = delete;
    RemittanceWriter& operator=(const RemittanceWriter&) = delete;

    // The block being filled; the same object after every submit(), emptied.
    QByteArray& block() { return m_filling; }
    // Hands the block over (waits while the blocks in hand are all still being written).
    void submit();
    // Waits until every block submitted is checked and written; the block being filled is
    // dropped. After it nothing runs on the other thread.
    void finish();

    // Whether a write of the file failed; may be asked while the blocks are written.
    bool fileFailed() const { return m_fileFailed.load(std::memory_order_relaxed); }
    // After finish().
    const store::FileError& fileError() const { return m_fileError; }
    bool copyFailed() const { return m_copyFailed; }
    const store::FileError& copyError() const { return m_copyError; }

private:
    void run();
    void take(const QByteArray& block);

    store::PendingFile& m_file;
    store::PendingFile* m_copy;
    RemittanceCheck& m_check;
    QByteArray m_filling;

    std::mutex m_mutex;
    std::condition_variable m_work;  // a block to write, or the end
    std::condition_variable m_room;  // a block written, free again
    std::deque<QByteArray> m_full;
    std::deque<QByteArray> m_free;
    int m_blocks = 1;  // blocks made so far (the one being filled included)
    bool m_closing = false;
    std::thread m_thread;

    std::atomic<bool> m_fileFailed{false};
    store::FileError m_fileError;
    bool m_copyFailed = false;
    store::FileError m_copyError;
};

}  // namespace zav::bankfiles
