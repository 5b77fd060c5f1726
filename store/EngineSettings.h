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
// - Page cache: up to 32 MB per connection (the engine's default is 2 MB, with which a lot of a
//   million clients took minutes). Pages are taken only as they are read, so a small register
//   costs only what it uses and a large one at most the 32 MB; 16, 32 and 64 MB wrote a
//   million-row lot in 5.1, 4.1 and 4.4 s.
// - Temporary sorts and tables in memory, never in files: the engine writes its temporary files
//   unencrypted, and they would hold accounts and CPFs in clear.
inline constexpr int kPageSize = 4096;
inline constexpr int kLegacyPageSize = 1024;
inline constexpr int kCacheKiB = 32 * 1024;

// The page size to try at opening, in order, for a file that exists.
inline constexpr int kOpeningPageSizes[] = {kPageSize, kLegacyPageSize};

// Sets the page size of a connection whose key is set and whose file was not read yet.
bool setPageSize(sqlite3* handle, int pageSize);
// Applies the settings above (page size aside) to an open connection; every opening runs it.
bool applyEngineSettings(sqlite3* handle);
// The page size a connection was opened with (0 when it cannot be read).
int pageSizeOf(sqlite3* handle);

}  // namespace zav::store
