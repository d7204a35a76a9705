/*
 * Builds the window's shortcut table once and hands out the same vector on every call, alongside
 * the help-only table of list keys and the clamp for a volume step. makeShortcuts fixes the order
 * the help window follows: the seven fixed actions first, then the eight favourite slots.
 */
#include "app/Shortcuts.h"

#include <algorithm>

namespace zd {

namespace {

std::vector<Shortcut> makeShortcuts() {
    std::vector<Shortcut> all = {
        {ShortcutAction::Back,
         0,
         {QKeySequence(Qt::Key_Backspace), QKeySequence(Qt::ALT | Qt::Key_Left)},
         QStringLiteral("Backspace, Alt+Pijl links"),
         QStringLiteral(
             "Terug naar het vorige niveau van de lijst (ook de terugknop van de muis)")},
        {ShortcutAction::PlayPause,
         0,
         {QKeySequence(Qt::Key_Space)},
         QStringLiteral("Spatie"),
         QStringLiteral("Afspelen of pauzeren")},
        {ShortcutAction::VolumeUp,
         0,
         {QKeySequence(Qt::CTRL | Qt::Key_Up)},
         QStringLiteral("Ctrl+Pijl omhoog"),
         QStringLiteral("Volume 5 hoger")},
        {ShortcutAction::VolumeDown,
         0,
         {QKeySequence(Qt::CTRL | Qt::Key_Down)},
         QStringLiteral("Ctrl+Pijl omlaag"),
         QStringLiteral("Volume 5 lager")},
        {ShortcutAction::Mute,
         0,
         {QKeySequence(Qt::Key_M)},
         QStringLiteral("M"),
         QStringLiteral("Geluid uit of weer aan")},
        {ShortcutAction::LoadPlayers,
         0,
         {QKeySequence(Qt::Key_F5)},
         QStringLiteral("F5"),
         QStringLiteral("Laad players: opnieuw naar players zoeken")},
        {ShortcutAction::Quit,
         0,
         {QKeySequence(Qt::CTRL | Qt::Key_Q)},
         QStringLiteral("Ctrl+Q"),
         QStringLiteral("Zonedeck afsluiten")},
    };
    // Slots 1 to 8 become Ctrl+1 to Ctrl+8 by offsetting Qt::Key_0, which relies on the digit keys
    // being consecutive in Qt::Key. Slot 3 gives Key_0 + 3, that is Key_3, with the text "Ctrl+3".
    for (int slot = 1; slot <= 8; ++slot) {
        const QString n = QString::number(slot);
        all.push_back({ShortcutAction::StoreFavorite,
                       slot,
                       {QKeySequence(QKeyCombination(Qt::ControlModifier,
                                                     static_cast<Qt::Key>(Qt::Key_0 + slot)))},
                       QStringLiteral("Ctrl+") + n,
                       QStringLiteral("Het gekozen item bewaren als favoriet ") + n});
    }
    return all;
}

} // namespace

const std::vector<Shortcut>& shortcuts() {
    // A function-local static: built on the first call, with initialisation the language makes
    // thread-safe, then returned by reference on every later call.
    static const std::vector<Shortcut> all = makeShortcuts();
    return all;
}

// Help text only; the window installs no shortcut from this table.
const std::vector<KeyHelp>& listKeys() {
    static const std::vector<KeyHelp> keys = {
        {QStringLiteral("Tab, Shift+Tab"),
         QStringLiteral("Naar het volgende of vorige onderdeel: zones, bronnen, items, "
                        "bediening, volume")},
        {QStringLiteral("Pijltjes, Enter"),
         QStringLiteral("Kiezen in de zonelijst en de itemlijst")},
        {QStringLiteral("Typen in de itemlijst"),
         QStringLiteral("Zoeken: alleen de items met die tekst blijven staan")},
        {QStringLiteral("Esc"), QStringLiteral("Zoeken wissen")},
    };
    return keys;
}

int steppedVolume(int level, int delta) {
    // Level 98 with delta +5 gives 100, and level 3 with delta -5 gives 0.
    return std::clamp(level + delta, 0, 100);
}

} // namespace zd
