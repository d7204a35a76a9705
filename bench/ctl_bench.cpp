// zonedeck-ctl as a whole process: `zonedeck-ctl IP pause` against a simulated player on
// loopback, run again and again; prints the median, the fastest and the slowest run.
//
//   ctl_bench [RUNS]    (default 50)

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char* kAddress = "127.0.0.70";

// Starts the simulated player on the real control port and waits for its "listening" line.
pid_t startPlayer() {
    int out[2];
    if (::pipe(out) != 0) {
        std::perror("pipe");
        std::exit(1);
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::close(out[0]);
        ::execl(ZD_PLAYER_SIM_EXE, ZD_PLAYER_SIM_EXE, "--address", kAddress, "--control-port",
                "4747", static_cast<char*>(nullptr));
        std::_Exit(127);
    }
    ::close(out[1]);
    std::string line;
    char c = 0;
    while (::read(out[0], &c, 1) == 1 && c != '\n') {
        line += c;
    }
    if (line.rfind("listening", 0) != 0) {
        std::fprintf(stderr, "the simulated player did not start (port 4747 on %s taken?)\n",
                     kAddress);
        std::exit(1);
    }
    return pid;
}

// One run of `zonedeck-ctl IP pause`, in milliseconds; exits on a failed run.
double runOnce() {
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execl(ZD_CTL_EXE, ZD_CTL_EXE, kAddress, "pause", static_cast<char*>(nullptr));
        std::_Exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    const auto end = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "zonedeck-ctl %s pause failed (status %d)\n", kAddress, status);
        std::exit(1);
    }
    return std::chrono::duration<double, std::milli>(end - start).count();
}

} // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
    const pid_t player = startPlayer();
    runOnce(); // warm the page cache
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        ms.push_back(runOnce());
    }
    ::kill(player, SIGTERM);
    ::waitpid(player, nullptr, 0);
    std::sort(ms.begin(), ms.end());
    std::printf("zonedeck-ctl %s pause, %d runs: median %.1f ms, fastest %.1f ms, slowest %.1f "
                "ms\n",
                kAddress, runs, ms[ms.size() / 2], ms.front(), ms.back());
    return 0;
}
