#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zd::sim {

// Misbehaviour a test can switch on at any time; the default is a well-behaved player.
struct Faults {
    // Control connection.
    // Close a connection once it has read this many request lines, right after answering
    // the last of them; 0 keeps it open.
    int closeAfterLines = 0;
    // Wait this long before writing each answer line (answers keep their order).
    int answerDelayMs = 0;
    // Write each answer line in this many parts, pieceDelayMs apart.
    int answerPieces = 1;
    int pieceDelayMs = 0;
    // Before each answer, write a line of oversizedLength characters (without its line feed)
    // that would otherwise pass for an info answer.
    bool oversizedLine = false;
    int oversizedLength = 100001;
    // Requests answered with an error instead: an entry is compared with the request's id and
    // with its url; an entry ending in '*' compares only what comes before it, and "*" alone
    // refuses every request.
    std::vector<std::string> refuse;

    // Web server.
    int pageDelayMs = 0;          // wait before answering the status page
    int pictureDelayMs = 0;       // spread each picture's body over this time
    bool picturesMissing = false; // answer every picture with 404
    bool statusPageFails = false; // answer the status page with 500
    // Answer the status page with 200 and a page broken off inside the friendly name, with
    // bytes that are no UTF-8 and a NUL, and no "</td" after the name.
    bool statusPageGarbled = false;
    // Read picture requests and never answer them; the connection stays open until the
    // client gives up (a host that is up but dead).
    bool picturesUnanswered = false;

    // The player is off the network: its control port and web server refuse connections,
    // open control connections are dropped, and its SSDP responder is gone. Switching it back
    // brings everything up again on the same ports. (Unlike the other knobs this one acts when
    // it is set, not when the next request comes.)
    bool vanished = false;

    // True when the request with this id and url is to be refused.
    bool refuses(std::string_view id, std::string_view url) const {
        for (const std::string& r : refuse) {
            std::string_view pattern = r;
            if (!pattern.empty() && pattern.back() == '*') {
                pattern.remove_suffix(1);
                if (id.substr(0, pattern.size()) == pattern ||
                    url.substr(0, pattern.size()) == pattern)
                    return true;
            } else if (pattern == id || pattern == url) {
                return true;
            }
        }
        return false;
    }
};

} // namespace zd::sim
