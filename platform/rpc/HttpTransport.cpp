// Calls over http: each call is the body of one POST to http://HostName:Port/<context>, the
// reply is the body of the answer (status 200). Every call goes out on a fresh connection,
// closed after its reply: a connection is never reused, so bytes a server sends beyond a reply
// are never read as the reply to another call, and a call whose connection closes without a
// reply is never sent again (libcurl resends only on a reused connection).

#include "platform/rpc/CallWriter.h"
#include "platform/rpc/Message.h"
#include "platform/rpc/PrintableText.h"
#include "platform/rpc/ReplyReader.h"
#include "platform/rpc/RpcError.h"
#include "platform/rpc/Transport.h"

#include <algorithm>
#include <curl/curl.h>
#include <exception>
#include <mutex>

namespace zd::rpc {
namespace {

void initCurlOnce() {
    static std::once_flag once;
    // call_once makes the global setup run a single time per process, even when threads create
    // transports together.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Allows only letters, digits, "-", ".", "_", "~" and "/", so the context goes into the URL
// without escaping. An empty context passes and gives a URL ending in "/".
bool isUsableContext(std::string_view context) {
    for (const char c : context) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_' || c == '~' ||
                        c == '/';
        if (!ok) {
            return false;
        }
    }
    return true;
}

// Caps how much of a non-200 body is kept for the error message.
constexpr std::size_t kExcerptBytes = 200;

class HttpTransport final : public Transport {
public:
    HttpTransport(std::string url, std::chrono::milliseconds connectTimeout)
        : url_(std::move(url)), connectTimeout_(connectTimeout) {
        initCurlOnce();
        curl_ = curl_easy_init();
        if (curl_ == nullptr) {
            throw RpcError(RpcError::Kind::Connect, {}, "cannot set up an HTTP client");
        }
        // The header list is built once and reused for every exchange on this handle.
        headers_ = curl_slist_append(headers_, "Content-Type: application/json");
        headers_ = curl_slist_append(headers_, "Accept: application/json");
        // Without this libcurl waits for a "100 Continue" before sending large bodies.
        headers_ = curl_slist_append(headers_, "Expect:");
    }

    ~HttpTransport() override {
        curl_easy_cleanup(curl_);
        curl_slist_free_all(headers_);
    }

    HttpTransport(const HttpTransport&) = delete;
    HttpTransport& operator=(const HttpTransport&) = delete;

    void exchange(const std::string& callName, CallWriter& call, ReplyReader& reply,
                  std::chrono::milliseconds limit) override {
        // Per-call state the callbacks reach through their user pointer. It lives on this stack
        // frame, which outlasts curl_easy_perform.
        Exchange x{curl_, &call, &reply};
        char errorText[CURL_ERROR_SIZE] = {};
        curl_easy_setopt(curl_, CURLOPT_URL, url_.c_str());
        curl_easy_setopt(curl_, CURLOPT_PROTOCOLS_STR, "http");
        // The project server is addressed directly; a proxy from the environment must not
        // reroute the calls.
        curl_easy_setopt(curl_, CURLOPT_PROXY, "");
        curl_easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl_, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(curl_, CURLOPT_FRESH_CONNECT, 1L);
        curl_easy_setopt(curl_, CURLOPT_FORBID_REUSE, 1L);
        curl_easy_setopt(curl_, CURLOPT_POST, 1L);
        // The body size is known from the writer beforehand, so the body is streamed through
        // onRead with a fixed length.
        curl_easy_setopt(curl_, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(call.size()));
        curl_easy_setopt(curl_, CURLOPT_READFUNCTION, &HttpTransport::onRead);
        curl_easy_setopt(curl_, CURLOPT_READDATA, &x);
        curl_easy_setopt(curl_, CURLOPT_HTTPHEADER, headers_);
        curl_easy_setopt(curl_, CURLOPT_CONNECTTIMEOUT_MS,
                         static_cast<long>(connectTimeout_.count()));
        curl_easy_setopt(curl_, CURLOPT_TIMEOUT_MS, static_cast<long>(limit.count()));
        curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, &HttpTransport::onData);
        curl_easy_setopt(curl_, CURLOPT_WRITEDATA, &x);
        curl_easy_setopt(curl_, CURLOPT_ERRORBUFFER, errorText);

        const CURLcode rc = curl_easy_perform(curl_);
        // errorText is a local buffer, so the handle must stop pointing at it before this function
        // returns.
        curl_easy_setopt(curl_, CURLOPT_ERRORBUFFER, nullptr);
        // A callback failure is checked first: the abort it caused shows up in rc as a generic
        // read or write error. Exceptions other than ProtocolError leave the catch and propagate
        // unchanged.
        if (x.failure) {
            try {
                std::rethrow_exception(x.failure);
            } catch (const ProtocolError& e) {
                throw RpcError(RpcError::Kind::Protocol, callName,
                               std::string("invalid reply: ") + e.what());
            }
        }
        // Checked before rc for the same reason: returning 0 from onData turns into a write error
        // in rc.
        if (x.tooLarge) {
            throw RpcError(RpcError::Kind::Protocol, callName,
                           "the reply is larger than " + std::to_string(kMaxMessageBytes) +
                               " bytes");
        }
        if (rc == CURLE_OPERATION_TIMEDOUT) {
            throw RpcError(RpcError::Kind::Timeout, callName,
                           "no whole reply within " + std::to_string(limit.count()) + " ms");
        }
        if (rc == CURLE_GOT_NOTHING) {
            throw RpcError(RpcError::Kind::Transport, callName,
                           "the server closed the connection without a reply");
        }
        if (rc != CURLE_OK) {
            // The handle's detailed message is preferred; curl's generic text for the code is used
            // when it is empty.
            std::string why = errorText[0] != '\0' ? errorText : curl_easy_strerror(rc);
            throw RpcError(RpcError::Kind::Transport, callName, "HTTP: " + printableText(why));
        }
        long status = 0;
        curl_easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &status);
        if (status != 200) {
            // The excerpt kept by onData is appended when the server sent a body.
            throw RpcError(
                RpcError::Kind::Transport, callName,
                "HTTP status " + std::to_string(status) +
                    (x.excerpt.empty() ? std::string() : ": " + printableText(x.excerpt)));
        }
    }

    // There is nothing to end: each call's connection is already closed with its reply.
    void finish(const std::string&, std::chrono::milliseconds) override {}

    // Always usable, so Connection::exchange never closes an http transport after a failed call.
    bool usable() const override { return true; }

private:
    struct Exchange {
        CURL* curl;
        CallWriter* call;
        ReplyReader* reply;
        long status = -1;
        std::string excerpt{}; // of a body that is not a reply
        std::size_t received = 0;
        bool tooLarge = false;
        std::exception_ptr failure{}; // thrown by the call's source, the reader or a sink
    };

    // Exceptions must not cross curl's C callback. They are stored and the transfer is aborted,
    // and exchange() rethrows them after perform.
    static size_t onRead(char* buffer, size_t size, size_t count, void* user) {
        auto* x = static_cast<Exchange*>(user);
        try {
            return x->call->read(buffer, size * count);
        } catch (...) {
            x->failure = std::current_exception();
            return CURL_READFUNC_ABORT;
        }
    }

    // The status is fetched once, on the first chunk. A non-200 body keeps at most kExcerptBytes,
    // and returning n lets the transfer finish so the status can be reported.
    static size_t onData(char* data, size_t size, size_t count, void* user) {
        auto* x = static_cast<Exchange*>(user);
        const size_t n = size * count;
        if (x->status < 0) {
            curl_easy_getinfo(x->curl, CURLINFO_RESPONSE_CODE, &x->status);
        }
        if (x->status != 200) {
            // With 150 bytes kept and an 80-byte chunk, room is 50, so only 50 bytes are appended.
            const std::size_t room = kExcerptBytes - std::min(kExcerptBytes, x->excerpt.size());
            x->excerpt.append(data, std::min(room, n));
            return n;
        }
        x->received += n;
        // Counts the bytes of a 200 reply. Past the limit it returns 0, which makes curl stop the
        // transfer.
        if (x->received > kMaxMessageBytes) {
            x->tooLarge = true;
            return 0;
        }
        try {
            x->reply->feed(std::string_view(data, n));
        } catch (...) {
            x->failure = std::current_exception();
            return 0;
        }
        return n;
    }

    std::string url_;
    std::chrono::milliseconds connectTimeout_;
    CURL* curl_ = nullptr;
    curl_slist* headers_ = nullptr;
};

} // namespace

std::unique_ptr<Transport> openHttpTransport(const std::string& host, std::uint16_t port,
                                             const std::string& context,
                                             std::chrono::milliseconds connectTimeout) {
    const std::string where = "http " + host + ":" + std::to_string(port);
    std::string_view path = context;
    while (path.starts_with('/')) {
        path.remove_prefix(1);
    }
    if (!isUsableContext(path)) {
        throw RpcError(RpcError::Kind::Connect, {},
                       "cannot connect to " + where + ": \"" + context +
                           "\" is not a usable DatasnapContext");
    }
    // HTTP has no session to open; reaching the server's port is what "open" can promise.
    try {
        // A test connection only; each call opens its own connection through libcurl.
        connectTcp(host, port, Clock::now() + connectTimeout);
    } catch (const SocketError& e) {
        throw RpcError(RpcError::Kind::Connect, {}, "cannot connect to " + where + ": " + e.what());
    }
    const bool v6 = host.find(':') != std::string::npos;
    std::string url = "http://" + (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port) +
                      "/" + std::string(path);
    return std::make_unique<HttpTransport>(std::move(url), connectTimeout);
}

} // namespace zd::rpc
