// Describes 100,000 action rows against a project lookup of 10,000 members and prints rows
// per second: the walk over the rows with each table's description rule, next to the same
// walk with no rule (what the table engine costs on its own).
#include "project/TDataModuleMRV.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace ds = zd::ds;
using zd::project::TDataModuleMRV;

namespace {

constexpr int kMembers = 10'000;
constexpr int kRows = 100'000;
constexpr int kRuns = 5;

std::string memberId(int i) {
    char id[16];
    std::snprintf(id, sizeof id, "M%05d", i);
    return id;
}

void fillLookup(ds::Table& lookup) {
    std::vector<int> order(kMembers);
    for (int i = 0; i < kMembers; ++i) {
        order[std::size_t(i)] = i;
    }
    std::shuffle(order.begin(), order.end(), std::mt19937(7));
    lookup.createDataSet();
    for (const int i : order) {
        lookup.append();
        lookup.fieldByName("MemberID").setAsString(memberId(i));
        lookup.fieldByName("Group").setAsInteger(i % 16);
        lookup.fieldByName("Address").setAsInteger(i % 256);
        lookup.fieldByName("Name").setAsString("Member " + std::to_string(i));
        lookup.post();
    }
}

// Rows of a realistic mix: 90 % targets in the lookup, 5 % unknown ones, 3 % data targets,
// 2 % without a target; every function and flank.
void fillActions(ds::Table& actions) {
    const ds::Handler rule = actions.definition().onCalcFields;
    actions.setOnCalcFields({}); // filling is not what is measured
    actions.createDataSet();
    std::mt19937 random(11);
    for (int i = 0; i < kRows; ++i) {
        const int pick = int(random() % 100);
        std::string target;
        if (pick < 90) {
            target = memberId(int(random() % kMembers));
        } else if (pick < 95) {
            char unknown[16];
            std::snprintf(unknown, sizeof unknown, "X%d", i);
            target = unknown;
        } else if (pick < 98) {
            target = "DATAW";
        }
        actions.append();
        actions.fieldByName("ActionID").setAsString(target);
        actions.fieldByName("Function").setAsInteger(int(random() % 16) * 16);
        actions.fieldByName("ActionNr").setAsInteger(i);
        if (ds::Field* flank = actions.findField("Flank")) {
            flank->setAsInteger(int(random() % 11));
        }
        actions.fieldByName("DataAd").setAsInteger(12);
        actions.fieldByName("DataGr").setAsInteger(3);
        actions.fieldByName("DataName").setAsString("Doel");
        actions.post();
    }
    actions.setOnCalcFields(rule);
}

// Rows per second of one walk over every row, reading the described name of each.
double walk(ds::Table& actions) {
    std::size_t nameBytes = 0;
    int rows = 0;
    const auto start = std::chrono::steady_clock::now();
    for (actions.first(); !actions.eof(); actions.next()) {
        nameBytes += actions.fieldByName("AName").asString().size();
        ++rows;
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    if (rows != kRows || (nameBytes == 0 && actions.definition().onCalcFields)) {
        std::fprintf(stderr, "%s: walked %d rows\n", actions.name().c_str(), rows);
        std::exit(1);
    }
    return rows / took.count();
}

void report(const char* label, ds::Table& actions) {
    std::vector<double> rates;
    for (int run = 0; run < kRuns; ++run) {
        rates.push_back(walk(actions));
    }
    std::sort(rates.begin(), rates.end());
    std::printf("%-44s %12.0f rows/s (median %.0f)\n", label, rates.back(), rates[kRuns / 2]);
}

} // namespace

int main() {
    TDataModuleMRV dm(std::filesystem::temp_directory_path() / "zd-bench-no-ini-here");
    fillLookup(dm.cdsLookup1);
    std::printf("describe %d action rows against a lookup of %d members, best of %d walks\n", kRows,
                kMembers, kRuns);

    struct Subject {
        const char* label;
        ds::Table& table;
    };
    const Subject subjects[] = {
        {"cdsPIR, shared rule (DescribeAction)", dm.cdsPIR},
        {"cdsPSH, input module rule", dm.cdsPSH},
        {"cdsSWC, relay rule", dm.cdsSWC},
    };
    for (const Subject& s : subjects) {
        fillActions(s.table);
        report(s.label, s.table);
    }

    // the same walk without any description: the table engine alone
    const ds::Handler rule = dm.cdsPIR.definition().onCalcFields;
    dm.cdsPIR.setOnCalcFields({});
    report("cdsPIR, no description (engine walk only)", dm.cdsPIR);
    dm.cdsPIR.setOnCalcFields(rule);
    return 0;
}
