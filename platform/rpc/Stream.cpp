/*
 * MemoryStream keeps a string and one cursor shared by read, write and seek. StreamHandle pairs
 * the raw pointer used for access with a unique_ptr that is set only when the handle owns the
 * stream, so borrowing copies only the pointer.
 */
#include "platform/rpc/Stream.h"

#include <algorithm>
#include <cstring>

namespace zd::rpc {

std::size_t MemoryStream::read(char* buffer, std::size_t size) {
    // position_ never passes the size, because seek clamps and write grows data_, so this
    // subtraction cannot wrap.
    const std::size_t n = std::min(size, data_.size() - position_);
    if (n > 0) {
        std::memcpy(buffer, data_.data() + position_, n);
        position_ += n;
    }
    return n;
}

void MemoryStream::write(const char* data, std::size_t size) {
    if (size == 0) {
        return;
    }
    // Size 10, position 8, writing 5 bytes: resized to 13, so 2 bytes are overwritten and 3
    // appended.
    if (position_ + size > data_.size()) {
        data_.resize(position_ + size);
    }
    std::memcpy(data_.data() + position_, data, size);
    position_ += size;
}

void MemoryStream::seek(std::size_t position) {
    position_ = std::min(position, data_.size());
}

StreamHandle::StreamHandle(StreamHandle&& other) noexcept
    : owner_(std::move(other.owner_)), stream_(other.stream_) {
    // Only the raw pointer needs clearing, since the moved unique_ptr is already null.
    other.stream_ = nullptr;
}

StreamHandle& StreamHandle::operator=(StreamHandle&& other) noexcept {
    if (this != &other) {
        owner_ = std::move(other.owner_);
        stream_ = other.stream_;
        other.stream_ = nullptr;
    }
    return *this;
}

StreamHandle StreamHandle::owned(std::unique_ptr<Stream> stream) {
    StreamHandle h;
    h.stream_ = stream.get();
    h.owner_ = std::move(stream);
    return h;
}

StreamHandle StreamHandle::borrowed(Stream& stream) {
    StreamHandle h;
    h.stream_ = &stream;
    return h;
}

void StreamHandle::reset() {
    owner_.reset();
    stream_ = nullptr;
}

// The result owns nothing: once this handle is reset or destroyed, it points at a freed stream.
StreamHandle StreamHandle::borrow() const {
    StreamHandle h;
    h.stream_ = stream_;
    return h;
}

} // namespace zd::rpc
