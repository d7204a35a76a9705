/*
 * Fills the calculated description fields of action table rows: target address, group and name in
 * Aad, Agr and AName, the function text and, for input modules, the flank text. The shared path
 * looks ActionID up in cdsLookup1, lets DATAW and MISCW rows take their target from their own Data
 * fields, then writes the function text; each module kind's CalcFields handler orders these steps
 * its own way. Read-out rows are decoded from the raw LSB1 and MSB bytes, and the BeforePost
 * handlers compute the module key in field 0.
 */
#include "project/ActionText.h"
#include "project/TDataModuleMRV.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace zd::project {
namespace {

constexpr std::string_view kUndefinedMember = "Undefined Member";
constexpr std::string_view kPushPulse = "PushPulse";
constexpr int kPulseFlank = 5;
constexpr std::string_view kPulseCounter = "Pulsteller";

bool isDataTarget(std::string_view actionId) {
    return actionId == "DATAW" || actionId == "MISCW";
}

std::string actionIdOf(ds::Table& row) {
    return row.fieldByName("ActionID").asString();
}

void setTarget(ds::Table& row, const ds::Value& address, const ds::Value& group,
               const ds::Value& name) {
    row.fieldByName("Aad").setValue(address);
    row.fieldByName("Agr").setValue(group);
    row.fieldByName("AName").setValue(name);
}

// The explicit target of the row's Data fields.
void setDataFieldsTarget(ds::Table& row) {
    setTarget(row, row.fieldByName("DataAd").value(), row.fieldByName("DataGr").value(),
              row.fieldByName("DataName").value());
}

void setPulseCounter(ds::Table& row, std::string_view flankText) {
    // Address and group 0 with the counter name; the dashes replace any flank name set before.
    setTarget(row, 0, 0, kPulseCounter);
    row.fieldByName("AFlank").setAsString(flankText);
}

// Flank text of the input modules: only flanks 0..255 are named, and of those only the ones
// the flank list holds.
void setInputFlank(ds::Table& row, const StringList& flanks) {
    const int flank = row.fieldByName("Flank").asInteger();
    // Flanks outside 0..255 leave AFlank as it was instead of clearing it.
    if (flank >= 0 && flank <= 255) {
        row.fieldByName("AFlank").setAsString(listEntry(flanks, flank));
    }
}

// The flank code of each flank bit pattern of a read-out.
struct FlankBits {
    int bits;
    int flank;
};
constexpr std::array<FlankBits, 8> kReadOutFlanks{
    {{1, 0}, {2, 1}, {3, 2}, {4, 3}, {8, 4}, {32, 5}, {64, 9}, {68, 10}}};

// Patterns the table lacks pass through as their own flank code: 64 gives 9, but 16 stays 16.
int readOutFlank(int bits) {
    for (const FlankBits& f : kReadOutFlanks) {
        if (f.bits == bits) {
            return f.flank;
        }
    }
    return bits;
}

} // namespace

// How a logic table reads its pause codes and numbers its actions.
struct TDataModuleMRV::PauseRule {
    int actionBase;
    int secondsUnit;
    bool relayTimer;
};

// ---------------------------------------------------------------- the shared rule

void TDataModuleMRV::actionCalcFields(ds::Table& DataSet) {
    // The row is kept in CalcDataSet for DescribeAction, which takes no argument.
    CalcDataSet = &DataSet;
    DescribeAction();
}

void TDataModuleMRV::DescribeAction() {
    ds::Table& row = *CalcDataSet;
    // The order matters: describeDataTarget may overwrite the member target, and the function text
    // is written last.
    describeTarget(row);
    describeDataTarget(row);
    describeFunction(row);
}

void TDataModuleMRV::describeTarget(ds::Table& row) {
    const std::string actionId = actionIdOf(row);
    if (actionId.empty()) {
        setTarget(row, 0, 0, "");
        return;
    }
    describeMember(row, actionId);
}

void TDataModuleMRV::describeMember(ds::Table& row, const std::string& id) {
    // With the lookup closed or the member not found, only AName is written; Aad and Agr keep
    // their previous values.
    if (!cdsLookup1.isOpen()) {
        row.fieldByName("AName").setAsString(kUndefinedMember);
        return;
    }
    // The member index is made active before the search, and switched only when another one is
    // active.
    if (cdsLookup1.indexName() != "cdsLookup1IndexMemberID") {
        cdsLookup1.setIndexName("cdsLookup1IndexMemberID");
    }
    if (!cdsLookup1.locate("MemberID", id, {.partialKey = true})) {
        row.fieldByName("AName").setAsString(kUndefinedMember);
        return;
    }
    setTarget(row, cdsLookup1.fieldByName("Address").value(),
              cdsLookup1.fieldByName("Group").value(), cdsLookup1.fieldByName("Name").value());
}

void TDataModuleMRV::describeDataTarget(ds::Table& row) {
    if (isDataTarget(actionIdOf(row))) {
        setDataFieldsTarget(row);
    }
}

void TDataModuleMRV::describeFunction(ds::Table& row) {
    row.fieldByName("Afct").setAsString(
        functionText(FunctionList, row.fieldByName("Function").asInteger()));
}

// ---------------------------------------------------------------- input modules

void TDataModuleMRV::cdsPSHCalcFields(ds::Table& DataSet) {
    const std::string actionId = actionIdOf(DataSet);
    if (!actionId.empty()) {
        // PushPulse is matched as a prefix of ActionID, while DATAW and MISCW must match whole.
        const bool pushPulse = actionId.starts_with(kPushPulse);
        if (pushPulse || isDataTarget(actionId)) {
            setDataFieldsTarget(DataSet);
        } else {
            describeMember(DataSet, actionId);
        }
        setInputFlank(DataSet, FlankList);
        if (DataSet.fieldByName("Flank").asInteger() == kPulseFlank) {
            setPulseCounter(DataSet, "----");
        }
        // Applied again so a PushPulse row at flank 5 keeps its Data target over the pulse
        // counter's, while AFlank stays the dashes.
        if (pushPulse) {
            setDataFieldsTarget(DataSet);
        }
    }
    describeFunction(DataSet);
}

void TDataModuleMRV::cdsInOldCalcFields(ds::Table& DataSet) {
    const std::string actionId = actionIdOf(DataSet);
    if (!actionId.empty()) {
        describeMember(DataSet, actionId);
        setInputFlank(DataSet, FlankList);
    } else if (DataSet.fieldByName("Flank").asInteger() == kPulseFlank) {
        setPulseCounter(DataSet, "---");
    } else {
        setTarget(DataSet, 0, 0, "");
    }
    // An empty ActionID never starts with PushPulse, so this only follows a member lookup.
    if (actionId.starts_with(kPushPulse)) {
        setDataFieldsTarget(DataSet);
    }
    describeDataTarget(DataSet);
    describeFunction(DataSet);
}

// ---------------------------------------------------------------- logic, relay, clock

void TDataModuleMRV::cdsSWCCalcFields(ds::Table& DataSet) {
    // Relay logic: action numbers are shown less 42, pause unit 1 means seconds, and RELTIM codes
    // are described.
    describeLogic(DataSet, {.actionBase = 42, .secondsUnit = 1, .relayTimer = true});
}

void TDataModuleMRV::cdsOldLogicCalcFields(ds::Table& DataSet) {
    // Old logic: action numbers are shown less 65, pause unit 8 means seconds, and RELTIM codes
    // are not described.
    describeLogic(DataSet, {.actionBase = 65, .secondsUnit = 8, .relayTimer = false});
}

// Pause and relay timer codes keep their numbers from character 7 on; a unit or number that
// is not a whole number counts as 0 rather than failing the description.
void TDataModuleMRV::describeLogic(ds::Table& row, const PauseRule& rule) {
    describeTarget(row);
    // Example: ActionNr 50 with base 42 shows 8; subtracting in 64 bits and wrapping keeps a value
    // near the int minimum from overflowing.
    row.fieldByName("AActionNr")
        .setAsInteger(
            wrap32(std::int64_t(row.fieldByName("ActionNr").asInteger()) - rule.actionBase));

    const std::string actionId = actionIdOf(row);
    const std::string_view code(actionId);
    const std::string_view number = code.size() > 6 ? code.substr(6) : std::string_view();
    if (code.starts_with("PAUZE")) {
        const int duration = codeNumber(number);
        // Index 5 holds the unit digit. Example: PAUZE1030 under the relay rule gives Aad 30, Agr
        // 1 and "Internal Pauze: 30 sec"; a bare PAUZE has unit 0 and reads "0 min".
        const int unit = codeNumber(code.substr(5, 1));
        setTarget(row, duration, unit,
                  "Internal Pauze: " + std::to_string(duration) +
                      (unit == rule.secondsUnit ? " sec" : " min"));
    }
    if (rule.relayTimer && code.starts_with("RELTIM")) {
        const int value = codeNumber(number);
        // Example: RELTIM25 gives Aad 25, Agr 0 and "Timer Value: 25".
        setTarget(row, value, 0, "Timer Value: " + std::to_string(value));
    }
    // DATAW and MISCW rows still override the pause or timer target set above.
    describeDataTarget(row);
    describeFunction(row);
}

void TDataModuleMRV::cdsCLKCalcFields(ds::Table& DataSet) {
    describeTarget(DataSet);
    describeDataTarget(DataSet);
    describeFunction(DataSet);
    if (DataSet.fieldByName("Function").asInteger() == 17) {
        DataSet.fieldByName("Afct").setAsString("****");
    }
}

// ---------------------------------------------------------------- read-out and search

// Bit 7 of LSB1 is the on/off state whatever MSB holds: taking 128 off a smaller LSB1 would
// give a negative flank code no flank list has.
void TDataModuleMRV::cdsReadOutCalcFields(ds::Table& DataSet) {
    const int lsb1 = DataSet.fieldByName("LSB1").asInteger();
    // Example: LSB1 130 is on with bits 2, so flank 1; LSB1 68 is off with flank 10.
    const bool on = lsb1 >= 128;
    DataSet.fieldByName("On_Off").setAsBoolean(on);
    DataSet.fieldByName("Flank").setAsInteger(readOutFlank(on ? lsb1 - 128 : lsb1));

    const int msb = DataSet.fieldByName("MSB").asInteger();
    // MSB's high nibble is the function number, stored times 16, and its low nibble is the group.
    // Example: MSB 53 gives Function 48, Group 5 and entry 3 of FunctionList.
    DataSet.fieldByName("Function").setAsInteger(msb / 16 * 16);
    DataSet.fieldByName("Group").setAsInteger(msb % 16);
    DataSet.fieldByName("AFct").setAsString(msb / 16 == 0 ? std::string("-")
                                                          : listEntry(FunctionList, msb / 16));
}

void TDataModuleMRV::cdsSearchCalcFields(ds::Table& DataSet) {
    const std::string memberId = DataSet.fieldByName("MemberID").asString();
    if (memberId.empty()) {
        // A row with no MemberID clears the target, here with the text "0" for address and group.
        setTarget(DataSet, "0", "0", "");
        return;
    }
    describeMember(DataSet, memberId);
}

// ---------------------------------------------------------------- record defaults and keys

void TDataModuleMRV::actionAfterInsert(ds::Table& DataSet) {
    // A new action row takes the MemberID of the current cdsMembers row.
    DataSet.fieldByName("MemberID").setValue(cdsMembers.fieldByName("MemberID").value());
}

namespace {

// Group * 100 + Address of the current member (0 for none).
std::int64_t memberKeyBase(ds::Table& members) {
    // Example: Group 3 and Address 12 give 312.
    return std::int64_t(members.fieldByName("Group").asInteger()) * 100 +
           members.fieldByName("Address").asInteger();
}

// The module key field leads every action table; a text key takes the digits.
void setActionKey(ds::Table& row, std::int64_t key) {
    row.field(0).setAsInteger(wrap32(key));
}

} // namespace

void TDataModuleMRV::actionKeyABeforePost(ds::Table& DataSet) {
    // Example: base 312 with ActionNr 7 gives key 319.
    setActionKey(DataSet, memberKeyBase(cdsMembers) + DataSet.fieldByName("ActionNr").asInteger());
}

void TDataModuleMRV::actionKeyBBeforePost(ds::Table& DataSet) {
    // Five keys per switch from switch 1 on, then the register plus one. Example: base 312, Switch
    // 2 and Register 3 give 312 + 5 + 4 = 321.
    setActionKey(DataSet, memberKeyBase(cdsMembers) +
                              (std::int64_t(DataSet.fieldByName("Switch").asInteger()) - 1) * 5 +
                              DataSet.fieldByName("Register").asInteger() + 1);
}

} // namespace zd::project
