#include "project/ActionText.h"
#include "project/TDataModuleMRV.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace zd::project {
namespace {

constexpr std::string_view kMobileLookupIndex = "cdsMTLookUp1Index1";

// The first member of `lookup`, in the order of its index `index` (its current order when
// empty), whose MemberID starts with `id`; false, cursor unchanged, when there is none or
// the lookup is closed.
bool findMember(ds::Table& lookup, std::string_view index, const std::string& id) {
    if (!lookup.isOpen()) {
        return false;
    }
    if (!index.empty() && lookup.indexName() != index) {
        lookup.setIndexName(index);
    }
    return lookup.locate("MemberID", id, {.partialKey = true});
}

} // namespace

// A target the mobile lookup does not hold leaves the four fields empty rather than showing
// whichever member the lookup happens to stand on.
void TDataModuleMRV::buttonCalcFields(ds::Table& DataSet) {
    const std::string actionId = DataSet.fieldByName("ActionID").asString();
    if (actionId.empty() || actionId == "EmptyButton") {
        return;
    }
    if (!findMember(cdsMTLookup1, kMobileLookupIndex, actionId)) {
        return;
    }
    DataSet.fieldByName("ActionCapt").setValue(cdsMTLookup1.fieldByName("Name").value());
    DataSet.fieldByName("Active").setValue(cdsMTLookup1.fieldByName("On_Off").value());
    DataSet.fieldByName("IndAd").setValue(cdsMTLookup1.fieldByName("Address").value());
    DataSet.fieldByName("IndGr").setValue(cdsMTLookup1.fieldByName("Group").value());
}

void TDataModuleMRV::cdsMTActCalcFields(ds::Table& DataSet) {
    describeScreenAction(DataSet, cdsMTLookup1, kMobileLookupIndex);
}

void TDataModuleMRV::screenActionCalcFields(ds::Table& DataSet) {
    describeScreenAction(DataSet, cdsLookup1, {});
}

// No range test on Flank: a flank outside the list shows the empty text.
void TDataModuleMRV::describeScreenAction(ds::Table& row, ds::Table& lookup,
                                          std::string_view index) {
    const std::string actionId = row.fieldByName("ActionID").asString();
    if (actionId.empty()) {
        row.fieldByName("Aad").setAsInteger(0);
        row.fieldByName("Agr").setAsInteger(0);
        row.fieldByName("AName").setAsString("");
    } else {
        if (findMember(lookup, index, actionId)) {
            row.fieldByName("Aad").setValue(lookup.fieldByName("Address").value());
            row.fieldByName("Agr").setValue(lookup.fieldByName("Group").value());
            row.fieldByName("AName").setValue(lookup.fieldByName("Name").value());
        } else {
            row.fieldByName("AName").setAsString("Undefined Member");
        }
        row.fieldByName("AFlank").setAsString(
            listEntry(FlankList, row.fieldByName("Flank").asInteger()));
    }
    describeDataTarget(row);
    describeFunction(row);
}

void TDataModuleMRV::cdsMTButAfterInsert(ds::Table& DataSet) {
    DataSet.fieldByName("Screen").setValue(cdsMTNav.fieldByName("Screen").value());
}

void TDataModuleMRV::cdsMTActAfterInsert(ds::Table& DataSet) {
    const ds::Value screen = cdsMTNav.fieldByName("Screen").value();
    const ds::Value button = cdsMTBut.fieldByName("Name").value();
    DataSet.fieldByName("Screen").setValue(screen);
    DataSet.fieldByName("Button").setValue(button);
    DataSet.fieldByName("Name").setAsString(screen.toString() + button.toString());
}

void TDataModuleMRV::cdsMTSpeedActAfterInsert(ds::Table& DataSet) {
    DataSet.fieldByName("Button").setValue(cdsMTSpeedBut.fieldByName("Name").value());
}

void TDataModuleMRV::cdsMTCommActAfterInsert(ds::Table& DataSet) {
    DataSet.fieldByName("Button").setValue(cdsMTCommBut.fieldByName("Name").value());
}

void TDataModuleMRV::cdsMTActBeforePost(ds::Table& DataSet) {
    const int address = DataSet.fieldByName("Aad").asInteger();
    if (address == 0) {
        return;
    }
    DataSet.fieldByName("lsb").setAsInteger(address);
    DataSet.fieldByName("msb").setAsInteger(
        wrap32(std::int64_t(DataSet.fieldByName("Agr").asInteger()) +
               DataSet.fieldByName("Function").asInteger()));
}

} // namespace zd::project
