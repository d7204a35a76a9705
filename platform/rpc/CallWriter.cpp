/*
 * Builds a call as a list of segments, alternating JSON text and stream sources, and hands it out
 * through read() in pieces of the caller's size. Texts and inline values are encoded when they are
 * added. A stream parameter becomes a source segment between the opening and closing quotes of its
 * "stream" member. read() pulls that source a chunk at a time through a Base64Encoder into
 * pending_. The first read closes the parameter list, so every add must come before it, and size()
 * counts that closing text in advance so that it matches what read() delivers.
 */
#include "platform/rpc/CallWriter.h"

#include "platform/rpc/RpcError.h"
#include "platform/rpc/Stream.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <nlohmann/json.hpp>

namespace zd::rpc {
namespace {

// Bytes read from a source at a time: a multiple of 3, so each read encodes whole groups.
constexpr std::size_t kSourceChunk = 48 * 1024;

std::string jsonText(const std::string& text) {
    try {
        // Strict error handling makes dump throw on invalid UTF-8, and that becomes a
        // ProtocolError.
        return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::strict);
    } catch (const nlohmann::json::exception&) {
        throw ProtocolError("a text is not valid UTF-8");
    }
}

} // namespace

CallWriter::CallWriter(const std::string& method) : method_(method) {
    appendText("{\"method\":" + jsonText(method) + ",\"params\":[");
}

void CallWriter::appendText(std::string text) {
    // Texts added one after another join one segment; a new segment starts only after a source
    // segment.
    if (segments_.empty() || segments_.back().source != nullptr) {
        segments_.push_back(Segment{});
    }
    segments_.back().text += text;
}

void CallWriter::add(const Value& value) {
    // A comma goes before every parameter but the first.
    std::string text = count_ == 0 ? "" : ",";
    if (const auto* s = std::get_if<std::string>(&value)) {
        text += "{\"text\":" + jsonText(*s) + "}";
    } else if (const auto* n = std::get_if<std::int32_t>(&value)) {
        text += "{\"int32\":" + std::to_string(*n) + "}";
    } else {
        const auto& bytes = std::get<StreamValue>(value).bytes;
        // A StreamValue without bytes is written as null; with bytes, it is encoded in place right
        // away.
        text += bytes ? "{\"stream\":\"" + base64Encode(*bytes) + "\"}" : "{\"stream\":null}";
    }
    appendText(std::move(text));
    ++count_;
}

void CallWriter::addStream(Stream& source, std::size_t size) {
    appendText(std::string(count_ == 0 ? "" : ",") + "{\"stream\":\"");
    // count_ is the parameter's position, kept for error messages.
    segments_.push_back(Segment{{}, &source, size, count_});
    appendText("\"}");
    ++count_;
}

std::size_t CallWriter::size() const {
    // Until the first read, the closing "]}" is not yet a segment, so it is counted here. A source
    // segment counts its encoded length: 4 bytes give 8 characters.
    std::size_t n = closed_ ? 0 : std::strlen("]}");
    for (const auto& s : segments_) {
        n += s.source != nullptr ? base64EncodedSize(s.bytes) : s.text.size();
    }
    return n;
}

void CallWriter::refill(Segment& s) {
    const auto fail = [&](const std::string& why) {
        throw RpcError(RpcError::Kind::Local, method_,
                       "cannot read the stream at position " + std::to_string(s.position) + ": " +
                           why);
    };
    // Called only when pending_ has been handed out in full, so it can be replaced.
    pending_.clear();
    pendingOffset_ = 0;
    std::array<char, kSourceChunk> chunk{};
    try {
        // Reads exactly the smaller of one chunk and what remains, looping over short reads; a
        // zero read before then means the source ended too early.
        if (sourceRead_ < s.bytes) {
            const std::size_t want = std::min(chunk.size(), s.bytes - sourceRead_);
            std::size_t got = 0;
            while (got < want) {
                const std::size_t n = s.source->read(chunk.data() + got, want - got);
                if (n == 0) {
                    fail("it ended after " + std::to_string(sourceRead_ + got) + " of " +
                         std::to_string(s.bytes) + " bytes");
                }
                got += n;
            }
            sourceRead_ += got;
            // Every chunk but the last is a multiple of 3 bytes, so the encoder holds nothing back
            // between chunks.
            encoder_.feed(std::string_view(chunk.data(), got), pending_);
        }
        // Once every announced byte is read, one more read must find the end; then the padded last
        // group is added. A stream of zero bytes comes here at once.
        if (sourceRead_ == s.bytes) {
            char probe = 0;
            if (s.source->read(&probe, 1) != 0) {
                fail("it holds more than the " + std::to_string(s.bytes) + " bytes announced");
            }
            encoder_.finish(pending_);
            sourceDone_ = true;
        }
    } catch (const RpcError&) {
        throw;
    } catch (const std::exception& e) {
        fail(e.what());
    }
}

std::size_t CallWriter::read(char* buffer, std::size_t capacity) {
    if (!closed_) {
        appendText("]}");
        closed_ = true;
    }
    std::size_t written = 0;
    while (written < capacity && segment_ < segments_.size()) {
        Segment& s = segments_[segment_];
        if (s.source == nullptr) {
            const std::size_t n = std::min(capacity - written, s.text.size() - offset_);
            std::memcpy(buffer + written, s.text.data() + offset_, n);
            written += n;
            offset_ += n;
            if (offset_ == s.text.size()) {
                ++segment_;
                offset_ = 0;
            }
            continue;
        }
        // pending_ is used up: either the source is finished and the reading state is reset for
        // the next stream segment, or refill fetches more.
        if (pendingOffset_ == pending_.size()) {
            if (sourceDone_) {
                ++segment_;
                sourceRead_ = 0;
                sourceDone_ = false;
                encoder_ = Base64Encoder();
                pending_.clear();
                pendingOffset_ = 0;
                continue;
            }
            refill(s);
            continue;
        }
        const std::size_t n = std::min(capacity - written, pending_.size() - pendingOffset_);
        std::memcpy(buffer + written, pending_.data() + pendingOffset_, n);
        written += n;
        pendingOffset_ += n;
    }
    // Zero once every segment has been handed out.
    return written;
}

} // namespace zd::rpc
