// Remote-call replies come from the server: frame them as the tcp/ip transport does and
// decode each line as the client does. The client reads a reply in whatever pieces the
// network delivers, so the bytes are also fed in two pieces split where the input says, and
// must give the same outcome as when fed whole.

#include "platform/rpc/LineFramer.h"
#include "platform/rpc/Message.h"
#include "platform/rpc/ReplyReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>

namespace {

std::optional<zd::rpc::ReplyMessage> inPieces(std::string_view bytes, std::size_t split) {
    try {
        zd::rpc::ReplyReader reader;
        reader.feed(bytes.substr(0, split));
        reader.feed(bytes.substr(split));
        return reader.finish();
    } catch (const zd::rpc::ProtocolError&) {
        return std::nullopt;
    }
}

bool same(const zd::rpc::ReplyMessage& a, const zd::rpc::ReplyMessage& b) {
    return a.error == b.error && a.values == b.values;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::optional<zd::rpc::ReplyMessage> whole;
    try {
        whole = zd::rpc::decodeReply(bytes);
    } catch (const zd::rpc::ProtocolError&) {
    }
    const std::size_t split = size == 0 ? 0 : data[0] % (size + 1);
    const auto pieces = inPieces(bytes, split);
    if (whole.has_value() != pieces.has_value() || (whole && !same(*whole, *pieces))) {
        std::abort();
    }
    if (whole) {
        // What was read must encode and read back the same.
        const auto again = zd::rpc::decodeReply(zd::rpc::encodeReply(*whole));
        if (!same(again, *whole)) {
            std::abort();
        }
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
