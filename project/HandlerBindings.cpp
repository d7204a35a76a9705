/*
 * Publishes the module's table event handlers under string names, so table declarations can bind
 * them by name. A static table pairs each name with a pointer to a TDataModuleMRV member function.
 * handler turns a name into a callable bound to this instance, and handlerNames lists the names in
 * table order. Several names share one member function, so one rule serves many tables.
 */
#include "project/TDataModuleMRV.h"

#include <stdexcept>
#include <string>

namespace zd::project {

// Every table handler of the module under its published name. Identical handlers are one
// function listed under each name; the table declarations bind them by these names.
std::span<const TDataModuleMRV::PublishedHandler> TDataModuleMRV::publishedHandlers() {
    using M = TDataModuleMRV;
    // Static storage lasts for the whole program, so the span returned below never dangles.
    // Entries hold pointers to members, not bound calls, so no instance is needed to build the
    // table. Lookup returns the first entry whose name matches exactly and with case, so a later
    // duplicate name would never be reached.
    static constexpr PublishedHandler kHandlers[] = {
        // members and players
        {"cdsMembersBeforePost", &M::cdsMembersBeforePost},
        {"cdsMembersCalcFields", &M::cdsMembersCalcFields},
        {"cdsNuvoPlayersCalcFields", &M::cdsNuvoPlayersCalcFields},
        {"cdsReadOutCalcFields", &M::cdsReadOutCalcFields},
        {"cdsSearchCalcFields", &M::cdsSearchCalcFields},

        // the shared description rule
        {"cdsFdr1CalcFields", &M::actionCalcFields},
        {"cdsPIRCalcFields", &M::actionCalcFields},
        {"cdsCHM8CalcFields", &M::actionCalcFields},
        {"cdsVSNCalcFields", &M::actionCalcFields},
        {"cdsPHOCalcFields", &M::actionCalcFields},
        {"cdsCLSCalcFields", &M::actionCalcFields},
        {"cdsHTDCalcFields", &M::actionCalcFields},
        {"cdsSNGCalcFields", &M::actionCalcFields},
        {"cdsFLGCalcFields", &M::actionCalcFields},
        {"cdsHUECalcFields", &M::actionCalcFields},
        {"cdsPADCalcFields", &M::actionCalcFields},
        {"cdsANMCalcFields", &M::actionCalcFields},
        {"cdsEXTMSGCalcFields", &M::actionCalcFields},
        {"cdsOldRC5CalcFields", &M::actionCalcFields},
        {"cdsOldDimCalcFields", &M::actionCalcFields},

        // description rules of their own
        {"cdsPSHCalcFields", &M::cdsPSHCalcFields},
        {"cdsInOldCalcFields", &M::cdsInOldCalcFields},
        {"cdsSWCCalcFields", &M::cdsSWCCalcFields},
        {"cdsOldLogicCalcFields", &M::cdsOldLogicCalcFields},
        {"cdsCLKCalcFields", &M::cdsCLKCalcFields},

        // owning member on insert
        {"cdsSWCAfterInsert", &M::actionAfterInsert},
        {"cdsFdr1AfterInsert", &M::actionAfterInsert},
        {"cdsPSHAfterInsert", &M::actionAfterInsert},
        {"cdsPIRAfterInsert", &M::actionAfterInsert},
        {"cdsCHM8AfterInsert", &M::actionAfterInsert},
        {"cdsVSNAfterInsert", &M::actionAfterInsert},
        {"cdsPHOAfterInsert", &M::actionAfterInsert},
        {"cdsCLSAfterInsert", &M::actionAfterInsert},
        {"cdsHTDAfterInsert", &M::actionAfterInsert},
        {"cdsSNGAfterInsert", &M::actionAfterInsert},
        {"cdsCLKAfterInsert", &M::actionAfterInsert},
        {"cdsFLGAfterInsert", &M::actionAfterInsert},
        {"cdsHUEAfterInsert", &M::actionAfterInsert},
        {"cdsPADAfterInsert", &M::actionAfterInsert},
        {"cdsANMAfterInsert", &M::actionAfterInsert},
        {"cdsInOldAfterInsert", &M::actionAfterInsert},
        {"cdsOldRC5AfterInsert", &M::actionAfterInsert},
        {"cdsOldDimAfterInsert", &M::actionAfterInsert},
        {"cdsOldLogicAfterInsert", &M::actionAfterInsert},

        // action key, rule A: by action number
        {"cdsSWCBeforePost", &M::actionKeyABeforePost},
        {"cdsFdr1BeforePost", &M::actionKeyABeforePost},
        {"cdsPIRBeforePost", &M::actionKeyABeforePost},
        {"cdsCHM8BeforePost", &M::actionKeyABeforePost},
        {"cdsVSNBeforePost", &M::actionKeyABeforePost},
        {"cdsPHOBeforePost", &M::actionKeyABeforePost},
        {"cdsCLSBeforePost", &M::actionKeyABeforePost},
        {"cdsHTDBeforePost", &M::actionKeyABeforePost},
        {"cdsSNGBeforePost", &M::actionKeyABeforePost},
        {"cdsFLGBeforePost", &M::actionKeyABeforePost},
        {"cdsHUEBeforePost", &M::actionKeyABeforePost},
        {"cdsPADBeforePost", &M::actionKeyABeforePost},
        {"cdsANMBeforePost", &M::actionKeyABeforePost},
        {"cdsOldRC5BeforePost", &M::actionKeyABeforePost},
        {"cdsOldDimBeforePost", &M::actionKeyABeforePost},
        {"cdsOldLogicBeforePost", &M::actionKeyABeforePost},

        // action key, rule B: by input and register
        {"cdsPSHBeforePost", &M::actionKeyBBeforePost},
        {"cdsCLKBeforePost", &M::actionKeyBBeforePost},
        {"cdsInOldBeforePost", &M::actionKeyBBeforePost},

        // screen buttons and their actions
        {"cdsMTButCalcFields", &M::buttonCalcFields},
        {"cdsMTSpeedButCalcFields", &M::buttonCalcFields},
        {"cdsMTCommButCalcFields", &M::buttonCalcFields},
        {"cdsMTActCalcFields", &M::cdsMTActCalcFields},
        {"cdsMTSpeedActCalcFields", &M::screenActionCalcFields},
        {"cdsMTCommActCalcFields", &M::screenActionCalcFields},
        {"cdsMTReactCalcFields", &M::screenActionCalcFields},
        {"cdsMTButAfterInsert", &M::cdsMTButAfterInsert},
        {"cdsMTActAfterInsert", &M::cdsMTActAfterInsert},
        {"cdsMTSpeedActAfterInsert", &M::cdsMTSpeedActAfterInsert},
        {"cdsMTCommActAfterInsert", &M::cdsMTCommActAfterInsert},
        {"cdsMTActBeforePost", &M::cdsMTActBeforePost},
    };
    // The array converts to a span over all of its entries.
    return kHandlers;
}

// Each call scans the table from the start. Table declarations call it while they are being built;
// for example, cdsReadOut binds "cdsReadOutCalcFields" this way.
ds::Handler TDataModuleMRV::handler(std::string_view name) {
    for (const PublishedHandler& published : publishedHandlers()) {
        if (published.name == name) {
            // The lambda captures this as a pointer, so the returned handler must not outlive the
            // module. It calls the member through ->* and passes the table on; for example,
            // "cdsPIRCalcFields" runs actionCalcFields on whichever table fires it.
            return [this, function = published.function](ds::Table& t) { (this->*function)(t); };
        }
    }
    // An unknown name throws std::out_of_range that names it, so a misspelled binding fails while
    // the table declaration is built instead of leaving the event unbound.
    throw std::out_of_range("TDataModuleMRV: no handler named " + std::string(name));
}

// Names come out in table order, one per entry, so a function bound under several names appears
// once for each of them.
std::vector<std::string_view> TDataModuleMRV::handlerNames() {
    std::vector<std::string_view> names;
    for (const PublishedHandler& published : publishedHandlers()) {
        // Each view points into a string literal, so it stays valid after the vector is returned.
        names.push_back(published.name);
    }
    return names;
}

} // namespace zd::project
