#pragma once

#include <QString>

#include "store/Database.h"

namespace zav::store {

// Tells a wrong key from a damaged file. Every page of an encrypted database carries an
// authentication code made with the key: a key that authenticates none of the file's first pages
// is not this file's key (one damaged page leaves the others authenticated). Reads the file
// itself; needs no connection. False for a file too short to hold a page.
bool keyAuthenticatesNoPage(const QString& path, const DatabaseKey& key);

// The first page looks like encrypted bytes (random to the eye), not text, filler or a plain
// database: only such a file can be one written under another key.
bool looksEncrypted(const QString& path);

// The file looks encrypted, and none of the installation's keys (ZAV.ini's current and pending key,
// the older built-in one) authenticates any of them: the key in ZAV.ini is not this database's.
bool installationKeyIsWrong(const QString& path);

}  // namespace zav::store
