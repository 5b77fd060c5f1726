#include "bankfiles/RemittanceWriter.h"

#include "bankfiles/Layout.h"
#include "bankfiles/RemittanceCheck.h"

namespace zav::bankfiles {

namespace {

// Blocks in hand at once: one being filled, the others waiting or being written. The thread
// checks and writes a block in a fraction of the time the reading of the lot takes to fill it.
constexpr int kMaxBlocks = 4;
constexpr qsizetype kStride = kRecordLength + qsizetype(sizeof(kRecordEnd) - 1);

QByteArray emptyBlock() {
    QByteArray block;
    block.reserve(RemittanceWriter::kBlockBytes + 2 * kStride);
    return block;
}

}  // namespace

RemittanceWriter::RemittanceWriter(store::PendingFile& file, store::PendingFile* copy,
                                   RemittanceCheck& check)
    : m_file(file), m_copy(copy), m_check(check), m_filling(emptyBlock()) {
    m_thread = std::thread([this] { run(); });
}

RemittanceWriter::~RemittanceWriter() { finish(); }

void RemittanceWriter::submit() {
    if (m_filling.isEmpty()) return;
    std::unique_lock<std::mutex> lock(m_mutex);
    m_full.push_back(std::move(m_filling));
    m_work.notify_one();
    m_room.wait(lock, [this] { return !m_free.empty() || m_blocks < kMaxBlocks; });
    if (!m_free.empty()) {
        m_filling = std::move(m_free.back());
        m_free.pop_back();
    } else {
        ++m_blocks;
        lock.unlock();
        m_filling = emptyBlock();
    }
}

void RemittanceWriter::finish() {
    if (!m_thread.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_closing = true;
    }
    m_work.notify_one();
    m_thread.join();
    m_filling.resize(0);
}

void RemittanceWriter::run() {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_work.wait(lock, [this] { return !m_full.empty() || m_closing; });
        if (m_full.empty()) return;  // closing, and every block written
        QByteArray block = std::move(m_full.front());
        m_full.pop_front();
        lock.unlock();
        take(block);
        block.resize(0);  // keeps its room
        lock.lock();
        m_free.push_back(std::move(block));
        m_room.notify_one();
    }
}

void RemittanceWriter::take(const QByteArray& block) {
    for (qsizetype at = 0; at + kStride <= block.size(); at += kStride)
        m_check.add(QByteArrayView(block.constData() + at, kRecordLength));
    if (!m_fileFailed.load(std::memory_order_relaxed) && !m_file.write(block, &m_fileError))
        m_fileFailed.store(true, std::memory_order_relaxed);
    // A file that could not be written will not be sent: its copy is not worth writing.
    if (m_copy && !m_copyFailed && !m_fileFailed.load(std::memory_order_relaxed) &&
        !m_copy->write(block, &m_copyError))
        m_copyFailed = true;
}

}  // namespace zav::bankfiles
