// Calls over http: each call is the body of one POST to http://HostName:Port/<context>, the
// reply is the body of the answer (status 200). libcurl keeps the link open between calls.

#include "platform/rpc/Message.h"
#include "platform/rpc/RpcError.h"
#include "platform/rpc/Transport.h"

#include <curl/curl.h>
#include <mutex>

namespace zd::rpc {
namespace {

void initCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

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

// A short, printable excerpt of a body for an error message.
std::string excerpt(const std::string& body) {
    std::string out;
    for (const char c : body.substr(0, 200)) {
        out += (c >= 0x20 && c < 0x7f) ? c : ' ';
    }
    return out;
}

class HttpTransport final : public Transport {
public:
    HttpTransport(std::string url, std::chrono::milliseconds connectTimeout)
        : url_(std::move(url)), connectTimeout_(connectTimeout) {
        initCurlOnce();
        curl_ = curl_easy_init();
        if (curl_ == nullptr) {
            throw RpcError(RpcError::Kind::Connect, {}, "cannot set up an HTTP client");
        }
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

    std::string exchange(const std::string& callName, const std::string& message,
                         std::chrono::milliseconds limit) override {
        Body body;
        char errorText[CURL_ERROR_SIZE] = {};
        curl_easy_setopt(curl_, CURLOPT_URL, url_.c_str());
        curl_easy_setopt(curl_, CURLOPT_PROTOCOLS_STR, "http");
        // The project server is addressed directly; a proxy from the environment must not
        // reroute the calls.
        curl_easy_setopt(curl_, CURLOPT_PROXY, "");
        curl_easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl_, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(curl_, CURLOPT_POST, 1L);
        curl_easy_setopt(curl_, CURLOPT_POSTFIELDS, message.data());
        curl_easy_setopt(curl_, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(message.size()));
        curl_easy_setopt(curl_, CURLOPT_HTTPHEADER, headers_);
        curl_easy_setopt(curl_, CURLOPT_CONNECTTIMEOUT_MS,
                         static_cast<long>(connectTimeout_.count()));
        curl_easy_setopt(curl_, CURLOPT_TIMEOUT_MS, static_cast<long>(limit.count()));
        curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, &HttpTransport::onData);
        curl_easy_setopt(curl_, CURLOPT_WRITEDATA, &body);
        curl_easy_setopt(curl_, CURLOPT_ERRORBUFFER, errorText);

        const CURLcode rc = curl_easy_perform(curl_);
        curl_easy_setopt(curl_, CURLOPT_ERRORBUFFER, nullptr);
        if (body.tooLarge) {
            throw RpcError(RpcError::Kind::Protocol, callName,
                           "the reply is larger than " + std::to_string(kMaxMessageBytes) +
                               " bytes");
        }
        if (rc == CURLE_OPERATION_TIMEDOUT) {
            throw RpcError(RpcError::Kind::Timeout, callName,
                           "no whole reply within " + std::to_string(limit.count()) + " ms");
        }
        if (rc != CURLE_OK) {
            std::string why = errorText[0] != '\0' ? errorText : curl_easy_strerror(rc);
            throw RpcError(RpcError::Kind::Transport, callName, "HTTP: " + why);
        }
        long status = 0;
        curl_easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &status);
        if (status != 200) {
            throw RpcError(RpcError::Kind::Transport, callName,
                           "HTTP status " + std::to_string(status) +
                               (body.data.empty() ? std::string() : ": " + excerpt(body.data)));
        }
        return std::move(body.data);
    }

    bool usable() const override { return true; }

private:
    struct Body {
        std::string data;
        bool tooLarge = false;
    };

    static size_t onData(char* data, size_t size, size_t count, void* user) {
        auto* body = static_cast<Body*>(user);
        const size_t n = size * count;
        if (body->data.size() + n > kMaxMessageBytes) {
            body->tooLarge = true;
            return 0;
        }
        body->data.append(data, n);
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
