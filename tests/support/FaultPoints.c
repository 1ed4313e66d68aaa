/* Preloaded into a program under test (LD_PRELOAD) to stop it at a chosen
 * system call, so that a test can kill it at that very moment. The
 * environment variable QVN_FAULT_POINTS lists the points, separated by
 * commas, each "<call>:<n>:<action>": at the n-th call of <call> (counted
 * from 1) the process
 *   stop        stops itself (SIGSTOP) before the call is made,
 *   stop-after  stops itself after the call returned,
 *   interrupt   sends itself SIGINT (as Ctrl-C would) before the call,
 *   fail        makes the call fail with EPERM instead (as link does where
 *               the file system has no links).
 * The calls: write, pwrite, fsync, rename, renameat, link, linkat, unlink,
 * unlinkat. A test waits for the stop, kills the process and looks at what
 * it left behind. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <unistd.h>

enum { MaxPoints = 8 };

struct Point {
    char call[16];
    long when;
    char action[16];
};

static struct Point points[MaxPoints];
static atomic_int pointCount = -1;

/* The calls watched, each with its count of calls so far. */
enum Kind { Write, Pwrite, Fsync, Rename, Renameat, Link, Linkat, Unlink, Unlinkat };
static const char* const calls[] = {"write", "pwrite", "fsync", "rename", "renameat",
                                    "link", "linkat", "unlink", "unlinkat"};
static atomic_long counts[sizeof calls / sizeof calls[0]];

static void readPoints(void)
{
    int count = 0;
    const char* spec = getenv("QVN_FAULT_POINTS");
    char copy[512];
    snprintf(copy, sizeof copy, "%s", spec != NULL ? spec : "");
    char* save = NULL;
    for (char* item = strtok_r(copy, ",", &save); item != NULL && count < MaxPoints;
         item = strtok_r(NULL, ",", &save)) {
        struct Point* p = &points[count];
        if (sscanf(item, "%15[^:]:%ld:%15s", p->call, &p->when, p->action) == 3)
            ++count;
    }
    atomic_store(&pointCount, count);
}

/* Acts on the points that the n-th call of a kind reaches, before or after
 * it; whether the call is to fail instead of being made. */
static int act(const char* call, long n, int after)
{
    int fail = 0;
    for (int i = 0; i < atomic_load(&pointCount); ++i) {
        const struct Point* p = &points[i];
        if (p->when != n || strcmp(p->call, call) != 0)
            continue;
        if (!after && strcmp(p->action, "stop") == 0)
            raise(SIGSTOP);
        else if (!after && strcmp(p->action, "interrupt") == 0)
            raise(SIGINT);
        else if (!after && strcmp(p->action, "fail") == 0)
            fail = 1;
        else if (after && strcmp(p->action, "stop-after") == 0)
            raise(SIGSTOP);
    }
    return fail;
}

/* Counts a call of a kind; its number. */
static long count(enum Kind kind)
{
    if (atomic_load(&pointCount) < 0)
        readPoints();
    return atomic_fetch_add(&counts[kind], 1) + 1;
}

#define NEXT(name) ((__typeof__(&name))dlsym(RTLD_NEXT, #name))

#define AROUND(kind, type, invoke)         \
    do {                                   \
        const long n = count(kind);        \
        if (act(calls[kind], n, 0)) {      \
            errno = EPERM;                 \
            return -1;                     \
        }                                  \
        type result = invoke;              \
        const int saved = errno;           \
        act(calls[kind], n, 1);            \
        errno = saved;                     \
        return result;                     \
    } while (0)

ssize_t write(int fd, const void* buffer, size_t size)
{
    AROUND(Write, ssize_t, NEXT(write)(fd, buffer, size));
}

ssize_t pwrite(int fd, const void* buffer, size_t size, off_t offset)
{
    AROUND(Pwrite, ssize_t, NEXT(pwrite)(fd, buffer, size, offset));
}

ssize_t pwrite64(int fd, const void* buffer, size_t size, off64_t offset)
{
    AROUND(Pwrite, ssize_t, NEXT(pwrite64)(fd, buffer, size, offset));
}

int fsync(int fd)
{
    AROUND(Fsync, int, NEXT(fsync)(fd));
}

int rename(const char* from, const char* to)
{
    AROUND(Rename, int, NEXT(rename)(from, to));
}

int renameat(int fromFolder, const char* from, int toFolder, const char* to)
{
    AROUND(Renameat, int, NEXT(renameat)(fromFolder, from, toFolder, to));
}

int link(const char* from, const char* to)
{
    AROUND(Link, int, NEXT(link)(from, to));
}

int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags)
{
    AROUND(Linkat, int, NEXT(linkat)(fromFolder, from, toFolder, to, flags));
}

int unlink(const char* path)
{
    AROUND(Unlink, int, NEXT(unlink)(path));
}

int unlinkat(int folder, const char* path, int flags)
{
    AROUND(Unlinkat, int, NEXT(unlinkat)(folder, path, flags));
}
