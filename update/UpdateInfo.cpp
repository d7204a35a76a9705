/*
 * Reads one application's section of the update file and builds the two server addresses. It drops
 * trailing slashes from the server and percent-encodes the installer name as a single path
 * segment.
 */
#include "update/UpdateInfo.h"

namespace zd {

namespace {

std::string_view withoutTrailingSlash(std::string_view base) {
    while (!base.empty() && base.back() == '/')
        base.remove_suffix(1);
    return base;
}

bool isUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

} // namespace

UpdateInfo readUpdateInfo(const IniFile& ini, std::string_view app) {
    UpdateInfo info;
    info.remoteRel = ini.readInteger(app, "REL", 0);
    info.downloadFile = ini.readString(app, "DLFW", "");
    return info;
}

std::string percentEncodeSegment(std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (isUnreserved(c)) {
            out += ch;
            continue;
        }
        out += '%';
        // The high and low nibbles become two upper-case hex digits: a space (0x20) gives "%20"
        // and '/' (0x2F) gives "%2F".
        out += hex[c >> 4];
        out += hex[c & 0x0F];
    }
    return out;
}

std::string updateFileAddress(std::string_view webServer) {
    return std::string(withoutTrailingSlash(webServer)) + std::string(kUpdateFilePath);
}

std::string installerAddress(std::string_view webServer, std::string_view fileName) {
    std::string address = std::string(withoutTrailingSlash(webServer)) + "/Software/";
    if (fileName == "." || fileName == "..")
        return address;
    return address + percentEncodeSegment(fileName);
}

} // namespace zd
