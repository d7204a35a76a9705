/*
 * Takes the soak process's own figures from Linux's /proc and glibc's allocator: resident memory,
 * heap in use, open descriptors and what each points at, and per-thread CPU and run-queue time.
 * Each function reads its source afresh on every call and keeps no state, so figures taken before
 * and after a run can be compared. When a source cannot be read, the memory, descriptor and
 * run-queue figures come back as -1 and the target list comes back empty.
 */
#include "bench/soak/ProcessFigures.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <malloc.h>
#include <map>
#include <string_view>
#include <unistd.h>

namespace zd::soak {

namespace {

std::int64_t clockNs(clockid_t id) {
    timespec t{};
    clock_gettime(id, &t);
    // The cast makes the seconds-to-nanoseconds product 64-bit before it is multiplied.
    return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

} // namespace

long residentKiB() {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (f == nullptr) {
        return -1;
    }
    char line[256];
    // Stays -1 if no VmRSS line is found or it does not parse.
    long kib = -1;
    while (std::fgets(line, sizeof line, f) != nullptr) {
        if (std::strncmp(line, "VmRSS:", 6) == 0) {
            std::sscanf(line + 6, "%ld", &kib);
            break;
        }
    }
    std::fclose(f);
    return kib;
}

void releaseFreeMemory() {
    // Hands the allocator's free memory back to the system, so a resident figure taken afterwards
    // leaves out memory that is freed but still held.
    malloc_trim(0);
}

long heapInUseKiB() {
    const struct mallinfo2 info = mallinfo2();
    // Counts blocks the allocator has handed out plus its separately mapped large blocks; a total
    // of zero is taken to mean the figures are unavailable.
    const std::size_t used = info.uordblks + info.hblkhd;
    return used == 0 ? -1 : static_cast<long>(used / 1024);
}

int openFileDescriptors() {
    DIR* dir = opendir("/proc/self/fd");
    if (dir == nullptr) {
        return -1;
    }
    int count = 0;
    while (const dirent* e = readdir(dir)) {
        if (e->d_name[0] != '.') {
            ++count;
        }
    }
    closedir(dir);
    // Takes away the descriptor that opendir itself holds: with 0, 1 and 2 open, the listing shows
    // 0 to 3 and this returns 3.
    return count - 1;
}

namespace {

// "127.0.0.2:40111" from /proc/net/tcp's "0200007F:9CAF".
std::string endpoint(const std::string& hex) {
    unsigned a = 0;
    unsigned port = 0;
    // Anything that is not eight hex digits, a colon and a hex port, such as a longer IPv6
    // address, is returned as it stands.
    if (std::sscanf(hex.c_str(), "%8X:%4X", &a, &port) != 2) {
        return hex;
    }
    // The address word is read lowest byte first, so its low byte is the first part of the dotted
    // form.
    return std::to_string(a & 0xFF) + "." + std::to_string((a >> 8) & 0xFF) + "." +
           std::to_string((a >> 16) & 0xFF) + "." + std::to_string(a >> 24) + ":" +
           std::to_string(port);
}

// Socket inode -> "tcp LOCAL -> REMOTE state N", for IPv4 TCP and UDP sockets.
std::map<std::string, std::string> socketsByInode() {
    std::map<std::string, std::string> sockets;
    for (const char* kind : {"tcp", "udp"}) {
        std::FILE* f = std::fopen((std::string("/proc/self/net/") + kind).c_str(), "r");
        if (f == nullptr) {
            continue;
        }
        char line[512];
        (void)std::fgets(line, sizeof line, f);
        while (std::fgets(line, sizeof line, f) != nullptr) {
            char local[64];
            char remote[64];
            unsigned state = 0;
            unsigned long inode = 0;
            // Reads the local and remote addresses, the hex state and the inode, skipping the
            // columns in between.
            if (std::sscanf(line, " %*s %63s %63s %X %*s %*s %*s %*s %*s %lu", local, remote,
                            &state, &inode) == 4) {
                // The key has the same form as a descriptor's link text, so fileDescriptorTargets
                // can look it up directly.
                sockets["socket:[" + std::to_string(inode) + "]"] =
                    std::string(kind) + " " + endpoint(local) + " -> " + endpoint(remote) +
                    " state " + std::to_string(state);
            }
        }
        std::fclose(f);
    }
    // Unix and netlink sockets by their inode (the last column but one, and the last).
    for (const char* kind : {"unix", "netlink"}) {
        std::FILE* f = std::fopen((std::string("/proc/self/net/") + kind).c_str(), "r");
        if (f == nullptr) {
            continue;
        }
        char line[512];
        (void)std::fgets(line, sizeof line, f);
        while (std::fgets(line, sizeof line, f) != nullptr) {
            unsigned long fields[8] = {};
            unsigned long inode = 0;
            if (std::string_view(kind) == "unix" &&
                std::sscanf(line, "%*s %lx %lx %lx %lx %lx %lu", &fields[0], &fields[1], &fields[2],
                            &fields[3], &fields[4], &inode) == 6) {
                sockets["socket:[" + std::to_string(inode) + "]"] = "unix socket";
            } else if (std::string_view(kind) == "netlink" &&
                       std::sscanf(line, "%*s %lu %*s %*s %*s %*s %*s %*s %*s %lu", &fields[0],
                                   &inode) == 2) {
                sockets["socket:[" + std::to_string(inode) + "]"] =
                    "netlink socket, protocol " + std::to_string(fields[0]);
            }
        }
        std::fclose(f);
    }
    return sockets;
}

} // namespace

std::vector<std::string> fileDescriptorTargets(bool detailed) {
    std::vector<std::string> targets;
    const auto sockets = detailed ? socketsByInode() : std::map<std::string, std::string>{};
    DIR* dir = opendir("/proc/self/fd");
    if (dir == nullptr) {
        return targets;
    }
    const int own = dirfd(dir);
    while (const dirent* e = readdir(dir)) {
        // Skips the dot entries and the descriptor of this directory listing.
        if (e->d_name[0] == '.' || std::atoi(e->d_name) == own) {
            continue;
        }
        char link[512];
        const std::string path = std::string("/proc/self/fd/") + e->d_name;
        // readlink does not end the text with a NUL, so only the first n bytes are used.
        const ssize_t n = readlink(path.c_str(), link, sizeof link - 1);
        // Socket and pipe numbers differ from run to run; what kind they are is what counts.
        std::string target = n > 0 ? std::string(link, static_cast<std::size_t>(n)) : "?";
        if (detailed) {
            if (const auto it = sockets.find(target); it != sockets.end()) {
                target = it->second;
            }
        } else if (const std::size_t bracket = target.find(":["); bracket != std::string::npos) {
            // "socket:[12345]" becomes "socket" and "pipe:[678]" becomes "pipe".
            target.resize(bracket);
        }
        targets.push_back(target);
    }
    closedir(dir);
    // Sorted so that start and end lists line up entry for entry whatever the descriptor numbers.
    std::sort(targets.begin(), targets.end());
    return targets;
}

std::int64_t threadCpuNs() {
    return clockNs(CLOCK_THREAD_CPUTIME_ID);
}

std::int64_t threadRunQueueWaitNs() {
    std::FILE* f = std::fopen("/proc/thread-self/schedstat", "r");
    if (f == nullptr) {
        return -1;
    }
    long long onCpu = 0;
    long long waiting = -1;
    // The second figure in schedstat is the time the thread has spent waiting to run, in
    // nanoseconds.
    if (std::fscanf(f, "%lld %lld", &onCpu, &waiting) != 2) {
        waiting = -1;
    }
    std::fclose(f);
    return waiting;
}

std::int64_t monotonicNs() {
    return clockNs(CLOCK_MONOTONIC);
}

} // namespace zd::soak
