#pragma once

// Section [Servers] of "mrvNuvo.ini": the maker's web server and the vendor's icon host set at
// run time, over the build-time defaults of the profile.
//
//   [Servers]
//   UpdateServer=http://10.0.0.5:8080
//   IconHost=icons.example.com

#include "platform/net/NetworkProfile.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zd {

class IniFile;

inline constexpr std::string_view kServersSection = "Servers";

// "http://" or "https://", a host (host name, dotted IPv4 address or bracketed IPv6 address),
// an optional ":port" (1..65535) and an optional final "/", which is dropped; nothing else (no
// path, query, user or blanks). The scheme is lower-cased. Nothing for any other text.
std::optional<std::string> serverBaseAddress(std::string_view text);

// A host with an optional port ("icons.example.com", "10.0.0.5:8080"), or a base address as
// serverBaseAddress takes it. Nothing for any other text.
std::optional<std::string> iconHostAddress(std::string_view text);

// Applies [Servers] of `ini`: UpdateServer= replaces profile.makerWebServer, IconHost=
// replaces profile.vendorIconHost. A missing or empty key keeps what the profile had; a value
// of the wrong form is not used, and is described in the returned list (for the diagnostic
// output), one line each.
std::vector<std::string> applyServerSettings(NetworkProfile& profile, const IniFile& ini);

// The same for the settings file at `settingsFile`; a missing or unreadable file changes
// nothing.
std::vector<std::string> applyServerSettings(NetworkProfile& profile,
                                             const std::filesystem::path& settingsFile);

} // namespace zd
