#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

namespace zd::rpc {

// A byte source or sink that passes through remote calls and file copies.
class Stream {
public:
    virtual ~Stream() = default;

    // Reads up to `size` bytes into `buffer` and returns how many were read. A short read does
    // not mean the end: only 0 does (for `size` > 0). Throws std::runtime_error on failure.
    virtual std::size_t read(char* buffer, std::size_t size) = 0;

    // Writes all `size` bytes at the current position. Throws std::runtime_error on failure.
    virtual void write(const char* data, std::size_t size) = 0;

    // How many bytes reads will deliver before the end, when the stream knows it. A call sends
    // such a stream as it reads it, without holding it whole.
    virtual std::optional<std::size_t> remaining() const { return std::nullopt; }
};

// A stream over bytes in memory with one position for reads and writes.
class MemoryStream : public Stream {
public:
    MemoryStream() = default;
    explicit MemoryStream(std::string data) : data_(std::move(data)) {}

    std::size_t read(char* buffer, std::size_t size) override;
    // Overwrites from the position on and grows the stream where needed.
    void write(const char* data, std::size_t size) override;
    std::optional<std::size_t> remaining() const override { return data_.size() - position_; }

    const std::string& data() const { return data_; }
    std::size_t size() const { return data_.size(); }
    std::size_t position() const { return position_; }
    // Positions past the end are clamped to the end.
    void seek(std::size_t position);

private:
    std::string data_;
    std::size_t position_ = 0;
};

// A reference to a stream that either owns it or borrows one owned elsewhere, or holds no
// stream at all (the "no stream" of a remote call). Ownership is part of the value: an owning
// handle frees its stream when it is reset or destroyed; a borrowing one never does, and the
// stream must outlive it.
class StreamHandle {
public:
    StreamHandle() = default;
    // A moved-from handle holds no stream.
    StreamHandle(StreamHandle&& other) noexcept;
    StreamHandle& operator=(StreamHandle&& other) noexcept;
    StreamHandle(const StreamHandle&) = delete;
    StreamHandle& operator=(const StreamHandle&) = delete;
    ~StreamHandle() = default;

    static StreamHandle owned(std::unique_ptr<Stream> stream);
    static StreamHandle borrowed(Stream& stream);

    Stream* get() const { return stream_; }
    Stream& operator*() const { return *stream_; }
    Stream* operator->() const { return stream_; }
    explicit operator bool() const { return stream_ != nullptr; }
    bool owns() const { return owner_ != nullptr; }

    // Frees an owned stream; forgets a borrowed one.
    void reset();
    // A borrowing handle on the same stream; valid as long as this handle keeps it.
    StreamHandle borrow() const;

private:
    std::unique_ptr<Stream> owner_;
    Stream* stream_ = nullptr;
};

} // namespace zd::rpc
