#pragma once

#include <QString>

namespace zav::store {

// What a path names on the disk, symbolic links followed. The program reads and writes regular
// files only: a named pipe blocks the run that opens it until another program opens its other
// end (holding the data folder meanwhile), a device is no file to keep or replace. The one
// exception is a descriptor the run was handed (its standard output, /dev/fd/N), which its
// caller opened: the callers judge that first.
enum class EntryKind { Missing, Regular, Folder, Pipe, Device, Socket, Other };

// Missing leaves errno as the system set it (EACCES: a folder on the way that cannot be searched).
EntryKind entryKind(const QString& path);

// What the entry is, as a message says it after its name: "é uma pasta, não um arquivo", "é um
// FIFO, não um arquivo comum", "é um dispositivo, não um arquivo comum", "é um socket, não um
// arquivo comum", "não é um arquivo comum"; empty for a regular file and for nothing there.
QString entryKindText(EntryKind kind);

}  // namespace zav::store
