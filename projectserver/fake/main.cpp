// zonedeck-fake-project-server: serves project folders to zonedeck-project and the tests.

#include "projectserver/fake/FakeProjectServer.h"

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>

namespace {

constexpr std::string_view kUsage =
    "usage: zonedeck-fake-project-server --root DIR [--host ADDRESS] [--tcp-port N] "
    "[--http-port N]\n"
    "Serves the projects below DIR over tcp/ip and http on a loopback ADDRESS (default\n"
    "127.0.0.1). A port of 0 (the default) takes a free one. Stops on Ctrl+C.\n";

// Accepts only one to five decimal digits, so signs, spaces and an empty text are refused and
// stoul cannot throw. "65536" passes the digit check but fails the range check, while "0" is
// accepted and asks for a free port.
bool parsePort(const std::string& text, std::uint16_t& port) {
    if (text.empty() || text.size() > 5 ||
        text.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    const unsigned long v = std::stoul(text);
    if (v > 65535) {
        return false;
    }
    port = static_cast<std::uint16_t>(v);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    zd::fake::FakeProjectServer::Options options;
    // An option missing its value, or a port that does not parse, falls through to the last branch
    // and exits with 2.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return 0;
        }
        if (arg == "--root" && hasValue) {
            options.root = argv[++i];
        } else if (arg == "--host" && hasValue) {
            options.host = argv[++i];
        } else if (arg == "--tcp-port" && hasValue && parsePort(argv[i + 1], options.tcpPort)) {
            ++i;
        } else if (arg == "--http-port" && hasValue && parsePort(argv[i + 1], options.httpPort)) {
            ++i;
        } else {
            std::cerr << "zonedeck-fake-project-server: unexpected \"" << arg << "\"\n" << kUsage;
            return 2;
        }
    }
    if (options.root.empty()) {
        std::cerr << kUsage;
        return 2;
    }

    // Block the stop signals before any thread starts, then wait for one.
    sigset_t stopSignals;
    // The mask is set before the server starts its threads, so they inherit it. SIGINT and SIGTERM
    // then stay pending for sigwait instead of ending the process.
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    try {
        // The constructor throws for a host that is not loopback or a port that cannot be bound;
        // the catch below turns that into exit code 1.
        zd::fake::FakeProjectServer server(options);
        // Reports the ports actually bound, which matters when 0 asked for free ones. The flush
        // lets a reader on a pipe see them before the process blocks.
        std::cout << "Serving " << server.store().root().string() << "\n"
                  << "[DataSnap]\n"
                  << "TCPHost=" << server.host() << "\nTCPPort=" << server.tcpPort() << "\n"
                  << "HTTPHost=" << server.host() << "\nHTTPPort=" << server.httpPort() << "\n"
                  << std::flush;
        int signal = 0;
        sigwait(&stopSignals, &signal);
        // The server is stopped before its call log is read for the closing message.
        server.stop();
        const auto calls = server.calls().size();
        std::cout << "Stopped after " << calls << " calls\n";
    } catch (const std::exception& e) {
        std::cerr << "zonedeck-fake-project-server: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
