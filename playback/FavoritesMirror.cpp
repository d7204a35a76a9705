/*
 * Copies one player's eight favourite slots into a row of a dataset table, and reads a row back
 * into slots. Each slot has six columns, named by the field plus its 1-based slot number.
 * mirrorFavorites walks the cursor to the row whose Mac matches, then edits and posts all six
 * columns of all eight slots in one change. slotsInRow reads the cursor's current row without
 * moving it.
 */
#include "playback/FavoritesMirror.h"

#include "platform/text/AsciiCase.h"

#include <exception>
#include <string>

namespace zd {

namespace {

// Slot index 0 with "Title" gives "Title1", and index 7 gives "Title8".
std::string fieldName(const char* name, std::size_t slot) {
    return name + std::to_string(slot + 1);
}

// Walks from the first row and stops on the match, leaving the cursor there; without a match it
// ends at eof.
bool findRow(ds::Table& favorites, std::string_view mac) {
    for (favorites.first(); !favorites.eof(); favorites.next()) {
        if (text::equalsIgnoringAsciiCase(favorites.fieldByName("Mac").asString(), mac)) {
            return true;
        }
    }
    return false;
}

void writeSlot(ds::Table& t, std::size_t i, const std::optional<Favorite>& slot) {
    ds::Field& title = t.fieldByName(fieldName("Title", i));
    ds::Field& var = t.fieldByName(fieldName("Var", i));
    ds::Field& counter = t.fieldByName(fieldName("Counter", i));
    ds::Field& parent = t.fieldByName(fieldName("Parent", i));
    ds::Field& url = t.fieldByName(fieldName("URL", i));
    ds::Field& vol = t.fieldByName(fieldName("Vol", i));
    if (!slot) {
        // An empty slot clears all six fields, so it reads back as empty in slotsInRow.
        for (ds::Field* f : {&title, &var, &counter, &parent, &url, &vol}) {
            f->clear();
        }
        return;
    }
    title.setAsString(slot->Title);
    var.setAsString(slot->Var);
    counter.setAsInteger(slot->Counter);
    parent.setAsString(slot->Parent);
    url.setAsString(slot->URL);
    vol.setAsInteger(slot->Vol);
}

} // namespace

bool mirrorFavorites(ds::Table& favorites, std::string_view mac, const FavoriteSlots& slots) {
    if (mac.empty() || !favorites.isOpen()) {
        return false;
    }
    try {
        if (!findRow(favorites, mac)) {
            return false;
        }
        // One edit/post pair covers all 48 fields, so the row is changed in a single post.
        favorites.edit();
        for (std::size_t i = 0; i < slots.size(); ++i) {
            writeSlot(favorites, i, slots[i]);
        }
        favorites.post();
        return true;
    } catch (const std::exception&) {
        // cancel() may itself throw; that is swallowed so the function still returns false and
        // does not throw.
        try {
            favorites.cancel();
        } catch (...) {
        }
        return false;
    }
}

FavoriteSlots slotsInRow(const ds::Table& favorites) {
    FavoriteSlots slots;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        const ds::Field& title = favorites.fieldByName(fieldName("Title", i));
        const ds::Field& var = favorites.fieldByName(fieldName("Var", i));
        // A slot counts as filled when Title or Var holds a value; the other four fields are then
        // read as they are.
        if (title.isNull() && var.isNull()) {
            continue;
        }
        slots[i] = Favorite{
            .Title = title.asString(),
            .Var = var.asString(),
            .Counter = favorites.fieldByName(fieldName("Counter", i)).asInteger(),
            .Parent = favorites.fieldByName(fieldName("Parent", i)).asString(),
            .URL = favorites.fieldByName(fieldName("URL", i)).asString(),
            .Vol = favorites.fieldByName(fieldName("Vol", i)).asInteger(),
        };
    }
    return slots;
}

} // namespace zd
