#include "projectserver/fake/FakeProjectServer.h"

#include "platform/rpc/LineFramer.h"
#include "platform/rpc/Socket.h"

#include <arpa/inet.h>
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <system_error>
#include <unistd.h>

namespace zd::fake {
namespace {

using rpc::Deadline;

// Limit on the size of an HTTP request head; a request with no blank line within this many bytes
// gets a 431 reply.
constexpr std::size_t kMaxHttpHead = 64 * 1024;

[[noreturn]] void throwErrno(const std::string& what) {
    throw std::system_error(errno, std::generic_category(), what);
}

// Binds a listening socket on a loopback address; `port` 0 picks a free one.
int listenOn(const std::string& host, std::uint16_t& port) {
    sockaddr_storage addr{};
    socklen_t len = 0;
    const std::string literal = host == "localhost" ? "127.0.0.1" : host;
    auto* v4 = reinterpret_cast<sockaddr_in*>(&addr);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&addr);
    if (::inet_pton(AF_INET, literal.c_str(), &v4->sin_addr) == 1) {
        if ((ntohl(v4->sin_addr.s_addr) >> 24) != 127) {
            throw std::invalid_argument(host + " is not a loopback address");
        }
        v4->sin_family = AF_INET;
        v4->sin_port = htons(port);
        len = sizeof *v4;
    } else if (::inet_pton(AF_INET6, literal.c_str(), &v6->sin6_addr) == 1) {
        if (!IN6_IS_ADDR_LOOPBACK(&v6->sin6_addr)) {
            throw std::invalid_argument(host + " is not a loopback address");
        }
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(port);
        len = sizeof *v6;
    } else {
        throw std::invalid_argument(host + " is not a loopback address");
    }
    const int fd = ::socket(addr.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        throwErrno("socket");
    }
    // SO_REUSEADDR lets a fixed port be bound again while earlier connections are still in
    // TIME_WAIT.
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), len) != 0 || ::listen(fd, 64) != 0) {
        const int err = errno;
        ::close(fd);
        throw std::system_error(err, std::generic_category(),
                                "cannot listen on " + host + ":" + std::to_string(port));
    }
    // Reads back the port the kernel bound, so a request for port 0 reports the free port it was
    // given through the `port` reference.
    sockaddr_storage bound{};
    socklen_t boundLen = sizeof bound;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &boundLen);
    port = ntohs(bound.ss_family == AF_INET ? reinterpret_cast<sockaddr_in*>(&bound)->sin_port
                                            : reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port);
    return fd;
}

// Lowercases ASCII letters only, which is enough for header names and the few values compared
// here.
std::string lower(std::string s) {
    for (auto& c : s) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return s;
}

std::string trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
        s.remove_prefix(1);
    }
    // A trailing '\r' is stripped along with blanks, so a stray carriage return cannot spoil a
    // header value comparison.
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) {
        s.remove_suffix(1);
    }
    return std::string(s);
}

// Only 200 replies are labelled JSON; error replies carry plain text.
std::string httpResponse(int status, const char* reason, const std::string& body, bool close) {
    std::string head = "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\n";
    head +=
        "Content-Type: " + std::string(status == 200 ? "application/json" : "text/plain") + "\r\n";
    head += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    if (close) {
        head += "Connection: close\r\n";
    }
    head += "\r\n";
    return head + body;
}

// Reads from a blocking socket into `buffer`; false at the peer's end or on failure.
bool readMore(int fd, std::string& buffer) {
    std::array<char, 65536> chunk{};
    try {
        const std::size_t n = rpc::receiveSome(fd, chunk.data(), chunk.size(), Deadline::max());
        if (n == 0) {
            return false;
        }
        buffer.append(chunk.data(), n);
        return true;
    } catch (const rpc::SocketError&) {
        return false;
    }
}

// Swallows socket errors; a false return tells the caller to stop serving the connection.
bool sendQuietly(int fd, std::string_view data) {
    try {
        rpc::sendAll(fd, data, Deadline::max());
        return true;
    } catch (const rpc::SocketError&) {
        return false;
    }
}

} // namespace

// The ports are copied into members because listenOn() overwrites them with the ones actually
// bound. If the HTTP listen fails, the TCP socket is closed so nothing leaks.
FakeProjectServer::FakeProjectServer(Options options)
    : options_(std::move(options)), store_(options_.root) {
    tcpPort_ = options_.tcpPort;
    httpPort_ = options_.httpPort;
    tcpListen_ = listenOn(options_.host, tcpPort_);
    try {
        httpListen_ = listenOn(options_.host, httpPort_);
    } catch (...) {
        ::close(tcpListen_);
        throw;
    }
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        ::close(tcpListen_);
        ::close(httpListen_);
        throwErrno("pipe");
    }
    // A self-pipe: stop() writes one byte, and the byte makes both acceptors' poll() return.
    wakeRead_ = pipeFds[0];
    wakeWrite_ = pipeFds[1];
    // The threads start last, after every descriptor is valid, so no earlier throw leaves a thread
    // that would need joining.
    tcpAcceptor_ = std::thread([this] { acceptLoop(tcpListen_, false); });
    httpAcceptor_ = std::thread([this] { acceptLoop(httpListen_, true); });
}

FakeProjectServer::~FakeProjectServer() {
    stop();
}

void FakeProjectServer::stop() {
    // exchange() makes stop() run once, so the destructor after an explicit stop() returns at
    // once.
    if (stopping_.exchange(true)) {
        return;
    }
    const char wake = 'x';
    // The byte is never read, so the pipe stays readable and both acceptors see it.
    [[maybe_unused]] const auto n = ::write(wakeWrite_, &wake, 1);
    // The listening sockets are closed only after the joins, so an acceptor never polls a closed
    // descriptor.
    tcpAcceptor_.join();
    httpAcceptor_.join();
    ::close(tcpListen_);
    ::close(httpListen_);
    std::list<std::unique_ptr<Worker>> workers;
    {
        std::lock_guard lock(mutex_);
        // shutdown() is used rather than close() because each worker closes its own descriptor.
        // Shutting down makes a worker's blocked receive end, so its thread can finish.
        for (const int fd : openFds_) {
            ::shutdown(fd, SHUT_RDWR);
        }
        // The workers are taken out under the lock and joined outside it, because finishing
        // workers lock mutex_ in untrack().
        workers.swap(workers_);
    }
    // Releases workers blocked in waitUntilStopped() by the Hang failure mode.
    stopped_.notify_all();
    for (auto& w : workers) {
        w->thread.join();
    }
    ::close(wakeRead_);
    ::close(wakeWrite_);
}

void FakeProjectServer::acceptLoop(int listenFd, bool http) {
    for (;;) {
        std::array<pollfd, 2> fds{{{listenFd, POLLIN, 0}, {wakeRead_, POLLIN, 0}}};
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        // Once the wake byte arrives or stopping_ is set, the loop ends without accepting the
        // connections still pending.
        if (fds[1].revents != 0 || stopping_) {
            return;
        }
        const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        // With refusal switched on, a connection is accepted and closed at once, so the client
        // sees its connection end without a reply.
        if (refuse_) {
            ::close(fd);
            continue;
        }
        // Called before taking mutex_, because reapWorkers() locks it itself.
        reapWorkers();
        std::lock_guard lock(mutex_);
        // The descriptor is tracked before its thread starts, so stop() can shut it down at any
        // point in the worker's life.
        openFds_.insert(fd);
        auto worker = std::make_unique<Worker>();
        Worker* w = worker.get();
        worker->thread = std::thread([this, fd, http, w] {
            if (http) {
                serveHttp(fd);
            } else {
                serveTcp(fd);
            }
            // untrack() runs before close(), so stop() never shuts down a descriptor number that
            // has been reused by a newer connection.
            untrack(fd);
            ::close(fd);
            w->done = true;
        });
        workers_.push_back(std::move(worker));
    }
}

void FakeProjectServer::untrack(int fd) {
    std::lock_guard lock(mutex_);
    openFds_.erase(fd);
}

void FakeProjectServer::reapWorkers() {
    // Finished workers are collected under the lock and joined after it is released, so the mutex
    // is never held during a join.
    std::list<std::unique_ptr<Worker>> finished;
    {
        std::lock_guard lock(mutex_);
        for (auto it = workers_.begin(); it != workers_.end();) {
            if ((*it)->done) {
                finished.push_back(std::move(*it));
                it = workers_.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto& w : finished) {
        w->thread.join();
    }
}

void FakeProjectServer::serveTcp(int fd) {
    // The framer accepts a line up to 1024 bytes longer than kMaxMessageBytes; a longer line gets
    // an error reply and the connection is closed.
    rpc::LineFramer framer(rpc::kMaxMessageBytes + 1024);
    std::string chunk;
    for (;;) {
        chunk.clear();
        if (!readMore(fd, chunk)) {
            return;
        }
        try {
            framer.feed(chunk);
        } catch (const rpc::LineFramer::TooLong&) {
            sendQuietly(fd, rpc::encodeReply({std::string("call too large"), {}}) + "\n");
            return;
        }
        // Every complete line in the buffer is answered in order; a null answer closes the
        // connection.
        while (auto line = framer.next()) {
            bool half = false;
            std::optional<Stray> stray;
            const auto reply = answer(*line, false, half, stray);
            if (!reply) {
                return;
            }
            std::string out = *reply + "\n";
            if (half) {
                // The Drop mode sends the first half of the reply line and then closes. For
                // example, a 41-byte line sends 20 bytes.
                sendQuietly(fd, std::string_view(out).substr(0, out.size() / 2));
                return;
            }
            // A stray reply with zero delay goes out in the same send, right behind the real
            // reply. A delayed one is sent after the sleep.
            if (stray && stray->delay.count() == 0) {
                out += stray->reply + "\n";
            }
            if (!sendQuietly(fd, out)) {
                return;
            }
            if (stray && stray->delay.count() > 0) {
                std::this_thread::sleep_for(stray->delay);
                sendQuietly(fd, stray->reply + "\n");
            }
        }
    }
}

void FakeProjectServer::serveHttp(int fd) {
    std::string buffer;
    for (;;) {
        std::size_t headEnd;
        // Keeps reading until the blank line that ends the head; the size check runs before each
        // read.
        while ((headEnd = buffer.find("\r\n\r\n")) == std::string::npos) {
            if (buffer.size() > kMaxHttpHead) {
                sendQuietly(fd, httpResponse(431, "Request Header Fields Too Large", "", true));
                return;
            }
            if (!readMore(fd, buffer)) {
                return;
            }
        }
        const std::string head = buffer.substr(0, headEnd);
        buffer.erase(0, headEnd + 4);

        const auto firstEnd = head.find("\r\n");
        const std::string requestLine = head.substr(0, firstEnd);
        const auto sp1 = requestLine.find(' ');
        // When sp1 is npos, searching from npos also yields npos, so a request line with no space
        // is rejected below.
        const auto sp2 = requestLine.find(' ', sp1 == std::string::npos ? sp1 : sp1 + 1);
        if (sp1 == std::string::npos || sp2 == std::string::npos) {
            sendQuietly(fd, httpResponse(400, "Bad Request", "malformed request line", true));
            return;
        }
        const std::string method = requestLine.substr(0, sp1);
        const std::string target = requestLine.substr(sp1 + 1, sp2 - sp1 - 1);
        const std::string version = requestLine.substr(sp2 + 1);

        std::optional<std::size_t> contentLength;
        // HTTP/1.0 closes after each reply by default, and a "Connection: close" header also
        // forces a close.
        bool close = version == "HTTP/1.0";
        bool expectContinue = false;
        bool chunked = false;
        std::size_t pos = firstEnd == std::string::npos ? head.size() : firstEnd + 2;
        while (pos < head.size()) {
            auto end = head.find("\r\n", pos);
            if (end == std::string::npos) {
                end = head.size();
            }
            const std::string line = head.substr(pos, end - pos);
            pos = end + 2;
            const auto colon = line.find(':');
            if (colon == std::string::npos) {
                continue;
            }
            const std::string name = lower(trimmed(line.substr(0, colon)));
            const std::string value = trimmed(line.substr(colon + 1));
            if (name == "content-length") {
                // At most ten digits, so std::stoull cannot overflow. Any other character, as in
                // "12a", is rejected.
                if (value.empty() || value.size() > 10 ||
                    value.find_first_not_of("0123456789") != std::string::npos) {
                    sendQuietly(fd, httpResponse(400, "Bad Request", "bad Content-Length", true));
                    return;
                }
                contentLength = std::stoull(value);
            } else if (name == "connection") {
                close = close || lower(value) == "close";
            } else if (name == "expect") {
                expectContinue = lower(value) == "100-continue";
            } else if (name == "transfer-encoding") {
                // Any Transfer-Encoding header, whatever its value, is treated as a chunked body
                // and gets a 501 reply.
                chunked = true;
            }
        }
        if (chunked) {
            sendQuietly(fd, httpResponse(501, "Not Implemented", "chunked bodies", true));
            return;
        }
        // A request with no Content-Length is treated as having an empty body.
        const std::size_t length = contentLength.value_or(0);
        if (length > rpc::kMaxMessageBytes) {
            sendQuietly(fd, httpResponse(413, "Payload Too Large", "call too large", true));
            return;
        }
        // "100 Continue" is sent only after the size checks pass, so an oversized body is refused
        // before the client sends it.
        if (expectContinue && !sendQuietly(fd, "HTTP/1.1 100 Continue\r\n\r\n")) {
            return;
        }
        while (buffer.size() < length) {
            if (!readMore(fd, buffer)) {
                return;
            }
        }
        const std::string body = buffer.substr(0, length);
        buffer.erase(0, length);

        // The method and path are checked only after the body has been consumed, so a kept-alive
        // connection stays aligned with the next request.
        if (method != "POST") {
            sendQuietly(fd, httpResponse(405, "Method Not Allowed", "POST only", close));
        } else if (target != "/" + options_.context) {
            sendQuietly(fd, httpResponse(404, "Not Found", "no such path", close));
        } else {
            bool half = false;
            std::optional<Stray> stray;
            const auto reply = answer(body, true, half, stray);
            if (!reply) {
                return;
            }
            std::string out = httpResponse(200, "OK", *reply, close);
            if (half) {
                // Keeps the full head and the first half of the body. For example, a 10-byte reply
                // loses its last 5 bytes, leaving the response shorter than its Content-Length.
                const std::size_t cut = out.size() - reply->size() / 2;
                sendQuietly(fd, std::string_view(out).substr(0, cut));
                return;
            }
            if (stray && stray->delay.count() == 0) {
                // The stray reply goes out as a second complete HTTP response on the same
                // connection.
                out += httpResponse(200, "OK", stray->reply, close);
            }
            if (!sendQuietly(fd, out)) {
                return;
            }
            if (stray && stray->delay.count() > 0) {
                std::this_thread::sleep_for(stray->delay);
                sendQuietly(fd, httpResponse(200, "OK", stray->reply, close));
            }
        }
        if (close) {
            return;
        }
    }
}

// Returns nullopt to make the caller close the connection. Calls that cannot be decoded get an
// error reply and are not recorded.
std::optional<std::string> FakeProjectServer::answer(const std::string& request, bool http,
                                                     bool& half, std::optional<Stray>& stray) {
    rpc::CallMessage call;
    try {
        call = rpc::decodeCall(request);
    } catch (const rpc::ProtocolError& e) {
        return rpc::encodeReply({std::string("malformed call: ") + e.what(), {}});
    }
    {
        std::lock_guard lock(mutex_);
        // The call is recorded before the failure decision, so calls that are failed on purpose
        // are still counted.
        calls_.push_back({call.method, call.params, http});
    }
    const Decision d = decide(call.method);
    if (d.fail) {
        switch (d.failure.mode) {
        case FailureMode::ErrorReply:
            return rpc::encodeReply({d.failure.errorText, {}});
        case FailureMode::RawReply:
            return d.failure.rawReply;
        case FailureMode::Close:
            return std::nullopt;
        case FailureMode::Hang:
            waitUntilStopped();
            return std::nullopt;
        // Drop and the two stray modes fall through, so the real reply still comes from the store
        // and only the delivery changes.
        case FailureMode::Drop:
            half = true;
            break;
        case FailureMode::StrayWith:
        case FailureMode::StrayAfter:
            stray = Stray{d.failure.rawReply, d.failure.delay};
            break;
        }
    }
    try {
        // Protocol errors raised by the store are turned into error replies instead of ending the
        // connection.
        return rpc::encodeReply(store_.handle(call));
    } catch (const rpc::ProtocolError& e) {
        return rpc::encodeReply({std::string(e.what()), {}});
    }
}

FakeProjectServer::Decision FakeProjectServer::decide(const std::string& method) {
    std::lock_guard lock(mutex_);
    Decision d;
    // Every rule matching the method has its counter advanced on each call, even after an earlier
    // rule has decided; the first rule that fires wins. Occurrence 0 fires on every call, while
    // occurrence 2 fires only on the second matching call.
    for (std::size_t i = 0; i < failures_.size(); ++i) {
        if (failures_[i].method != method) {
            continue;
        }
        const int seen = ++failureSeen_[i];
        if (!d.fail && (failures_[i].occurrence == 0 || failures_[i].occurrence == seen)) {
            d.fail = true;
            d.failure = failures_[i];
        }
    }
    return d;
}

void FakeProjectServer::waitUntilStopped() {
    std::unique_lock lock(mutex_);
    // The predicate covers spurious wakeups and a stop() that happened before the wait began.
    stopped_.wait(lock, [this] { return stopping_.load(); });
}

void FakeProjectServer::addFailure(Failure failure) {
    std::lock_guard lock(mutex_);
    failures_.push_back(std::move(failure));
    // failureSeen_ runs parallel to failures_: the same index holds the rule's count of matching
    // calls.
    failureSeen_.push_back(0);
}

void FakeProjectServer::clearFailures() {
    std::lock_guard lock(mutex_);
    failures_.clear();
    failureSeen_.clear();
}

void FakeProjectServer::setRefuseConnections(bool refuse) {
    refuse_ = refuse;
}

std::vector<FakeProjectServer::RecordedCall> FakeProjectServer::calls() const {
    std::lock_guard lock(mutex_);
    // Returns a copy, so the caller can read it while workers keep recording.
    return calls_;
}

std::vector<std::string> FakeProjectServer::methods() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const auto& c : calls_) {
        out.push_back(c.method);
    }
    return out;
}

int FakeProjectServer::callCount(const std::string& method) const {
    std::lock_guard lock(mutex_);
    int n = 0;
    for (const auto& c : calls_) {
        // Counts exact matches of the method text over all recorded calls, including calls that
        // were failed on purpose.
        n += c.method == method ? 1 : 0;
    }
    return n;
}

void FakeProjectServer::clearCalls() {
    std::lock_guard lock(mutex_);
    calls_.clear();
}

} // namespace zd::fake
