/* Preloaded into a run of the program by the crash driver (run.py): counts the run's steps on
 * the disk (each rename, link, unlink, folder made or removed, and each flush to the disk) and
 * kills the process with SIGKILL just before the step numbered ZAV_KILL_AT, as a power cut or a
 * kill there would. ZAV_STEP_LOG names a file that gets one line per step (the driver counts an
 * uninterrupted run's steps so, then tries a kill before each of them). */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static long g_steps;
static long g_killAt = -1;
static int g_log = -1;
static int g_ready;

static void step(const char* what) {
    if (!g_ready) {
        g_ready = 1;
        const char* at = getenv("ZAV_KILL_AT");
        if (at && *at) g_killAt = atol(at);
        const char* log = getenv("ZAV_STEP_LOG");
        if (log && *log) g_log = open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    }
    ++g_steps;
    if (g_log >= 0) {
        char line[64];
        const int n = snprintf(line, sizeof line, "%ld %s\n", g_steps, what);
        if (n > 0 && write(g_log, line, (size_t)n) < 0) { /* the count only */ }
    }
    if (g_killAt > 0 && g_steps == g_killAt) raise(SIGKILL);
}

#define REAL(name)                      \
    static __typeof__(&name) real_##name; \
    if (!real_##name) real_##name = (__typeof__(&name))dlsym(RTLD_NEXT, #name)

int rename(const char* from, const char* to) {
    REAL(rename);
    step("rename");
    return real_rename(from, to);
}
int renameat(int a, const char* from, int b, const char* to) {
    REAL(renameat);
    step("renameat");
    return real_renameat(a, from, b, to);
}
int renameat2(int a, const char* from, int b, const char* to, unsigned flags) {
    REAL(renameat2);
    step("renameat2");
    return real_renameat2(a, from, b, to, flags);
}
int link(const char* from, const char* to) {
    REAL(link);
    step("link");
    return real_link(from, to);
}
int linkat(int a, const char* from, int b, const char* to, int flags) {
    REAL(linkat);
    step("linkat");
    return real_linkat(a, from, b, to, flags);
}
int unlink(const char* path) {
    REAL(unlink);
    step("unlink");
    return real_unlink(path);
}
int unlinkat(int fd, const char* path, int flags) {
    REAL(unlinkat);
    step("unlinkat");
    return real_unlinkat(fd, path, flags);
}
int rmdir(const char* path) {
    REAL(rmdir);
    step("rmdir");
    return real_rmdir(path);
}
int mkdir(const char* path, mode_t mode) {
    REAL(mkdir);
    step("mkdir");
    return real_mkdir(path, mode);
}
int fsync(int fd) {
    REAL(fsync);
    step("fsync");
    return real_fsync(fd);
}
int fdatasync(int fd) {
    REAL(fdatasync);
    step("fdatasync");
    return real_fdatasync(fd);
}
