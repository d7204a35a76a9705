// Remote calls are what the fake project server reads from its peers.

#include "platform/rpc/Message.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const auto call = zd::rpc::decodeCall({reinterpret_cast<const char*>(data), size});
        (void)zd::rpc::encodeCall(call);
    } catch (const zd::rpc::ProtocolError&) {
    }
    return 0;
}
