// Preloaded into the validator (LD_PRELOAD), this library stands in front of
// the C library's allocation, locking, sleeping and I/O functions and of the
// C++ allocation operators. Each stand-in counts the call when the calling
// thread has raised its flag, then does what the real function does. Memory
// functions forward to glibc's __libc_* entry points, since resolving them
// through dlsym could itself allocate; the others are found with
// dlsym(RTLD_NEXT) on first use.
#include "rt_interposer.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <semaphore.h>
#include <sys/select.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>

// Gives a function an unmangled name and keeps it visible even when the library is built with
// hidden symbols, so it can be looked up by name.
#define MORVEL_RT_EXPORT extern "C" __attribute__((visibility("default")))

extern "C" {
// Declared by hand, because glibc exports these names without a public header for them.
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void __libc_free(void* block);
void* __libc_memalign(size_t alignment, size_t size);
}

namespace {

// Indexes both counts and kNames, so a new entry needs its name at the same position there.
// kWatchedCount has to stay last, as it sizes both arrays. Related functions share an entry where
// the difference does not matter to the report.
enum Watched {
  kMalloc, kCalloc, kRealloc, kFree, kAlignedAlloc, kOperatorNew, kOperatorDelete,
  kMutexLock, kMutexTrylock, kMutexUnlock, kRwlock, kSpinLock, kSemWait, kCondWait,
  kRead, kWrite, kOpen, kClose, kSleep, kMmap, kMunmap, kFutex, kSyscall, kSchedYield, kPoll,
  kStdio, kRand, kWatchedCount
};

const char* const kNames[kWatchedCount] = {
    "malloc", "calloc", "realloc", "free", "aligned allocation", "operator new", "operator delete",
    "pthread_mutex_lock", "pthread_mutex_trylock", "pthread_mutex_unlock", "pthread_rwlock_*",
    "pthread_spin_lock", "sem_wait", "pthread_cond_wait", "read", "write", "open/openat", "close",
    "sleep/usleep/nanosleep", "mmap", "munmap", "syscall(futex)", "syscall(other)", "sched_yield",
    "poll/select", "stdio", "rand/random"};

// Static storage is zero from the moment the library is loaded. That matters because malloc() is
// called before constructors have run.
std::atomic<unsigned long long> counts[kWatchedCount];
// A count rather than a flag, so that marked stretches may nest. The initial-exec model reads it
// at a fixed offset from the thread pointer; the general model may allocate a thread's storage on
// first access, which would lead from malloc() back into malloc().
__thread int depth __attribute__((tls_model("initial-exec")));

// Relaxed order is enough, since the counters are plain totals and order no other data.
inline void note(Watched what) {
  if (depth > 0) counts[what].fetch_add(1, std::memory_order_relaxed);
}

// The next definition of a function, resolved once; no static guard, since
// the guard itself may wait on a futex.
template <typename F, typename Tag>
F real(const char* name) {
  // One slot exists per pair of F and Tag. The type alone would not do: pthread_mutex_lock and
  // pthread_mutex_unlock have the same signature and would share a slot.
  static F slot;
  // Threads that arrive together may each do the lookup, but they find and store the same address.
  // The atomic access keeps that from being a data race.
  F found = __atomic_load_n(&slot, __ATOMIC_RELAXED);
  if (!found) {
    // If dlsym() allocates, it lands in the malloc() or calloc() below, which need no lookup, so
    // the resolution cannot recurse.
    found = reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
    __atomic_store_n(&slot, found, __ATOMIC_RELAXED);
  }
  return found;
}

#define MORVEL_REAL(fn) real<decltype(&::fn), struct fn##_tag>(#fn)

// Serves the operators only. A size of zero becomes one, because new must return a real block even
// for an empty object or array.
void* allocate(size_t size, Watched what) {
  note(what);
  return __libc_malloc(size ? size : 1);
}

void* allocateAligned(size_t size, size_t alignment, Watched what) {
  note(what);
  return __libc_memalign(alignment, size ? size : 1);
}

// A null block is counted as well, then ignored by __libc_free().
void release(void* block, Watched what) {
  note(what);
  __libc_free(block);
}

}  // namespace

// Must be paired with morvel_rt_leave() on the same thread. After two enters and one leave the
// depth is still 1 and calls go on being counted.
MORVEL_RT_EXPORT void morvel_rt_enter(void) { ++depth; }
MORVEL_RT_EXPORT void morvel_rt_leave(void) { --depth; }
MORVEL_RT_EXPORT int morvel_rt_functions(void) { return kWatchedCount; }
// An index out of range gives an empty name, and a count of 0 below, so a caller never reads past
// the arrays.
MORVEL_RT_EXPORT const char* morvel_rt_name(int i) { return i >= 0 && i < kWatchedCount ? kNames[i] : ""; }
MORVEL_RT_EXPORT unsigned long long morvel_rt_count(int i) {
  return i >= 0 && i < kWatchedCount ? counts[i].load(std::memory_order_relaxed) : 0;
}
// Clears the counters one by one, not as a unit, so for a clean start no thread should be inside a
// marked stretch.
MORVEL_RT_EXPORT void morvel_rt_reset(void) {
  for (auto& count : counts) count.store(0, std::memory_order_relaxed);
}

// ---- heap
extern "C" {

void* malloc(size_t size) {
  // The C++ operators go straight to __libc_malloc(), so a new is counted as operator new and not
  // a second time here.
  note(kMalloc);
  return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) {
  note(kCalloc);
  return __libc_calloc(count, size);
}
void* realloc(void* block, size_t size) {
  note(kRealloc);
  return __libc_realloc(block, size);
}
void free(void* block) {
  note(kFree);
  __libc_free(block);
}
void* memalign(size_t alignment, size_t size) {
  note(kAlignedAlloc);
  return __libc_memalign(alignment, size);
}
void* aligned_alloc(size_t alignment, size_t size) {
  note(kAlignedAlloc);
  return __libc_memalign(alignment, size);
}
int posix_memalign(void** result, size_t alignment, size_t size) {
  note(kAlignedAlloc);
  void* block = __libc_memalign(alignment, size);
  // posix_memalign reports failure by its return value; *result is written only on success.
  if (!block) return ENOMEM;
  *result = block;
  return 0;
}
void* valloc(size_t size) {
  note(kAlignedAlloc);
  // valloc promises a block that starts on a page boundary, so the page size serves as the
  // alignment.
  return __libc_memalign(static_cast<size_t>(sysconf(_SC_PAGESIZE)), size);
}

}  // extern "C"

// ---- C++ allocation operators, every variant
void* operator new(size_t size) {
  // Plain new may not return null, so a failed allocation has to throw. Array and aligned forms
  // follow the same rule and share the counter.
  void* block = allocate(size, kOperatorNew);
  if (!block) throw std::bad_alloc();
  return block;
}
void* operator new[](size_t size) {
  void* block = allocate(size, kOperatorNew);
  if (!block) throw std::bad_alloc();
  return block;
}
// The nothrow forms pass the null on to the caller, who has to test for it.
void* operator new(size_t size, const std::nothrow_t&) noexcept { return allocate(size, kOperatorNew); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return allocate(size, kOperatorNew); }
void* operator new(size_t size, std::align_val_t alignment) {
  void* block = allocateAligned(size, static_cast<size_t>(alignment), kOperatorNew);
  if (!block) throw std::bad_alloc();
  return block;
}
void* operator new[](size_t size, std::align_val_t alignment) {
  void* block = allocateAligned(size, static_cast<size_t>(alignment), kOperatorNew);
  if (!block) throw std::bad_alloc();
  return block;
}
void* operator new(size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return allocateAligned(size, static_cast<size_t>(alignment), kOperatorNew);
}
void* operator new[](size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return allocateAligned(size, static_cast<size_t>(alignment), kOperatorNew);
}
// Size and alignment can be ignored in all the forms below, because glibc frees a block from
// __libc_memalign() just like one from __libc_malloc().
void operator delete(void* block) noexcept { release(block, kOperatorDelete); }
void operator delete[](void* block) noexcept { release(block, kOperatorDelete); }
void operator delete(void* block, size_t) noexcept { release(block, kOperatorDelete); }
void operator delete[](void* block, size_t) noexcept { release(block, kOperatorDelete); }
void operator delete(void* block, const std::nothrow_t&) noexcept { release(block, kOperatorDelete); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { release(block, kOperatorDelete); }
void operator delete(void* block, std::align_val_t) noexcept { release(block, kOperatorDelete); }
void operator delete[](void* block, std::align_val_t) noexcept { release(block, kOperatorDelete); }
void operator delete(void* block, size_t, std::align_val_t) noexcept { release(block, kOperatorDelete); }
void operator delete[](void* block, size_t, std::align_val_t) noexcept { release(block, kOperatorDelete); }
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept {
  release(block, kOperatorDelete);
}
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept {
  release(block, kOperatorDelete);
}

// ---- locks and waits
extern "C" {

// Counted before the call, so a lock that is free and costs no wait still shows up.
int pthread_mutex_lock(pthread_mutex_t* mutex) {
  note(kMutexLock);
  return MORVEL_REAL(pthread_mutex_lock)(mutex);
}
int pthread_mutex_trylock(pthread_mutex_t* mutex) {
  note(kMutexTrylock);
  return MORVEL_REAL(pthread_mutex_trylock)(mutex);
}
// Shares the counter of the plain lock, since it too may block, if only until the deadline.
int pthread_mutex_timedlock(pthread_mutex_t* mutex, const struct timespec* until) {
  note(kMutexLock);
  return MORVEL_REAL(pthread_mutex_timedlock)(mutex, until);
}
int pthread_mutex_unlock(pthread_mutex_t* mutex) {
  note(kMutexUnlock);
  return MORVEL_REAL(pthread_mutex_unlock)(mutex);
}
// All rwlock calls, unlocking included, go to one counter, so one lock and its unlock add 2.
int pthread_rwlock_rdlock(pthread_rwlock_t* lock) {
  note(kRwlock);
  return MORVEL_REAL(pthread_rwlock_rdlock)(lock);
}
int pthread_rwlock_wrlock(pthread_rwlock_t* lock) {
  note(kRwlock);
  return MORVEL_REAL(pthread_rwlock_wrlock)(lock);
}
int pthread_rwlock_tryrdlock(pthread_rwlock_t* lock) {
  note(kRwlock);
  return MORVEL_REAL(pthread_rwlock_tryrdlock)(lock);
}
int pthread_rwlock_trywrlock(pthread_rwlock_t* lock) {
  note(kRwlock);
  return MORVEL_REAL(pthread_rwlock_trywrlock)(lock);
}
int pthread_rwlock_timedrdlock(pthread_rwlock_t* lock, const struct timespec* until) {
  note(kRwlock);
  return MORVEL_REAL(pthread_rwlock_timedrdlock)(lock, until);
}
int pthread_rwlock_timedwrlock(pthread_rwlock_t* lock, const struct timespec* until) {
  note(kRwlock);
  return MORVEL_REAL(pthread_rwlock_timedwrlock)(lock, until);
}
int pthread_rwlock_unlock(pthread_rwlock_t* lock) {
  note(kRwlock);
  return MORVEL_REAL(pthread_rwlock_unlock)(lock);
}
int pthread_spin_lock(pthread_spinlock_t* lock) {
  note(kSpinLock);
  return MORVEL_REAL(pthread_spin_lock)(lock);
}
int pthread_spin_trylock(pthread_spinlock_t* lock) {
  note(kSpinLock);
  return MORVEL_REAL(pthread_spin_trylock)(lock);
}
int sem_wait(sem_t* semaphore) {
  note(kSemWait);
  return MORVEL_REAL(sem_wait)(semaphore);
}
int sem_timedwait(sem_t* semaphore, const struct timespec* until) {
  note(kSemWait);
  return MORVEL_REAL(sem_timedwait)(semaphore, until);
}
// Never blocks, yet is counted with the waits: the counter records any use of a semaphore to take
// a unit.
int sem_trywait(sem_t* semaphore) {
  note(kSemWait);
  return MORVEL_REAL(sem_trywait)(semaphore);
}
// Adds one wait and nothing to the mutex counters, as glibc releases and retakes the mutex by
// internal calls.
int pthread_cond_wait(pthread_cond_t* condition, pthread_mutex_t* mutex) {
  note(kCondWait);
  return MORVEL_REAL(pthread_cond_wait)(condition, mutex);
}
int pthread_cond_timedwait(pthread_cond_t* condition, pthread_mutex_t* mutex, const struct timespec* until) {
  note(kCondWait);
  return MORVEL_REAL(pthread_cond_timedwait)(condition, mutex, until);
}

// ---- system calls
ssize_t read(int fd, void* buffer, size_t size) {
  // Sees calls made through the exported symbol. Reads and writes that glibc makes for its own
  // streams stay inside the library, which is why stdio is watched separately.
  note(kRead);
  return MORVEL_REAL(read)(fd, buffer, size);
}
ssize_t write(int fd, const void* buffer, size_t size) {
  note(kWrite);
  return MORVEL_REAL(write)(fd, buffer, size);
}

// open's mode argument exists only when the flags create a file.
static mode_t modeArgument(int flags, va_list args) {
  return (flags & (O_CREAT | O_TMPFILE)) ? static_cast<mode_t>(va_arg(args, int)) : 0;
}

int open(const char* path, int flags, ...) {
  note(kOpen);
  va_list args;
  va_start(args, flags);
  // The list is passed by value and may not be read again after this call, only ended.
  const mode_t mode = modeArgument(flags, args);
  va_end(args);
  // The mode is always handed on; where the flags create nothing, the real open ignores it.
  return MORVEL_REAL(open)(path, flags, mode);
}
int open64(const char* path, int flags, ...) {
  note(kOpen);
  va_list args;
  va_start(args, flags);
  const mode_t mode = modeArgument(flags, args);
  va_end(args);
  return MORVEL_REAL(open64)(path, flags, mode);
}
int openat(int dir, const char* path, int flags, ...) {
  note(kOpen);
  va_list args;
  va_start(args, flags);
  const mode_t mode = modeArgument(flags, args);
  va_end(args);
  return MORVEL_REAL(openat)(dir, path, flags, mode);
}
int openat64(int dir, const char* path, int flags, ...) {
  note(kOpen);
  va_list args;
  va_start(args, flags);
  const mode_t mode = modeArgument(flags, args);
  va_end(args);
  return MORVEL_REAL(openat64)(dir, path, flags, mode);
}
int close(int fd) {
  note(kClose);
  return MORVEL_REAL(close)(fd);
}
int nanosleep(const struct timespec* duration, struct timespec* left) {
  note(kSleep);
  return MORVEL_REAL(nanosleep)(duration, left);
}
int clock_nanosleep(clockid_t clock, int flags, const struct timespec* duration, struct timespec* left) {
  note(kSleep);
  return MORVEL_REAL(clock_nanosleep)(clock, flags, duration, left);
}
int usleep(useconds_t microseconds) {
  note(kSleep);
  return MORVEL_REAL(usleep)(microseconds);
}
unsigned int sleep(unsigned int seconds) {
  note(kSleep);
  return MORVEL_REAL(sleep)(seconds);
}
void* mmap(void* address, size_t length, int protection, int flags, int fd, off_t offset) {
  // Mappings that glibc's malloc makes for large blocks are internal to it and count only as the
  // allocation.
  note(kMmap);
  return MORVEL_REAL(mmap)(address, length, protection, flags, fd, offset);
}
void* mmap64(void* address, size_t length, int protection, int flags, int fd, off64_t offset) {
  note(kMmap);
  return MORVEL_REAL(mmap64)(address, length, protection, flags, fd, offset);
}
int munmap(void* address, size_t length) {
  note(kMunmap);
  return MORVEL_REAL(munmap)(address, length);
}
long syscall(long number, ...) {
  // Futex calls get their own counter because they are how locks and waits built without pthread
  // functions reach the kernel.
  note(number == SYS_futex ? kFutex : kSyscall);
  va_list args;
  va_start(args, number);
  long a[6];
  // The number of arguments passed cannot be known here, so six are taken, the most a Linux system
  // call has; the kernel looks only at those the call uses.
  for (long& argument : a) argument = va_arg(args, long);
  va_end(args);
  return MORVEL_REAL(syscall)(number, a[0], a[1], a[2], a[3], a[4], a[5]);
}
int sched_yield(void) {
  note(kSchedYield);
  return MORVEL_REAL(sched_yield)();
}
int poll(struct pollfd* fds, nfds_t count, int timeout) {
  note(kPoll);
  return MORVEL_REAL(poll)(fds, count, timeout);
}
int select(int count, fd_set* readable, fd_set* writable, fd_set* failed, struct timeval* timeout) {
  // Shares poll's counter, as both wait for file descriptors.
  note(kPoll);
  return MORVEL_REAL(select)(count, readable, writable, failed, timeout);
}

// ---- stdio, which writes and locks its streams
FILE* fopen(const char* path, const char* mode) {
  note(kStdio);
  return MORVEL_REAL(fopen)(path, mode);
}
size_t fwrite(const void* data, size_t size, size_t count, FILE* stream) {
  note(kStdio);
  return MORVEL_REAL(fwrite)(data, size, count, stream);
}
int fputs(const char* text, FILE* stream) {
  note(kStdio);
  return MORVEL_REAL(fputs)(text, stream);
}
int puts(const char* text) {
  note(kStdio);
  return MORVEL_REAL(puts)(text);
}
int fflush(FILE* stream) {
  note(kStdio);
  return MORVEL_REAL(fflush)(stream);
}
// Both fprintf and printf end here, because variable arguments can be handed on only as a va_list.
int vfprintf(FILE* stream, const char* format, va_list args) {
  note(kStdio);
  return MORVEL_REAL(vfprintf)(stream, format, args);
}
int fprintf(FILE* stream, const char* format, ...) {
  va_list args;
  va_start(args, format);
  // No note() in this function: vfprintf() above already counts the call, and a second one would
  // count it twice.
  const int written = vfprintf(stream, format, args);
  va_end(args);
  return written;
}
int printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  // printf is vfprintf on stdout, so it too is counted once, by that function.
  const int written = vfprintf(stdout, format, args);
  va_end(args);
  return written;
}

// ---- glibc's rand and random take a lock around their state
int rand(void) {
  note(kRand);
  return MORVEL_REAL(rand)();
}
long random(void) {
  note(kRand);
  return MORVEL_REAL(random)();
}

}  // extern "C"
