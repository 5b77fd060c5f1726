#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdlib>

#include "store/Database.h"

namespace zav::fuzz {

// A failed property: prints what was expected and aborts, so libFuzzer keeps the input.
[[noreturn]] void fail(const char* what, const QString& detail = {});

inline void check(bool condition, const char* what, const QString& detail = {}) {
    if (!condition) fail(what, detail);
}

// The fuzz input as the program reads a bank file's line: Windows-1252 bytes decoded.
QString decode1252(const uint8_t* data, size_t size);

// Every row of every table, in rowid order, folded into one hash: equal digests mean equal
// contents.
QByteArray databaseDigest(store::Database& db);

}  // namespace zav::fuzz
