#include "bench/soak/ProcessFigures.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <unistd.h>

namespace zd::soak {

namespace {

std::int64_t clockNs(clockid_t id) {
    timespec t{};
    clock_gettime(id, &t);
    return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

} // namespace

long residentKiB() {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (f == nullptr) {
        return -1;
    }
    char line[256];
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
    return count - 1;
}

std::vector<std::string> fileDescriptorTargets() {
    std::vector<std::string> targets;
    DIR* dir = opendir("/proc/self/fd");
    if (dir == nullptr) {
        return targets;
    }
    const int own = dirfd(dir);
    while (const dirent* e = readdir(dir)) {
        if (e->d_name[0] == '.' || std::atoi(e->d_name) == own) {
            continue;
        }
        char link[512];
        const std::string path = std::string("/proc/self/fd/") + e->d_name;
        const ssize_t n = readlink(path.c_str(), link, sizeof link - 1);
        // Socket and pipe numbers differ from run to run; what kind they are is what counts.
        std::string target = n > 0 ? std::string(link, static_cast<std::size_t>(n)) : "?";
        if (const std::size_t bracket = target.find(":["); bracket != std::string::npos) {
            target.resize(bracket);
        }
        targets.push_back(target);
    }
    closedir(dir);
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
