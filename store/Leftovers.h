#pragma once

#include "store/Parameters.h"

namespace zav::store {

// Removes the program's own leftovers of a run that did not end (killed, a power cut): the
// temporary files its copies and writers leave until they commit (".DAAB0001.txt.AbCdEf",
// store/FileTransfer.h) in the folders the program writes into: the program's folder,
// "Remessas" and every company folder under it, "Retornos", "Ret_Proc", "Reimpressao", and of
// the folders the parameters name (shared with the transfer program or chosen by the user) only
// those of the bank files the program puts there. A temporary file that a running program still
// holds is left alone. Called by the opening routine once it holds the data folder.
void removeLeftoverFiles(const Parameters& params);

}  // namespace zav::store
