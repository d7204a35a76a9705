#pragma once

// Every request line the program sends to a player, exactly as the player expects it. Lines are
// composed by plain concatenation: values go in as held, without escaping (a value holding a
// double quote makes a line that is no valid JSON; it is sent unchanged all the same). The
// spacing of each fixed piece is part of the line. Lines carry no line end; the sender adds
// CR LF.

#include <string>
#include <string_view>
#include <vector>

namespace zd::RequestCatalogue {

std::string BrowseTopLevel();
std::string QueryVolume();
std::string QueryInfo();
std::string InvokePlay();
std::string InvokePause();
std::string InvokeStop();
std::string SetMuteOn();
std::string SetMuteOff();

// Browses the source behind a top-level row; `url` is that row's URL field.
std::string BrowseSource(std::string_view url);

// Browses a library category. `category` is the clicked row's title: lower-cased, it picks
// artists, albums or genres; any other text browses artists.
std::string BrowseLibraryCategory(std::string_view category);

// The category word BrowseLibraryCategory uses for `category`.
std::string libraryCategoryFor(std::string_view category);

// Follows a row that is not playable, handing the player the row and its level as context.
// `index` is the entry's position in the item list from 0 (header rows included); `memberId`
// is the selected zone's MAC.
std::string BrowseWithContext(std::string_view url, std::string_view var, int index,
                              std::string_view parent, std::string_view memberId);

// Plays a playable row; arguments as for BrowseWithContext.
std::string PlayWithContext(std::string_view var, int index, std::string_view parent,
                            std::string_view memberId);

// Closes browse channel "ch" + `channel`.
std::string CloseChannel(std::string_view channel);

// Sets the volume to `level` (0..100 from the track bar; written in decimal as given).
std::string SetVolume(int level);

// The CloseChannel lines for every entry of `closingChannels`, in order, and empties the list.
std::vector<std::string> takeCloseChannelRequests(std::vector<std::string>& closingChannels);

// A request line as it goes on the wire: the text followed by CR LF.
std::string wireLine(std::string_view request);

} // namespace zd::RequestCatalogue
