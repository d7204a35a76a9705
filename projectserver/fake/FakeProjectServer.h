#pragma once

#include "platform/rpc/Message.h"
#include "projectserver/fake/FakeProjectStore.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <list>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace zd::fake {

// A project server for tests and for trying the tools by hand. It serves the store over both
// transports at once: tcp/ip (one JSON line per call and reply) and http (POST to
// /<context>). It listens on loopback only, can fail on demand and records every call.
class FakeProjectServer {
public:
    struct Options {
        std::filesystem::path root;
        std::string host = "127.0.0.1"; // a loopback address
        std::uint16_t tcpPort = 0;      // 0: a free port chosen by the system
        std::uint16_t httpPort = 0;
        std::string context = "datasnap/";
    };

    enum class FailureMode {
        ErrorReply, // answer with an error text
        Drop,       // send the first half of the reply, then close the connection
        Close,      // close the connection without a reply
        Hang,       // never answer (until the server stops)
        RawReply,   // send `rawReply` as the reply, whatever it holds
        StrayWith,  // answer, and send `rawReply` as a second reply in the same write
        StrayAfter, // answer, then send `rawReply` as a second reply `delay` later
    };

    // A failure for the `occurrence`-th call (from 1) of `method` after it was added; 0 means
    // every call of the method.
    struct Failure {
        std::string method;
        int occurrence = 1;
        FailureMode mode = FailureMode::ErrorReply;
        std::string errorText = "injected failure";
        std::string rawReply;
        std::chrono::milliseconds delay{0};

        static Failure error(std::string method, std::string text, int occurrence = 1) {
            return {std::move(method), occurrence, FailureMode::ErrorReply, std::move(text), {}};
        }
        static Failure of(FailureMode mode, std::string method, int occurrence = 1) {
            return {std::move(method), occurrence, mode, "injected failure", {}};
        }
        static Failure raw(std::string method, std::string reply, int occurrence = 1) {
            return {std::move(method), occurrence, FailureMode::RawReply, {}, std::move(reply)};
        }
        // A reply nobody asked for, after the real one: in the same write, or `delay` later.
        static Failure stray(std::string method, std::string reply, std::chrono::milliseconds delay,
                             int occurrence = 1) {
            return {std::move(method),
                    occurrence,
                    delay.count() == 0 ? FailureMode::StrayWith : FailureMode::StrayAfter,
                    {},
                    std::move(reply),
                    delay};
        }
    };

    struct RecordedCall {
        std::string method;
        std::vector<rpc::Value> params;
        bool http = false;
    };

    // Throws std::invalid_argument for a host that is not a loopback address and
    // std::system_error when a port cannot be bound.
    explicit FakeProjectServer(Options options);
    ~FakeProjectServer();
    FakeProjectServer(const FakeProjectServer&) = delete;
    FakeProjectServer& operator=(const FakeProjectServer&) = delete;

    std::uint16_t tcpPort() const { return tcpPort_; }
    std::uint16_t httpPort() const { return httpPort_; }
    const std::string& host() const { return options_.host; }
    FakeProjectStore& store() { return store_; }

    void addFailure(Failure failure);
    void clearFailures();
    // While set, every new connection is closed as soon as it is accepted.
    void setRefuseConnections(bool refuse);

    std::vector<RecordedCall> calls() const;
    // The method texts of the recorded calls, in order.
    std::vector<std::string> methods() const;
    int callCount(const std::string& method) const;
    void clearCalls();

    // Stops listening, ends every connection and waits for the threads. Idempotent.
    void stop();

private:
    struct Worker {
        std::thread thread;
        std::atomic<bool> done{false};
    };
    struct Decision {
        bool fail = false;
        Failure failure;
    };

    void acceptLoop(int listenFd, bool http);
    void serveTcp(int fd);
    void serveHttp(int fd);
    // A reply nobody asked for, to send after the real one.
    struct Stray {
        std::string reply;
        std::chrono::milliseconds delay{0};
    };
    // The reply text to send, or nothing to close without a reply; `half` asks for a drop.
    std::optional<std::string> answer(const std::string& request, bool http, bool& half,
                                      std::optional<Stray>& stray);
    Decision decide(const std::string& method);
    void waitUntilStopped();
    void untrack(int fd);
    void reapWorkers();

    Options options_;
    FakeProjectStore store_;
    int tcpListen_ = -1;
    int httpListen_ = -1;
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    std::uint16_t tcpPort_ = 0;
    std::uint16_t httpPort_ = 0;
    std::atomic<bool> refuse_{false};
    std::atomic<bool> stopping_{false};

    mutable std::mutex mutex_;
    std::condition_variable stopped_;
    std::vector<Failure> failures_;
    std::vector<int> failureSeen_;
    std::vector<RecordedCall> calls_;
    std::set<int> openFds_;
    std::list<std::unique_ptr<Worker>> workers_;
    std::thread tcpAcceptor_;
    std::thread httpAcceptor_;
};

} // namespace zd::fake
