#pragma once

// The request forms of the catalogue, to check lines a player received against. Each form is
// built by composing the catalogue's own function with stand-in values and cutting the line at
// them, so the fixed pieces are the catalogue's bytes and only the values are patterns:
//   url       no double quote, no control character (may be empty)
//   var       the row text: at least one character, no control character
//   parent    the level parent: starts with '{' and ends with '}', no control character
//   index     a decimal number without sign or leading zeros
//   member    the zone's MAC, 12 hexadecimal characters
//   channel   decimal digits (may be empty), the same at both places of a close request
// Forms whose values come from a short list (library categories, volume levels 0..100) are
// composed for every value and compared whole. Qt-free.

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace zd::soak {

class RequestForms {
public:
    RequestForms();

    // The name of the catalogue request `line` is (without its line end), byte for byte, or
    // an empty string when it is none of them.
    std::string match(std::string_view line) const;

    // Every form's name, for tallies.
    std::vector<std::string> names() const;

private:
    enum class Slot { Text, Url, Var, Parent, Index, Member, Channel };
    struct Element {
        Slot slot = Slot::Text;
        std::string text; // Slot::Text only
    };
    struct Form {
        std::string name;
        std::vector<Element> elements;
    };

    void addTemplate(std::string name, const std::string& composed);
    static bool matches(const Form& form, std::string_view line);

    std::map<std::string, std::string, std::less<>> exact_; // line -> name
    std::vector<Form> forms_;
};

} // namespace zd::soak
