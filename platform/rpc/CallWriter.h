#pragma once

#include "platform/rpc/Base64.h"
#include "platform/rpc/Message.h"

#include <cstddef>
#include <string>
#include <vector>

namespace zd::rpc {

class Stream;

// A call in its encoded form (the text encodeCall gives), produced in pieces as it is sent, so
// a stream parameter is read from its source while the call goes out and is never held whole.
// The total size is known before the first byte, as an HTTP body needs.
class CallWriter {
public:
    // Throws ProtocolError when `method` is not valid UTF-8.
    explicit CallWriter(const std::string& method);

    // The parameters, position 0 first. Throws ProtocolError for a text that is not UTF-8.
    void add(const Value& value);
    // A stream parameter of `size` bytes, read from `source` while the call is sent. `source`
    // must outlive the writer and deliver exactly `size` bytes before its end.
    void addStream(Stream& source, std::size_t size);

    // The size of the whole call, once every parameter is added.
    std::size_t size() const;

    // Writes up to `capacity` further bytes of the call into `buffer` and returns how many;
    // 0 at the end. Throws RpcError (kind Local, naming the method) when a source fails or
    // delivers more or fewer bytes than announced.
    std::size_t read(char* buffer, std::size_t capacity);

private:
    struct Segment {
        std::string text;         // JSON text, sent as it is
        Stream* source = nullptr; // or the bytes of a stream, sent as base64
        std::size_t bytes = 0;
        std::size_t position = 0; // of the parameter, for messages
    };

    void appendText(std::string text);
    void refill(Segment& s);

    std::string method_;
    std::vector<Segment> segments_;
    std::size_t count_ = 0;
    bool closed_ = false;

    // Reading.
    std::size_t segment_ = 0;
    std::size_t offset_ = 0; // into the current text segment
    std::size_t sourceRead_ = 0;
    bool sourceDone_ = false;
    std::string pending_; // base64 text of the current stream not yet handed out
    std::size_t pendingOffset_ = 0;
    Base64Encoder encoder_;
};

} // namespace zd::rpc
