#pragma once

#include <QString>

namespace zav::bench {

// The data folders every figure is taken on, as a user's grows: a register filled in no
// particular account order (and the client list's order indexes and counter), one company
// (agreement 4321, acronym "BE"), a lot 1 of every client made by the program's lot writer and
// given due dates and amounts, and that lot's return in the order of its remittance file.
//
// Built once per size and kept under bench-data/ (or $BENCH_DATA_DIR); rebuilt when the
// program's file format changes. The cached files are never used directly: each run copies
// them into a fresh folder.
struct DataSet {
    int clients = 0;
    QString cache;  // the cached folder
};

// The cached set of `clients` clients, built when missing (by a child run of this program, so
// that the memory the building takes is not counted in this process nor in the children it
// measures); empty cache when building failed.
DataSet dataSet(int clients);

// Every benchmark's main calls this first: in the child run that builds a data set it builds
// it and gives the exit status; otherwise -1. "bench_X --folder CLIENTS DIR [real]" makes DIR a
// program folder of that set, with the lot and its return (in the real bank's profile with
// "real"), and exits: a run to profile by hand.
int buildDataSetIfAsked(int argc, char** argv);

// How the folder was used before the measured run. A user's data folder has been opened
// before, its last run ended cleanly and its database was checked within the check period, so a
// run meets no check on the way in (UsedBefore); a folder never opened, or left by a run that did
// not end, meets the quick check first (CheckDue).
enum class History { UsedBefore, CheckDue };

// Makes `folder` a program folder of `set`: ZAV.mdb (with the lot, or only the register when
// withLot is false), the folders of the parameters and of the company, the EDI program file and
// the first-run marker; with withReturn, the return file `returnFileName()` in the EDI return
// folder and the lot's remittance in the company folder (the lot was sent; without the return it
// was not: its remittance is still to be made). The parameters are those of the new folder; the folder's lock record says `history`.
bool makeProgramFolder(const DataSet& set, const QString& folder, bool withLot, bool withReturn,
                       History history = History::UsedBefore);

// Leaves the record of a run that checked the folder's ZAV.mdb today and ended cleanly, as
// makeProgramFolder() does for UsedBefore: called again after the file was changed outside the
// program, so that the measured run meets no check a user's folder would not.
bool recordCheckedToday(const QString& folder);

// The same with `database` (a file of the bench's password) as ZAV.mdb: no lot, no return; the
// parameters written into it unless withParameters is false (a file that has no table for them).
bool makeProgramFolderWith(const QString& database, const QString& folder,
                           History history = History::UsedBefore, bool withParameters = true);

// The return of `cache` with its records between the header and the trailer shuffled (by a fixed
// seed: the same order at every call), written to `path`: the return in no particular order. To
// be run in a child process of its own ("--shuffle CACHE PATH" of the return benchmarks): the
// memory it takes would count in the peaks of the measuring process's later children.
bool writeShuffledReturn(const QString& cache, const QString& path);

// The account of the n-th client (from 0) of a data set's register.
QString registerAccount(int n);

QString returnFileName();  // "R0000001.Dbt"
QString ediReturnFolder(const QString& folder);
inline constexpr int kLot = 1;
inline const char* const kAgreement = "4321";

}  // namespace zav::bench
