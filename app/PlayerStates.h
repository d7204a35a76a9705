#pragma once

// The state objects of the player window, one each, created before the main window and
// outliving it: the window binds to them, the controllers write them, other front ends read
// them (and may drive the controllers). See docs/ARCHITECTURE.md for who writes what.

#include "app/FavoritesState.h"
#include "app/ScreenState.h"
#include "browse/LevelState.h"
#include "control/ConnectionState.h"
#include "discovery/ZoneList.h"
#include "playback/NowPlayingState.h"
#include "playback/SleepState.h"

namespace zd {

struct PlayerStates {
    ZoneList zones;             // zone list, IPList, MacList, the chosen zone
    ConnectionState connection; // ChannelNr, ClosingChannels, the poll, the last answers
    LevelState level;           // item list entries, LibItems, source buttons
    NowPlayingState nowPlaying; // title, subtitle, cover, transport images, volume, mute
    SleepState countdown;       // SleepTimerValue, SleepTimerVar, the label
    ScreenState screen;         // which panels and the waiting overlay show
    FavoritesState favorites;   // the chosen zone's filled favourite slots
};

} // namespace zd
