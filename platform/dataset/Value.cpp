#include "platform/dataset/Value.h"

namespace zd::ds {

namespace {
[[noreturn]] void notImplemented() {
    throw Error("table engine: not implemented yet");
}
} // namespace

std::string_view typeName(FieldType) {
    notImplemented();
}
std::string Value::toString() const {
    notImplemented();
}
std::int32_t Value::toInteger() const {
    notImplemented();
}
bool Value::toBoolean() const {
    notImplemented();
}

} // namespace zd::ds
