#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zd::project {

// How the module's project server connection is declared: driver, login prompt and the named
// parameters in declaration order. Plain settings, no networking: the project server client
// turns them into a live connection, and the connect step overwrites
// "CommunicationProtocol", "HostName" and "Port" before each use.
struct DataSnapConnectionSettings {
    using Param = std::pair<std::string, std::string>;

    std::string driverName = "DataSnap";
    bool loginPrompt = false;
    std::vector<Param> params = {
        {"HostName", "localhost"},        {"Port", "10016"}, {"CommunicationProtocol", "tcp/ip"},
        {"DatasnapContext", "datasnap/"}, {"Filters", "{}"}, {"BufferKBSize", "1000"},
    };

    // The value of `name` (matched without regard to ASCII case), or "" when not declared.
    std::string value(std::string_view name) const;
    // Replaces the value of `name`, or appends the parameter when it is not declared.
    void setValue(std::string_view name, std::string value);
};

} // namespace zd::project
