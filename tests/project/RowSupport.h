#pragma once

#include "platform/dataset/Table.h"

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace zd::project::test {

namespace ds = zd::ds;

// How cell() shows a null value, distinct from "" and "0".
inline constexpr const char* kNull = "(null)";

// The current row's value of `field` as text, kNull when it is null.
inline std::string cell(const ds::Table& t, std::string_view field) {
    const ds::Value v = t.fieldByName(field).value();
    return v.isNull() ? std::string(kNull) : v.toString();
}

using Assignments = std::initializer_list<std::pair<const char*, ds::Value>>;

// Starts a new row, assigns `values` in order and posts it; the row stays current.
inline void appendRow(ds::Table& t, Assignments values) {
    t.append();
    for (const auto& [field, value] : values) {
        t.fieldByName(field).setValue(value);
    }
    t.post();
}

// A member row of a lookup (cdsLookup1, cdsMTLookup1, cdsMembers).
inline void addMember(ds::Table& t, const char* memberId, int group, int address, const char* name,
                      bool on = false) {
    t.append();
    t.fieldByName("MemberID").setAsString(memberId);
    t.fieldByName("Group").setAsInteger(group);
    t.fieldByName("Address").setAsInteger(address);
    t.fieldByName("Name").setAsString(name);
    if (ds::Field* onOff = t.findField("On_Off")) {
        onOff->setAsBoolean(on);
    }
    t.post();
}

} // namespace zd::project::test
