// What libfaketime gets wrong under at-instant's stood clock, mended.
//
// File times. libfaketime moves the clock and the times stat() reads by the
// same offset, but not the times statx() reads, which Qt's file engine uses,
// and it stores the times utimensat() and futimens() are given as they are,
// so that stat() reads them moved twice. Loaded before it, this library
// moves statx()'s times by the offset and the times given to utimensat() and
// futimens() back by it: a file written now is as old as the stood clock
// says, and a time set is the time read, whichever call reads it. The offset
// is libfaketime's FAKETIME in at-instant's form: "+N" or "-N" seconds.
//
// Timed waits. libfaketime's pthread_cond_timedwait() returns at once for a
// condition on the monotonic clock: every timed QWaitCondition (QThread::wait
// with a deadline among them) timed out before it began, and Qt's network
// thread, given five seconds to end, was left running at exit. The monotonic
// clocks are real under at-instant, so glibc's own call is the right one.
//
// The monotonic clocks. The sanitizers' allocator reads the monotonic clock
// while it holds its lock, from a program's first allocations on. Through
// libfaketime, the first such read made libfaketime look up its own symbols,
// one of which glibc lacks, and glibc's error for it allocated: the program
// waited on its own lock before main (clang links the sanitizers' runtime into
// the program, so this happens at its first allocations). The monotonic clocks
// are not moved under at-instant, so they are read here without libfaketime:
// through glibc once this library is loaded, through the system call before.
#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>

namespace {

long long offsetSeconds()
{
    static const long long offset = [] {
        const char* text = std::getenv("FAKETIME");
        if (!text || (*text != '+' && *text != '-')) return 0LL;
        char* end = nullptr;
        const long long value = std::strtoll(text, &end, 10);
        return end && *end == '\0' ? value : 0LL;
    }();
    return offset;
}

template <class F>
F next(const char* name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

using ClockGettime = int (*)(clockid_t, timespec*);
ClockGettime libcClockGettime = nullptr;

__attribute__((constructor)) void findLibcClock()
{
    void* handle = dlopen("libc.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (handle) libcClockGettime = reinterpret_cast<ClockGettime>(dlvsym(handle, "clock_gettime", "GLIBC_2.17"));
}

void moveBack(const timespec given[2], timespec moved[2])
{
    for (int i = 0; i < 2; ++i) {
        moved[i] = given[i];
        if (given[i].tv_nsec != UTIME_NOW && given[i].tv_nsec != UTIME_OMIT) moved[i].tv_sec -= offsetSeconds();
    }
}

} // namespace

extern "C" {

int statx(int dirfd, const char* path, int flags, unsigned int mask, struct statx* buffer)
{
    using Statx = int (*)(int, const char*, int, unsigned int, struct statx*);
    static const Statx real = next<Statx>("statx");
    const int result = real(dirfd, path, flags, mask, buffer);
    if (result == 0) {
        const long long offset = offsetSeconds();
        buffer->stx_atime.tv_sec += offset;
        buffer->stx_btime.tv_sec += offset;
        buffer->stx_ctime.tv_sec += offset;
        buffer->stx_mtime.tv_sec += offset;
    }
    return result;
}

int utimensat(int dirfd, const char* path, const timespec times[2], int flags)
{
    using Utimensat = int (*)(int, const char*, const timespec[2], int);
    static const Utimensat real = next<Utimensat>("utimensat");
    if (!times) return real(dirfd, path, times, flags);
    timespec moved[2];
    moveBack(times, moved);
    return real(dirfd, path, moved, flags);
}

int futimens(int fd, const timespec times[2])
{
    using Futimens = int (*)(int, const timespec[2]);
    static const Futimens real = next<Futimens>("futimens");
    if (!times) return real(fd, times);
    timespec moved[2];
    moveBack(times, moved);
    return real(fd, moved);
}

int pthread_cond_timedwait(pthread_cond_t* condition, pthread_mutex_t* mutex, const timespec* deadline)
{
    using Timedwait = int (*)(pthread_cond_t*, pthread_mutex_t*, const timespec*);
    static const Timedwait libc = [] {
        void* handle = dlopen("libc.so.6", RTLD_LAZY | RTLD_NOLOAD);
        return reinterpret_cast<Timedwait>(handle ? dlvsym(handle, "pthread_cond_timedwait", "GLIBC_2.3.2") : nullptr);
    }();
    static const Timedwait fallback = next<Timedwait>("pthread_cond_timedwait");
    return (libc ? libc : fallback)(condition, mutex, deadline);
}

int clock_gettime(clockid_t clock, timespec* time)
{
    if (clock == CLOCK_MONOTONIC || clock == CLOCK_MONOTONIC_RAW || clock == CLOCK_MONOTONIC_COARSE
        || clock == CLOCK_BOOTTIME) {
        if (libcClockGettime) return libcClockGettime(clock, time);
        return int(syscall(SYS_clock_gettime, clock, time));
    }
    static const ClockGettime faked = next<ClockGettime>("clock_gettime");
    return faked(clock, time);
}

} // extern "C"
