/*
 * Member rules of TDataModuleMRV. Thin wrappers forward to free functions of the same name. Other
 * methods create the dimmer add members of one group, check group and address before a post, and
 * fill calculated screen and player fields by looking members up in cdsLookup1. The calc handlers
 * change cdsLookup1's active index and current record as a side effect.
 */
#include "platform/text/FilterLiteral.h"
#include "project/MemberTypes.h"
#include "project/TDataModuleMRV.h"

#include <array>
#include <cstdint>

namespace zd::project {
namespace {

// The dimmer add members of one group, in the order they are added.
constexpr std::array kFdr1AddMemberAddresses{219, 220, 221, 222, 223, 224,
                                             225, 226, 227, 228, 229, 254};

// Sets all three screen fields together, so each exit of the calc handler leaves them matching one
// member or all cleared.
void setScreenFields(ds::Table& members, const ds::Value& address, const ds::Value& group,
                     const ds::Value& name) {
    members.fieldByName("ScreenAddress").setValue(address);
    members.fieldByName("ScreenGroup").setValue(group);
    members.fieldByName("ScreenName").setValue(name);
}

} // namespace

int TDataModuleMRV::FindMemberType(std::string_view MemberVal) const {
    return project::FindMemberType(MemberVal);
}

std::string TDataModuleMRV::FindFactoryMemberText(int FactAddress) const {
    return project::FindFactoryMemberText(FactAddress);
}

std::string TDataModuleMRV::ClearFactoryMemberType(int IncMemberVersion) const {
    return project::ClearFactoryMemberType(IncMemberVersion);
}

std::string TDataModuleMRV::FindFdr1AddMemberText(int address) const {
    return project::FindFdr1AddMemberText(address);
}

// The version number of the member at cdsMembers' current record, taken from its MemberType and
// Version.
int TDataModuleMRV::GetVersionNr() {
    return memberVersionNumber(cdsMembers.fieldByName("MemberType").asInteger(),
                               cdsMembers.fieldByName("Version").asString());
}

int TDataModuleMRV::GetActionVersionNr(std::string_view SelVersion) const {
    return project::GetActionVersionNr(SelVersion);
}

void TDataModuleMRV::CreateFdr1AddMembers(int Grp) {
    // The filter must not stay on when a post is refused half-way.
    struct FilterOff {
        ds::Table& table;
        ~FilterOff() {
            try {
                table.setFiltered(false);
            } catch (const ds::Error&) {
                // a closed table has already reported its own error
            }
        }
    } filterOff{cdsFindAction};

    // An address is skipped when cdsFindAction already holds a record with that Address and Group.
    cdsFindAction.setFiltered(false);
    const std::string group = std::to_string(Grp);
    for (const int address : kFdr1AddMemberAddresses) {
        const std::string addressText = std::to_string(address);
        cdsFindAction.setFilter("Address=" + text::quoteFilterLiteral(addressText) +
                                "and Group=" + text::quoteFilterLiteral(group));
        cdsFindAction.setFiltered(true);
        if (!cdsFindAction.isEmpty()) {
            continue;
        }
        cdsMembers.append();
        cdsMembers.fieldByName("MemberID")
            .setAsString(std::to_string(std::int64_t(Grp) * 1000) + addressText + "Yfad");
        cdsMembers.fieldByName("Address").setAsInteger(address);
        cdsMembers.fieldByName("Group").setAsInteger(Grp);
        cdsMembers.fieldByName("Version").setAsString("Yfad");
        cdsMembers.fieldByName("Name").setAsString(FindFdr1AddMemberText(address));
        // cdsMembersBeforePost can throw here, for example for Grp 16. The loop then stops, and
        // members already posted stay.
        cdsMembers.post();
    }
}

void TDataModuleMRV::cdsMembersBeforePost(ds::Table& DataSet) {
    const int group = DataSet.fieldByName("Group").asInteger();
    // Both bounds are inclusive: groups 0 and 15 and addresses 0 and 255 pass. Throwing ds::Error
    // refuses the post.
    if (group > 15 || group < 0) {
        throw ds::Error("Group not in 0..15");
    }
    const int address = DataSet.fieldByName("Address").asInteger();
    if (address > 255 || address < 0) {
        throw ds::Error("Address not in 0..255");
    }
}

void TDataModuleMRV::cdsMembersCalcFields(ds::Table& DataSet) {
    // With cdsLookup1 closed, the screen fields are not set here, while a failed lookup below sets
    // them to 0, 0 and "".
    if (!cdsLookup1.isOpen()) {
        return;
    }
    const std::string screenId = DataSet.fieldByName("ScreenID").asString();
    if (!screenId.empty()) {
        cdsLookup1.setIndexName("cdsLookup1IndexMemberID");
        // An exact locate is tried first; partialKey is used only when it fails.
        if (cdsLookup1.locate("MemberID", screenId) ||
            cdsLookup1.locate("MemberID", screenId, {.partialKey = true})) {
            setScreenFields(DataSet, cdsLookup1.fieldByName("Address").value(),
                            cdsLookup1.fieldByName("Group").value(),
                            cdsLookup1.fieldByName("Name").value());
            return;
        }
    }
    setScreenFields(DataSet, 0, 0, "");
}

void TDataModuleMRV::cdsNuvoPlayersCalcFields(ds::Table& DataSet) {
    const std::string memberId = DataSet.fieldByName("MemberID").asString();
    int address = 0;
    int group = 0;
    std::string name;
    if (!memberId.empty() && cdsLookup1.isOpen()) {
        cdsLookup1.setIndexName("cdsLookup1IndexMemberID");
        // Only a partial-key locate is tried. Address, Group and Name fall back to 0, 0 and ""
        // when the ID is empty, cdsLookup1 is closed or nothing is found.
        if (cdsLookup1.locate("MemberID", memberId, {.partialKey = true})) {
            address = cdsLookup1.fieldByName("Address").asInteger();
            group = cdsLookup1.fieldByName("Group").asInteger();
            name = cdsLookup1.fieldByName("Name").asString();
        }
    }
    DataSet.fieldByName("Address").setAsInteger(address);
    DataSet.fieldByName("Group").setAsInteger(group);
    DataSet.fieldByName("Name").setAsString(name);
}

} // namespace zd::project
