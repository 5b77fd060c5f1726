#pragma once

#include <QString>

namespace zav::bankfiles {

// Why a file a run was given to read (a return, a client list, a remittance to check) cannot be
// read as one: empty when it is a regular file the run may open. Asked of the file system
// without opening the path, so a FIFO never holds the run waiting for a writer and a device is
// never read: "arquivo não encontrado", "é uma pasta, não um arquivo", "é um FIFO, não um
// arquivo comum", "é um dispositivo, não um arquivo comum", "é um socket, não um arquivo comum",
// "sem permissão para chegar ao arquivo" (a folder on the way that cannot be searched) or "sem
// permissão para ler o arquivo".
QString inputFileProblem(const QString& path);

}  // namespace zav::bankfiles
