// Peak memory of `zonedeck-project put` and `get` of one large project file, over tcp/ip and
// http, against zonedeck-fake-project-server on loopback. Each tool run is its own process, so
// its peak resident set (ru_maxrss from wait4) is the figure. Prints one line per run.
//
//   transfer_memory_bench [MIB [TOOL SERVER]]
//
// MIB is the file size (default 46); TOOL and SERVER replace the executables built beside the
// bench, to measure another build.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <signal.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Run {
    int status = -1;
    long peakKiB = 0;
    double seconds = 0;
};

// Runs `argv` with stdout sent to `out` (or /dev/null) and reports its exit status and peak.
Run runChild(const std::vector<std::string>& argv, const std::string& out = "/dev/null") {
    std::fflush(stdout); // the child must not print what the parent has buffered
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        std::FILE* f = std::freopen(out.c_str(), "w", stdout);
        (void)f;
        std::vector<char*> args;
        for (const auto& a : argv) {
            args.push_back(const_cast<char*>(a.c_str()));
        }
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    Run r;
    rusage usage{};
    int status = 0;
    wait4(pid, &status, 0, &usage);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.peakKiB = usage.ru_maxrss;
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return r;
}

void writeRandomFile(const fs::path& path, std::size_t bytes) {
    std::mt19937_64 random(42);
    std::ofstream f(path, std::ios::binary);
    std::vector<std::uint64_t> block(8192);
    for (std::size_t done = 0; done < bytes;) {
        for (auto& v : block) {
            v = random();
        }
        const std::size_t n = std::min(bytes - done, block.size() * sizeof(std::uint64_t));
        f.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(n));
        done += n;
    }
}

} // namespace

int main(int argc, char** argv) {
    const std::size_t mib = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 46;
    const std::string tool = argc > 3 ? argv[2] : ZD_PROJECT_TOOL;
    const std::string server = argc > 3 ? argv[3] : ZD_FAKE_SERVER;

    const fs::path work =
        fs::temp_directory_path() / ("zd-transfer-bench-" + std::to_string(getpid()));
    fs::create_directories(work / "root");
    fs::create_directories(work / "a/LocalDir/Big");
    fs::create_directories(work / "b/LocalDir");
    writeRandomFile(work / "a/LocalDir/Big/Members.xml", mib * 1024 * 1024);

    // The server runs as its own process, so its memory is not counted with the tool's.
    const std::string serverOut = (work / "server.out").string();
    std::fflush(stdout);
    const pid_t serverPid = fork();
    if (serverPid == 0) {
        std::FILE* f = std::freopen(serverOut.c_str(), "w", stdout);
        (void)f;
        execl(server.c_str(), server.c_str(), "--root", (work / "root").c_str(), nullptr);
        _exit(127);
    }
    std::string mrv;
    for (int tries = 0; tries < 100 && mrv.find("HTTPPort") == std::string::npos; ++tries) {
        usleep(50000);
        std::ifstream in(serverOut);
        mrv.assign(std::istreambuf_iterator<char>(in), {});
    }
    mrv.erase(0, mrv.find("[DataSnap]"));
    for (const char* home : {"a", "b"}) {
        std::ofstream(work / home / "mrv.ini") << mrv;
    }

    std::printf("file: Members.xml, %zu MiB (%zu bytes)\n", mib, mib * 1024 * 1024);
    std::printf("%-6s %-5s %6s %12s %8s\n", "step", "proto", "exit", "peak MiB", "seconds");
    for (const bool http : {false, true}) {
        fs::remove_all(work / "root/Big");
        fs::remove_all(work / "b/LocalDir/Big");
        for (const char* step : {"put", "get"}) {
            const std::string home = (work / (std::string(step) == "put" ? "a" : "b")).string();
            std::vector<std::string> args{tool, "--home", home};
            if (http) {
                args.emplace_back("--http");
            }
            args.emplace_back(step);
            args.emplace_back("Big");
            const Run r = runChild(args);
            std::printf("%-6s %-5s %6d %12.1f %8.2f\n", step, http ? "http" : "tcp", r.status,
                        static_cast<double>(r.peakKiB) / 1024.0, r.seconds);
        }
        const bool same = fs::file_size(work / "b/LocalDir/Big/Members.xml") == mib * 1024 * 1024;
        std::printf("       received file has the uploaded size: %s\n", same ? "yes" : "NO");
    }

    kill(serverPid, SIGINT);
    waitpid(serverPid, nullptr, 0);
    fs::remove_all(work);
    return 0;
}
