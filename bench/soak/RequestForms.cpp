/*
 * Recognises which catalogue request a received line is, using two lookups that the constructor
 * builds once. Requests with no variable part, or with values from a short list, are composed for
 * every value and stored whole in exact_, each mapped to its name. Requests with free values are
 * composed once with marker values, and addTemplate cuts each result into fixed text pieces and
 * typed value slots. match tries the exact map first, then each slotted form in order through
 * matches, which backtracks over where each value may end.
 */
#include "bench/soak/RequestForms.h"

#include "control/RequestCatalogue.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <set>
#include <stdexcept>

namespace zd::soak {

namespace rc = zd::RequestCatalogue;

namespace {

// Stand-ins that no fixed piece of the catalogue holds.
constexpr std::string_view kUrl = "\x01U\x01";
constexpr std::string_view kVar = "\x01V\x01";
constexpr std::string_view kParent = "\x01P\x01";
constexpr std::string_view kMember = "\x01M\x01";
constexpr std::string_view kChannel = "\x01C\x01";
// addTemplate finds this number in a composed line by its decimal text and turns it into the Index
// slot.
constexpr int kIndex = 918273645;

// Bytes below 0x20, and DEL. The cast to unsigned char keeps bytes of 0x80 and above from counting
// as control, since they are negative where char is signed.
bool isControl(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7F;
}

bool noControl(std::string_view v) {
    return std::none_of(v.begin(), v.end(), isControl);
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Accepts either letter case, so a 12-character member in upper or lower case fits.
bool isHex(char c) {
    return isDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

} // namespace

// Fills exact_ before forms_. match consults them in this order, so a line that is a whole
// composed request gets that name even if some form would also fit it.
RequestForms::RequestForms() {
    const std::pair<const char*, std::string> fixed[] = {
        {"BrowseTopLevel", rc::BrowseTopLevel()}, {"QueryVolume", rc::QueryVolume()},
        {"QueryInfo", rc::QueryInfo()},           {"InvokePlay", rc::InvokePlay()},
        {"InvokePause", rc::InvokePause()},       {"InvokeStop", rc::InvokeStop()},
        {"SetMuteOn", rc::SetMuteOn()},           {"SetMuteOff", rc::SetMuteOff()},
    };
    for (const auto& [name, line] : fixed) {
        exact_.emplace(line, name);
    }
    // The categories, and a title that is none of them (the fallback line).
    for (const char* category : {"artists", "albums", "genres", "Artists", "anything else"}) {
        // The five titles share one name, and each composed line is its own key. If two titles
        // compose to the same line, emplace keeps the first.
        exact_.emplace(rc::BrowseLibraryCategory(category), "BrowseLibraryCategory");
    }
    // Composes the 101 levels from 0 to 100 inclusive, so a volume line outside that range matches
    // nothing.
    for (int level = 0; level <= 100; ++level) {
        exact_.emplace(rc::SetVolume(level), "SetVolume");
    }
    // addTemplate throws std::logic_error when two values meet with no text between them, so a
    // catalogue change of that kind stops construction.
    addTemplate("BrowseSource", rc::BrowseSource(kUrl));
    addTemplate("BrowseWithContext", rc::BrowseWithContext(kUrl, kVar, kIndex, kParent, kMember));
    addTemplate("PlayWithContext", rc::PlayWithContext(kVar, kIndex, kParent, kMember));
    addTemplate("CloseChannel", rc::CloseChannel(kChannel));
}

// Scans left to right, and at each step the marker nearest after `at` wins. The text before it
// becomes a Text element and the marker becomes its slot. For example, a composed line of text A,
// the url marker and text B gives Text A, Url, Text B.
void RequestForms::addTemplate(std::string name, const std::string& composed) {
    const std::pair<std::string, Slot> standIns[] = {
        {std::string(kUrl), Slot::Url},         {std::string(kVar), Slot::Var},
        {std::string(kParent), Slot::Parent},   {std::string(kMember), Slot::Member},
        {std::string(kChannel), Slot::Channel}, {std::to_string(kIndex), Slot::Index},
    };
    Form form{std::move(name), {}};
    std::size_t at = 0;
    while (at < composed.size()) {
        std::size_t next = std::string::npos;
        const std::pair<std::string, Slot>* which = nullptr;
        for (const auto& s : standIns) {
            const std::size_t p = composed.find(s.first, at);
            // npos is larger than any position, so a marker that is absent never wins. The
            // comparison is strict, so on a tie the marker listed earlier wins.
            if (p < next) {
                next = p;
                which = &s;
            }
        }
        if (which == nullptr) {
            form.elements.push_back({Slot::Text, composed.substr(at)});
            break;
        }
        // A marker at the start, or two markers back to back, adds no empty Text element. The
        // back-to-back case is then rejected below.
        if (next > at) {
            form.elements.push_back({Slot::Text, composed.substr(at, next - at)});
        }
        form.elements.push_back({which->second, {}});
        at = next + which->first.size();
    }
    // A value is cut where the fixed piece after it starts: every value needs one.
    for (std::size_t e = 0; e < form.elements.size(); ++e) {
        // A value at the very end fails too, because matches finds where a value ends by the text
        // that follows it.
        if (form.elements[e].slot != Slot::Text &&
            (e + 1 == form.elements.size() || form.elements[e + 1].slot != Slot::Text)) {
            throw std::logic_error("request form " + form.name + ": a value without text after it");
        }
    }
    forms_.push_back(std::move(form));
}

// Runs a depth-first search. Each Text piece must appear byte for byte at the current position,
// and each value tries every end where the next text occurs. A path succeeds only when it uses up
// the whole line. For example, with Text "a", Index, Text "b" and the line a12b, the value 12 fits
// and "b" then reaches the end.
bool RequestForms::matches(const Form& form, std::string_view line) {
    const auto valueFits = [](Slot slot, std::string_view v) {
        switch (slot) {
        case Slot::Url:
            return noControl(v) && v.find('"') == std::string_view::npos;
        case Slot::Var:
            return !v.empty() && noControl(v);
        case Slot::Parent:
            // The size of at least 2 keeps a lone "{" from passing as both the first and the last
            // byte.
            return v.size() >= 2 && v.front() == '{' && v.back() == '}' && noControl(v);
        case Slot::Index:
            // Accepts "0" but rejects "007" and an empty value.
            return !v.empty() && std::all_of(v.begin(), v.end(), isDigit) &&
                   (v.size() == 1 || v.front() != '0');
        case Slot::Member:
            return v.size() == 12 && std::all_of(v.begin(), v.end(), isHex);
        case Slot::Channel:
            // all_of is true on an empty range, so an empty channel fits.
            return std::all_of(v.begin(), v.end(), isDigit);
        // Text never reaches this switch; it returns false below, like any value that fails its
        // pattern.
        case Slot::Text:
            break;
        }
        return false;
    };
    // Values already taken, so that a slot met twice (the channel) holds one value.
    std::map<Slot, std::string_view> taken;
    // Held in a std::function so that the lambda can call itself.
    const std::function<bool(std::size_t, std::size_t)> from = [&](std::size_t e,
                                                                   std::size_t pos) -> bool {
        if (e == form.elements.size()) {
            return pos == line.size();
        }
        const Element& el = form.elements[e];
        if (el.slot == Slot::Text) {
            return line.substr(pos, el.text.size()) == el.text && from(e + 1, pos + el.text.size());
        }
        // A value runs up to one of the places where the next fixed piece starts (every form
        // has one after each value); each is tried, nearest first.
        const std::string& next = form.elements.at(e + 1).text;
        // Each search restarts one byte past the last hit, so overlapping occurrences of the next
        // text are tried too, nearest first.
        for (std::size_t end = line.find(next, pos); end != std::string_view::npos;
             end = line.find(next, end + 1)) {
            const std::string_view value = line.substr(pos, end - pos);
            const auto seen = taken.find(el.slot);
            // A slot already bound on this path must repeat the same bytes. The close request's
            // second channel place is checked this way.
            if (seen != taken.end() && seen->second != value) {
                continue;
            }
            if (!valueFits(el.slot, value)) {
                continue;
            }
            const bool first = seen == taken.end();
            if (first) {
                taken[el.slot] = value;
            }
            if (from(e + 1, end)) {
                return true;
            }
            // Removes the binding made at this level before the next, longer value is tried, so a
            // failed path leaves no value behind.
            if (first) {
                taken.erase(el.slot);
            }
        }
        return false;
    };
    return from(0, 0);
}

// Returns the name of the first form, in constructor order, that fits the line. Returns an empty
// string when neither lookup fits.
std::string RequestForms::match(std::string_view line) const {
    if (const auto it = exact_.find(line); it != exact_.end()) {
        return it->second;
    }
    for (const Form& form : forms_) {
        if (matches(form, line)) {
            return form.name;
        }
    }
    return {};
}

// Names shared by many exact lines, such as SetVolume with its 101 lines, appear once, sorted by
// the set.
std::vector<std::string> RequestForms::names() const {
    std::set<std::string> all;
    for (const auto& [line, name] : exact_) {
        all.insert(name);
    }
    for (const Form& form : forms_) {
        all.insert(form.name);
    }
    return {all.begin(), all.end()};
}

} // namespace zd::soak
