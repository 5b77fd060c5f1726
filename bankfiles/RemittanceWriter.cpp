/*
 * Turns batches of debits into fixed-length records through a small producer and consumer queue.
 * The caller fills m_filling, submit() moves it to m_full, and run() takes batches from there in
 * order, passes each to take() and hands it back emptied through m_free. m_mutex guards the queues
 * and the stop flags, and is released during record making and disk work. The error texts may be
 * read only after finish() has joined the threads.
 */
#include "bankfiles/RemittanceWriter.h"

#include "bankfiles/BankProfile.h"
#include "bankfiles/Layout.h"
#include "bankfiles/RemittanceCheck.h"

#include <chrono>
#include <cstring>

namespace zav::bankfiles {

namespace {

// Batches in hand at once: one being filled, the others waiting or being written. The thread
// makes, checks and writes a batch in less time than the reading of the lot takes to fill one.
constexpr int kMaxBatches = 4;
// The minus 1 drops the terminating NUL of kRecordEnd. Stepping through m_records by kStride holds
// only if the header is kRecordLength long too.
constexpr qsizetype kStride = kRecordLength + qsizetype(sizeof(kRecordEnd) - 1);

// A stored text into `into`, reusing its room: the lot's texts are plain ASCII nearly always,
// which needs no decoding and no new string per row.
void decode(QByteArrayView bytes, QString& into) {
    const qsizetype n = bytes.size();
    // ASCII bytes are the same in UTF-8, so they can be widened one by one; the first byte from
    // 0x80 up sends the whole text to the real decoder.
    for (qsizetype i = 0; i < n; ++i) {
        if (static_cast<unsigned char>(bytes[i]) >= 0x80) {
            into = QString::fromUtf8(bytes);
            return;
        }
    }
    into.resize(n);
    QChar* out = into.data();
    for (qsizetype i = 0; i < n; ++i) out[i] = QLatin1Char(bytes[i]);
}

DebitBatch emptyBatch() {
    DebitBatch batch;
    batch.debits.reserve(size_t(RemittanceWriter::kBatchDebits));
    batch.texts.reserve(RemittanceWriter::kBatchDebits * 48);
    return batch;
}

}  // namespace

RemittanceWriter::RemittanceWriter(store::PendingFile& file, store::PendingFile* copy,
                                   RemittanceCheck& check, const BankProfile& profile,
                                   const QByteArray& header)
    : m_file(file), m_copy(copy), m_check(check), m_profile(profile), m_header(header),
      m_filling(emptyBatch()) {
    // One record more than a full batch, because the header shares the buffer with the first one.
    m_records.reserve((RemittanceWriter::kBatchDebits + 1) * kStride);
    // Started in the body, when the members declared after m_thread, which run() uses, are already
    // built.
    m_thread = std::thread([this] { run(); });
    m_flusher = std::thread([this] {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_flushWake.wait_for(lock, std::chrono::milliseconds(100), [this] { return m_flushStop; });
            if (m_flushStop) return;
            lock.unlock();
            m_file.syncWrittenData();
            if (m_copy) m_copy->syncWrittenData();
            lock.lock();
        }
    });
}

RemittanceWriter::~RemittanceWriter() { finish(); }

void RemittanceWriter::submit() {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_full.push_back(std::move(m_filling));
    m_work.notify_one();
    // Bounds the memory: m_batches starts at 1, so three submits may each add a batch, and the
    // fourth waits if none has come back.
    m_room.wait(lock, [this] { return !m_free.empty() || m_batches < kMaxBatches; });
    if (!m_free.empty()) {
        m_filling = std::move(m_free.back());
        m_free.pop_back();
    } else {
        ++m_batches;
        lock.unlock();
        m_filling = emptyBatch();
    }
}

void RemittanceWriter::finish() {
    if (!m_thread.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Set under the lock so that neither thread can miss the change between testing its
        // condition and going to sleep.
        m_closing = true;
        m_flushStop = true;
    }
    m_work.notify_one();
    m_flushWake.notify_one();
    m_thread.join();
    m_flusher.join();
    m_filling.clear();
}

void RemittanceWriter::run() {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_work.wait(lock, [this] { return !m_full.empty() || m_closing; });
        // Closing alone does not end the loop: batches still queued are taken first.
        if (m_full.empty()) return;  // closing, and every batch written
        DebitBatch batch = std::move(m_full.front());
        m_full.pop_front();
        lock.unlock();
        take(batch);
        batch.clear();
        lock.lock();
        m_free.push_back(std::move(batch));
        m_room.notify_one();
    }
}

void RemittanceWriter::take(const DebitBatch& batch) {
    m_records.resize(0);  // keeps its room
    if (!m_headerMade) {
        m_records.append(m_header).append(kRecordEnd);
        m_headerMade = true;
    }
    for (const StoredDebit& d : batch.debits) {
        decode(batch.text(d.idEmp), m_idEmp);
        decode(batch.text(d.account), m_account);
        decode(batch.text(d.cnpjCpf), m_cnpjCpf);
        decode(batch.text(d.agency), m_agency);
        DebitValues v;
        v.rmId = d.rmId;
        v.scheduling = d.scheduling;
        v.idEmp = m_idEmp;
        v.account = m_account;
        v.cnpjCpf = m_cnpjCpf;
        v.cnpjCpfNull = d.cnpjCpfNull;
        v.movementCode = d.movementCode;
        v.dueDate = d.dueDate;
        v.amountCentavos = d.amountCentavos;
        v.agency = m_agency;
        const qsizetype at = m_records.size();
        m_records.resize(at + kStride);
        // Fetched after the resize, which may move the buffer.
        char* p = m_records.data() + at;
        m_profile.writeDebit(p, v, d.sequence);
        std::memcpy(p + kRecordLength, kRecordEnd, size_t(kStride - kRecordLength));
    }
    for (qsizetype at = 0; at + kStride <= m_records.size(); at += kStride)
        m_check.add(QByteArrayView(m_records.constData() + at, kRecordLength));
    // After a failure later batches are still made and checked, so the fault list stays complete
    // and submit() keeps getting batches back.
    if (!m_fileFailed.load(std::memory_order_relaxed) && !m_file.write(m_records, &m_fileError))
        m_fileFailed.store(true, std::memory_order_relaxed);
    // A file that could not be written will not be sent: its copy is not worth writing.
    if (m_copy && !m_copyFailed && !m_fileFailed.load(std::memory_order_relaxed) &&
        !m_copy->write(m_records, &m_copyError))
        m_copyFailed = true;
}

}  // namespace zav::bankfiles
