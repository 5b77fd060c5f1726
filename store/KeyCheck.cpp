/*
 * Judges from a database file's own bytes whether a key can be its key, by recomputing page
 * authentication codes instead of opening a connection. installationKeyIsWrong() first asks
 * looksEncrypted(), then tries the installation's keys through keyAuthenticatesNoPage(), which
 * derives the HMAC key and has pageAuthenticates() test the first pages at each candidate page
 * size. A file that cannot be read or a derivation that fails answers false, so a failed check is
 * not taken for a wrong key.
 */
#include "store/KeyCheck.h"

#include <QFile>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include "store/EngineSettings.h"
#include "store/Installation.h"

namespace zav::store {

namespace {

// The engine's page format: a 16-byte salt at the start of the file; each page ends with its
// reserve: the 16-byte IV, then the 20-byte HMAC-SHA1 of the page's encrypted bytes, the IV and
// the page number (4 bytes, little-endian), padded to a whole number of AES blocks.
constexpr int kSaltSize = 16;
constexpr int kIvSize = 16;
constexpr int kHmacSize = 20;
// 16 + 20 = 36 bytes, rounded up to three 16-byte AES blocks.
constexpr int kReserve = 48;
constexpr int kKeySize = 32;
constexpr int kPassphraseIterations = 64000;
constexpr int kHmacKeyIterations = 2;
constexpr unsigned char kHmacSaltMask = 0x3a;
constexpr int kPagesLooked = 8;
// 1024 random bytes hold about 251 of the 256 values; text and filler far fewer.
constexpr int kEncryptedDistinctBytes = 200;

// Key bytes that are cleared on each way out of the function, early returns included;
// OPENSSL_cleanse is not optimized away as a plain memset could be.
struct Wiped {
    unsigned char bytes[kKeySize] = {};
    ~Wiped() { OPENSSL_cleanse(bytes, sizeof bytes); }
};

bool pageAuthenticates(const QByteArray& file, int pageSize, int pageNumber, const unsigned char* hmacKey) {
    const qsizetype start = qsizetype(pageSize) * (pageNumber - 1);
    if (start + pageSize > file.size()) return false;
    const int offset = pageNumber == 1 ? kSaltSize : 0;
    const auto* page = reinterpret_cast<const unsigned char*>(file.constData() + start);
    // The code covers the page from after the salt through the IV: with 4096-byte pages 4064
    // bytes, or 4048 on page 1, and the stored code begins at byte 4064 of the page.
    const int covered = pageSize - kReserve + kIvSize - offset;
    const unsigned char number[4] = {static_cast<unsigned char>(pageNumber & 0xff),
                                     static_cast<unsigned char>((pageNumber >> 8) & 0xff),
                                     static_cast<unsigned char>((pageNumber >> 16) & 0xff),
                                     static_cast<unsigned char>((pageNumber >> 24) & 0xff)};
    QByteArray covered_(reinterpret_cast<const char*>(page + offset), covered);
    covered_.append(reinterpret_cast<const char*>(number), sizeof number);
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int macSize = 0;
    const bool made = HMAC(EVP_sha1(), hmacKey, kKeySize, reinterpret_cast<const unsigned char*>(covered_.constData()),
                           size_t(covered_.size()), mac, &macSize) != nullptr;
    const unsigned char* stored = page + pageSize - kReserve + kIvSize;
    return made && macSize >= unsigned(kHmacSize) && CRYPTO_memcmp(mac, stored, kHmacSize) == 0;
}

}  // namespace

bool keyAuthenticatesNoPage(const QString& path, const DatabaseKey& key) {
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) return false;
    const QByteArray file = in.read(qint64(kPageSize) * kPagesLooked);
    if (file.size() < kLegacyPageSize) return false;
    const auto* salt = reinterpret_cast<const unsigned char*>(file.constData());

    Wiped cipherKey;
    const QByteArray& secret = key.secret();
    // A raw key is the cipher key itself; a passphrase is stretched with the file's salt, so its
    // key differs between files with different salts.
    if (key.isRaw()) {
        if (secret.size() != kKeySize) return true;  // no key at all authenticates nothing
        std::memcpy(cipherKey.bytes, secret.constData(), kKeySize);
    } else if (PKCS5_PBKDF2_HMAC_SHA1(secret.constData(), int(secret.size()), salt, kSaltSize,
                                      kPassphraseIterations, kKeySize, cipherKey.bytes) != 1) {
        return false;
    }
    unsigned char hmacSalt[kSaltSize];
    // The HMAC key is derived from the cipher key under a second salt, the file's own with each
    // byte masked: 0x10 becomes 0x2a.
    for (int i = 0; i < kSaltSize; ++i) hmacSalt[i] = salt[i] ^ kHmacSaltMask;
    Wiped hmacKey;
    if (PKCS5_PBKDF2_HMAC_SHA1(reinterpret_cast<const char*>(cipherKey.bytes), kKeySize, hmacSalt, kSaltSize,
                               kHmacKeyIterations, kKeySize, hmacKey.bytes) != 1)
        return false;
    // The file's page size is not known here, so one match at any candidate size is enough to
    // accept the key.
    for (const int pageSize : kOpeningPageSizes) {
        for (int page = 1; page <= kPagesLooked; ++page)
            if (pageAuthenticates(file, pageSize, page, hmacKey.bytes)) return false;
    }
    return true;
}

bool looksEncrypted(const QString& path) {
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) return false;
    const QByteArray first = in.read(kLegacyPageSize);
    if (first.size() < kLegacyPageSize || first.startsWith("SQLite format 3")) return false;
    bool seen[256] = {};
    int distinct = 0;
    for (const char c : first) {
        const auto b = static_cast<unsigned char>(c);
        if (!seen[b]) ++distinct;
        seen[b] = true;
    }
    return distinct >= kEncryptedDistinctBytes;
}

bool installationKeyIsWrong(const QString& path) {
    // A plain or text file carries no codes, so without this test no key would match it and the
    // installation's key would be blamed.
    if (!looksEncrypted(path)) return false;
    for (const DatabaseKey& key : installationKeys().inOrder())
        if (!keyAuthenticatesNoPage(path, key)) return false;
    return true;
}

}  // namespace zav::store
