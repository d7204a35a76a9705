#pragma once

// Figures of this process and thread from /proc, for long runs that watch for leaks and
// stalls. Linux only; a figure that cannot be read is -1. Qt-free.

#include <cstdint>
#include <string>
#include <vector>

namespace zd::soak {

// Resident memory (VmRSS of /proc/self/status), in KiB.
long residentKiB();

// Hands the allocator's free memory back to the system, in every arena (malloc_trim).
void releaseFreeMemory();

// Bytes the allocator has handed out and not yet got back, in KiB (mallinfo2); -1 where the
// allocator does not say (sanitizers).
long heapInUseKiB();

// Open file descriptors (entries of /proc/self/fd, less the one used to list them).
int openFileDescriptors();

// What each open file descriptor is open on, sorted: a path, or "socket", "pipe", ... with
// `detailed` IPv4 sockets as "tcp LOCAL -> REMOTE state N" (the state as /proc/net/tcp
// numbers it: 1 established, 8 close-wait, 10 listening, ...) and the others with their inode.
std::vector<std::string> fileDescriptorTargets(bool detailed = false);

// Time the calling thread has spent on a CPU, in nanoseconds.
std::int64_t threadCpuNs();

// Time the calling thread has spent runnable but waiting for a CPU, in nanoseconds (the
// second field of /proc/thread-self/schedstat); -1 without scheduler statistics.
std::int64_t threadRunQueueWaitNs();

// A monotonic clock, in nanoseconds.
std::int64_t monotonicNs();

} // namespace zd::soak
