#pragma once

// Figures of this process and thread from /proc, for long runs that watch for leaks and
// stalls. Linux only; a figure that cannot be read is -1. Qt-free.

#include <cstdint>
#include <string>
#include <vector>

namespace zd::soak {

// Resident memory (VmRSS of /proc/self/status), in KiB.
long residentKiB();

// Open file descriptors (entries of /proc/self/fd, less the one used to list them).
int openFileDescriptors();

// What each open file descriptor is open on ("socket:[123]", a path, ...), sorted.
std::vector<std::string> fileDescriptorTargets();

// Time the calling thread has spent on a CPU, in nanoseconds.
std::int64_t threadCpuNs();

// What each open file descriptor is open on ("socket:[123]", a path, ...), sorted.
std::vector<std::string> fileDescriptorTargets();

// Time the calling thread has spent runnable but waiting for a CPU, in nanoseconds (the
// second field of /proc/thread-self/schedstat); -1 without scheduler statistics.
std::int64_t threadRunQueueWaitNs();

// A monotonic clock, in nanoseconds.
std::int64_t monotonicNs();

} // namespace zd::soak
