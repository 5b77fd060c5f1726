#include "bankfiles/ReturnIdentity.h"

#include <openssl/evp.h>

#include <algorithm>

#include "bankfiles/Layout.h"

namespace zav::bankfiles {

namespace {

// Hashed in pieces of about this size: one call into the library per record would cost more
// than the hashing itself on a return of a million records.
constexpr qsizetype kHashChunk = 64 * 1024;

}  // namespace

// The system's cryptographic library computes the hashes (the database engine links it too): Qt's
// own SHA-256 takes its input a byte at a time, which cost more than a second of every return of
// a million records.
class Sha256Stream {
public:
    Sha256Stream() : m_context(EVP_MD_CTX_new()) {
        m_ok = m_context && EVP_DigestInit_ex(m_context.get(), EVP_sha256(), nullptr) == 1;
    }
    void add(const char* data, qsizetype size) {
        m_ok = m_ok && (size == 0 || EVP_DigestUpdate(m_context.get(), data, size_t(size)) == 1);
    }
    // The hash in hexadecimal; empty when the library failed. Ends the hash.
    QString result() {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        if (!m_ok || EVP_DigestFinal_ex(m_context.get(), digest, &length) != 1) return {};
        m_ok = false;
        return QString::fromLatin1(
            QByteArray(reinterpret_cast<const char*>(digest), int(length)).toHex());
    }

private:
    struct Free {
        void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
    };
    std::unique_ptr<EVP_MD_CTX, Free> m_context;
    bool m_ok = false;
};

bool holdsRecord(QByteArrayView line) {
    for (char c : line) {
        if (static_cast<unsigned char>(c) > ' ') return true;
    }
    return false;
}

ReturnIdentity::ReturnIdentity() : m_hash(std::make_unique<Sha256Stream>()) {
    m_buffer.reserve(kHashChunk + kRecordLength + 1);
}

ReturnIdentity::~ReturnIdentity() = default;

void ReturnIdentity::add(QByteArrayView line) {
    if (line.isEmpty() || !isApplied(line.front())) return;
    // The 150 characters the run reads, trailing blanks dropped and the record padded again.
    qsizetype length = std::min<qsizetype>(line.size(), kRecordLength);
    while (length > 0 && line[length - 1] == ' ') --length;
    const qsizetype at = m_buffer.size();
    if (line.front() == 'A') {
        // Of the header only what names the file: record and file codes, agreement, NSA.
        constexpr int kAgreementEnd = 22, kNsaStart = 74, kNsaLength = 6;
        m_buffer.resize(at + kAgreementEnd + kNsaLength + 1, ' ');
        char* out = m_buffer.data() + at;
        std::copy_n(line.data(), std::min<qsizetype>(length, kAgreementEnd), out);
        if (length >= kNsaStart)
            std::copy_n(line.data() + kNsaStart - 1,
                        std::min<qsizetype>(length - (kNsaStart - 1), kNsaLength),
                        out + kAgreementEnd);
    } else {
        m_buffer.resize(at + kRecordLength + 1, ' ');
        std::copy_n(line.data(), length, m_buffer.data() + at);
    }
    m_buffer.back() = '\n';
    if (m_buffer.size() >= kHashChunk) {
        m_hash->add(m_buffer.constData(), m_buffer.size());
        m_buffer.resize(0);
    }
}

QString ReturnIdentity::result() {
    m_hash->add(m_buffer.constData(), m_buffer.size());
    m_buffer.resize(0);
    return m_hash->result();
}

LegacyReturnHash::LegacyReturnHash() : m_hash(std::make_unique<Sha256Stream>()) {}

LegacyReturnHash::~LegacyReturnHash() = default;

void LegacyReturnHash::add(QByteArrayView line) {
    if (!holdsRecord(line)) return;
    m_hash->add(line.data(), line.size());
    m_hash->add("\n", 1);
}

QString LegacyReturnHash::result() { return m_hash->result(); }

}  // namespace zav::bankfiles
