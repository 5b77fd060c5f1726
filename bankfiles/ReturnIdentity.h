#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <memory>

namespace zav::bankfiles {

class Sha256Stream;  // the system's cryptographic library's SHA-256, fed in pieces

// What makes two return files the same return: the same agreement (header positions 3-22), the
// same file number (NSA, header 74-79) and the same records that the return run applies, in the
// same order. Each record is compared as the 150 characters the run reads: trailing blanks and
// the line end do not count, a short record counts as if padded with blanks, anything past
// position 150 is not read. Records the run ignores (E, J, X, the trailer Z, lines of blanks)
// and the rest of the header (the generation date, the names) are left out. So a return the bank
// sends again, saved by an editor that strips trailing blanks, with a new generation date or
// with a record the run ignores added, is the same return; one with a new NSA is a new file.
//
//   ReturnIdentity identity;
//   while (reader.readLine(line)) identity.add(line);
//   const QString key = identity.result();   // SHA-256 in hexadecimal; empty on a failure
class ReturnIdentity {
public:
    ReturnIdentity();
    ~ReturnIdentity();
    ReturnIdentity(const ReturnIdentity&) = delete;
    ReturnIdentity& operator=(const ReturnIdentity&) = delete;

    // Every line of the file, in file order, without its line end.
    void add(QByteArrayView line);
    // Ends the hash: called once.
    QString result();

    // The record codes the return run acts on: A (its NSA goes to the F records that follow),
    // B, C and F. A record type the run starts to apply belongs here too, or a file that differs
    // only in such records would be taken for one applied before.
    static bool isApplied(char code) {
        return code == 'A' || code == 'B' || code == 'C' || code == 'F';
    }

private:
    std::unique_ptr<Sha256Stream> m_hash;
    QByteArray m_buffer;  // normalised records not yet hashed
};

// How an earlier version knew a return: SHA-256 over every line that holds a record, as read,
// each followed by LF (line ends normalised, trailing blanks kept, ignored records in). Rows of
// ZAV_Ret_Aplicado written then carry only this hash; it still recognises those files sent again
// byte for byte.
class LegacyReturnHash {
public:
    LegacyReturnHash();
    ~LegacyReturnHash();
    LegacyReturnHash(const LegacyReturnHash&) = delete;
    LegacyReturnHash& operator=(const LegacyReturnHash&) = delete;

    void add(QByteArrayView line);
    QString result();

private:
    std::unique_ptr<Sha256Stream> m_hash;
};

// True when the line holds a record: any character other than blanks and control characters.
bool holdsRecord(QByteArrayView line);

}  // namespace zav::bankfiles
