#pragma once

// The keyboard map of the main window as data: which keys do what, with the Dutch texts the
// "Sneltoetsen" help window shows. The window installs one shortcut per key with a loop over
// `shortcuts()` and calls the handler named by each entry's action.

#include <QKeySequence>
#include <QList>
#include <QString>
#include <vector>

namespace zd {

enum class ShortcutAction {
    Back,          // the back step: the previous level of the item list
    PlayPause,     // play when paused or stopped, pause when playing
    VolumeUp,      // volume up by kVolumeStep
    VolumeDown,    // volume down by kVolumeStep
    Mute,          // mute on or off
    LoadPlayers,   // "Laad players": a new player search
    Quit,          // end the program
    StoreFavorite, // store the item list's current entry in favourite slot `slot`
};

struct Shortcut {
    ShortcutAction action;
    int slot = 0;             // StoreFavorite: 1..8; otherwise 0
    QList<QKeySequence> keys; // every key that does it
    QString keyText;          // the keys as the help window names them, in Dutch
    QString description;      // what it does, in Dutch
};

// Every window shortcut, in the order the help window lists them. The same object every call.
const std::vector<Shortcut>& shortcuts();

// Keys the lists and the find field handle themselves (not window shortcuts), for the help
// window: key text and description, in Dutch.
struct KeyHelp {
    QString keyText;
    QString description;
};
const std::vector<KeyHelp>& listKeys();

// How far one volume key moves the volume.
inline constexpr int kVolumeStep = 5;

// The volume after a volume key: `level` moved by `delta`, kept to 0..100.
int steppedVolume(int level, int delta);

} // namespace zd
