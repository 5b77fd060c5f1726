#pragma once

struct sqlite3;

namespace zav::store {

// The engine's settings, chosen by measurement on a register of a million clients in no
// particular account order (see bench/):
//
// - Page size. The encrypted file does not record it, so it must be the same at every opening of
//   a file. Files this program creates use 4 KB pages (fewer pages to decrypt and to walk on every
//   large read or write: lot creation about twice as fast as on 1 KB pages). A file made with the
//   old 1 KB pages keeps them and still opens: the opening tries 4 KB first and falls back to
//   1 KB. Compaction rewrites such a file with 4 KB pages.
// - Page cache: up to 8 MB per connection (the engine's default is 2 MB). With the lot's rows
//   written in account order, a million-row lot took 9.0 s with 2 MB and about 5 s with 8, 16 or
//   32 MB alike (in the order of the register's rows it had taken 223 s with 2 MB and 43 s with
//   64 MB). Pages are taken only as they are read, so a small register costs only what it uses;
//   a large one costs at most the 8 MB however much of the file a run walks.
// - Temporary sorts and tables in memory, never in files: the engine writes its temporary files
//   unencrypted, and they would hold accounts and CPFs in clear.
// - Connections without the engine's own locking: each belongs to the one thread that opened it
//   (the program has one), so the lock taken around every call was only a cost.
inline constexpr int kPageSize = 4096;
inline constexpr int kLegacyPageSize = 1024;
inline constexpr int kCacheKiB = 8 * 1024;

// Added to the flags of every opening (the engine's SQLITE_OPEN_NOMUTEX).
int connectionFlags();

// The page size to try at opening, in order, for a file that exists.
inline constexpr int kOpeningPageSizes[] = {kPageSize, kLegacyPageSize};

// Sets the page size of a connection whose key is set and whose file was not read yet.
bool setPageSize(sqlite3* handle, int pageSize);
// Applies the settings above (page size aside) to an open connection; every opening runs it.
bool applyEngineSettings(sqlite3* handle);
// The page size a connection was opened with (0 when it cannot be read).
int pageSizeOf(sqlite3* handle);

}  // namespace zav::store
