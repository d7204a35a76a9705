// Remote-call replies come from the server: frame them as the tcp/ip transport does and
// decode each line as the client does.

#include "platform/rpc/LineFramer.h"
#include "platform/rpc/Message.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        (void)zd::rpc::decodeReply(bytes);
    } catch (const zd::rpc::ProtocolError&) {
    }
    zd::rpc::LineFramer framer(4096);
    try {
        framer.feed(bytes.substr(0, size / 2));
        framer.feed(bytes.substr(size / 2));
    } catch (const zd::rpc::LineFramer::TooLong&) {
    }
    while (const auto line = framer.next()) {
        try {
            const auto reply = zd::rpc::decodeReply(*line);
            (void)zd::rpc::encodeReply(reply);
        } catch (const zd::rpc::ProtocolError&) {
        }
    }
    return 0;
}
