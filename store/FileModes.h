#pragma once

#include <QFileDevice>
#include <QString>

#include <optional>

#include <sys/types.h>

// Who may read what the program writes. The data folder holds clients, accounts and amounts
// (the remittances and returns are plain text): it, its bank-file folders and every file in them
// are their owner's only (folders 0700, files 0600).
namespace zav::store {

// Sets the process's file mode creation mask to 077, so that every file and folder the program
// makes, and the transfer program it starts, is its owner's only from its first byte. main()
// calls it before anything is written; the mask the process started with is kept for the files
// a user names outside the data folder (userPermissions()).
void makeFilesOwnerOnly();

// The permissions of a new file under the current mask (0666 less it).
QFileDevice::Permissions usualPermissions();
// `permissions` less what the current mask takes away (a script copied keeps its owner's
// execute bit, not the others').
QFileDevice::Permissions maskedPermissions(QFileDevice::Permissions permissions);
// The permissions of a new file under the mask the user started the program with: a report or
// export written outside the data folder gets the modes the user's own files get.
QFileDevice::Permissions userPermissions();

// An older data folder that others could read (made with 0755 folders and 0644 files): the folder
// itself, the files the program keeps in it and its folders (Remessas, Retornos, Ret_Proc,
// Reimpressao, Anterior-*, EDI), with everything under them, are made owner-only, keeping the
// owner's own bits (a script stays runnable). Gives what to tell the user, once: nothing when
// the folder is owner-only already. Every run calls it with protectKeyFile().
std::optional<QString> protectDataFolder();

}  // namespace zav::store
