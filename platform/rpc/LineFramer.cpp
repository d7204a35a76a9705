#include "platform/rpc/LineFramer.h"

namespace zd::rpc {

void LineFramer::feed(std::string_view bytes) {
    // Only the new bytes are scanned, so a long line fed in many pieces costs linear time.
    std::size_t from = buffer_.size();
    buffer_.append(bytes);
    for (;;) {
        const auto lf = buffer_.find('\n', from);
        if (lf == std::string::npos) {
            break;
        }
        if (lf - partialStart_ > maxLine_) {
            throw TooLong("line longer than " + std::to_string(maxLine_) + " bytes");
        }
        ends_.push_back(lf);
        partialStart_ = lf + 1;
        from = lf + 1;
    }
    if (buffer_.size() - partialStart_ > maxLine_) {
        throw TooLong("line longer than " + std::to_string(maxLine_) + " bytes");
    }
}

std::optional<std::string> LineFramer::next() {
    if (ends_.empty()) {
        return std::nullopt;
    }
    const std::size_t lf = ends_.front();
    ends_.pop_front();
    std::string_view line = std::string_view(buffer_).substr(start_, lf - start_);
    if (line.ends_with('\r')) {
        line.remove_suffix(1);
    }
    std::string out(line);
    start_ = lf + 1;
    // Drop consumed bytes once they dominate, so a long session does not grow the buffer.
    if (start_ > 4096 && start_ * 2 > buffer_.size()) {
        buffer_.erase(0, start_);
        for (auto& e : ends_) {
            e -= start_;
        }
        partialStart_ -= start_;
        start_ = 0;
    }
    return out;
}

void LineFramer::clear() {
    buffer_.clear();
    ends_.clear();
    start_ = 0;
    partialStart_ = 0;
}

} // namespace zd::rpc
