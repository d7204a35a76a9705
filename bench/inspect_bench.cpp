// Writes a project folder of 10,000 members and 100,000 actions with the tables of the project
// data module, then times zonedeck-project members, actions and check on it, in each output
// form. Prints seconds per run (best and slowest of the runs) and the size of the output.
#include "project/TDataModuleMRV.h"
#include "projectserver/tool/ProjectTool.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <pugixml.hpp>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace ds = zd::ds;
namespace fs = std::filesystem;
using zd::project::TDataModuleMRV;

namespace {

// Every member id, every drawn target and the number of actions per member derive from this count,
// and memberId's five-digit form holds up to M99999.
constexpr int kMembers = 10'000;
// Each timed command runs this many times; the sorted times then give best as front and slowest as
// back.
constexpr int kRuns = 3;

// Zero-padded, so 42 gives "M00042" and ids sort in number order; i is taken to be from 0 to
// 99,999 for the five digits.
std::string memberId(int i) {
    char id[16];
    std::snprintf(id, sizeof id, "M%05d", i);
    return id;
}

// `prefix` followed by the decimal digits of `n`.
std::string numbered(const char* prefix, int n) {
    // Thirty-two bytes hold the longest use here, "Lid woonkamer " plus five digits; snprintf
    // would cut anything longer instead of overflowing.
    char text[32];
    std::snprintf(text, sizeof text, "%s%d", prefix, n);
    return text;
}

// A target as projects have them: mostly members, some unknown, data targets and none.
std::string target(std::mt19937& random, int row) {
    // pick runs from 0 to 99: 0–89 gives a random member (90 %), 90–94 gives "X" plus the row
    // number (5 %), 95–97 gives "DATAW" (3 %), and 98–99 gives an empty target (2 %); for example,
    // row 7 with pick 92 becomes "X7".
    const int pick = int(random() % 100);
    if (pick < 90) {
        return memberId(int(random() % kMembers));
    }
    if (pick < 95) {
        return numbered("X", row);
    }
    return pick < 98 ? "DATAW" : "";
}

// Each field is derived from i; for example, i = 37 gives group 5, address (37 / 16) % 256 = 2,
// version "FDR1_12" and member type 3.
void addMembers(TDataModuleMRV& dm) {
    static const char* const versions[] = {"SWC_3", "PSH_22", "FDR1_12", "PIR_31", "CLK_81"};
    ds::Table& m = dm.cdsMembers;
    m.createDataSet();
    for (int i = 0; i < kMembers; ++i) {
        m.append();
        m.fieldByName("MemberID").setAsString(memberId(i));
        m.fieldByName("Name").setAsString(numbered("Lid woonkamer ", i));
        m.fieldByName("Group").setAsInteger(i % 16);
        m.fieldByName("Address").setAsInteger((i / 16) % 256);
        m.fieldByName("Version").setAsString(versions[i % 5]);
        m.fieldByName("MemberType").setAsInteger(1 + i % 5);
        // Every tenth member points its ScreenID at the next member, and the last one, 9,990,
        // points to M09991, while i + 1 wraps only for 9,999, which is not a multiple of ten.
        if (i % 10 == 0) {
            m.fieldByName("ScreenID").setAsString(memberId((i + 1) % kMembers));
        }
        m.post();
    }
}

// `count` actions spread over the members, through the table's own insert and post rules.
void addActions(TDataModuleMRV& dm, ds::Table& table, int count, std::mt19937& random) {
    table.createDataSet();
    // Input tables are told apart by having a Switch field, and only they get Switch, Register and
    // Flank values.
    const bool input = table.findField("Switch") != nullptr;
    // count / kMembers rows go to each member: 40,000 gives 4, and 10,000 gives 1; the floor of 1
    // keeps smaller counts from giving none.
    const int perMember = std::max(1, count / kMembers);
    int row = 0;
    // The member cursor only sets how many rows are made before the next member; no member field
    // is written here, and row < count stops the walk early.
    for (dm.cdsMembers.first(); !dm.cdsMembers.eof() && row < count; dm.cdsMembers.next()) {
        for (int k = 0; k < perMember && row < count; ++k, ++row) {
            table.append();
            std::string t = target(random, row);
            // target() is still drawn first, so the shared random stream stays the same; in
            // cdsSWC, row 20 becomes "RELTIM300" and row 40 becomes "PAUZE130".
            if (table.name() == "cdsSWC" && row % 20 == 0) {
                t = row % 40 == 0 ? "PAUZE130" : "RELTIM300";
            }
            table.fieldByName("ActionID").setAsString(t);
            table.fieldByName("Function").setAsInteger(int(random() % 16) * 16);
            table.fieldByName("ActionNr").setAsInteger(42 + k);
            if (input) {
                // k = 7 gives switch 2, register 2; with 30,000 actions in PSH, there are 3 per
                // member, so switch stays 1 there.
                table.fieldByName("Switch").setAsInteger(1 + k / 5);
                table.fieldByName("Register").setAsInteger(k % 5);
                table.fieldByName("Flank").setAsInteger(int(random() % 11));
            }
            table.fieldByName("DataAd").setAsInteger(12);
            table.fieldByName("DataGr").setAsInteger(3);
            table.fieldByName("DataName").setAsString("Doel");
            table.post();
        }
    }
}

// 1,000 buttons on 50 screens with 10 actions each.
void addScreens(TDataModuleMRV& dm, std::mt19937& random) {
    // 50 screens × 20 buttons give 1,000 button rows and 10,000 screen action rows; cdsMTLookup1
    // is created but never filled or saved.
    for (ds::Table* t : {&dm.cdsMTNav, &dm.cdsMTBut, &dm.cdsMTAct, &dm.cdsMTLookup1}) {
        t->createDataSet();
    }
    for (int s = 0; s < 50; ++s) {
        dm.cdsMTNav.append();
        dm.cdsMTNav.fieldByName("Screen").setAsString(numbered("S", s));
        dm.cdsMTNav.fieldByName("Indexer").setAsInteger(s);
        dm.cdsMTNav.post();
        for (int b = 0; b < 20; ++b) {
            dm.cdsMTBut.append();
            // The button name encodes its screen: screen 3, button 7 becomes "B307".
            dm.cdsMTBut.fieldByName("Name").setAsString(numbered("B", s * 100 + b));
            dm.cdsMTBut.fieldByName("ActionID").setAsString(memberId(int(random() % kMembers)));
            dm.cdsMTBut.fieldByName("Indexer").setAsInteger(b);
            dm.cdsMTBut.post();
            for (int a = 0; a < 10; ++a) {
                dm.cdsMTAct.append();
                dm.cdsMTAct.fieldByName("Register").setAsInteger(a);
                // Passing the register as the row means that unknown targets here are only X0 to
                // X9.
                dm.cdsMTAct.fieldByName("ActionID").setAsString(target(random, a));
                dm.cdsMTAct.fieldByName("Function").setAsInteger(48);
                dm.cdsMTAct.post();
            }
        }
    }
}

void writeProject(const fs::path& programDir, const fs::path& dir) {
    TDataModuleMRV dm(programDir);
    // The fixed seed and the fixed order of the fill calls give the same project every run;
    // reordering the calls changes every table after the first change, since they share one
    // stream.
    std::mt19937 random(5);
    addMembers(dm);
    dm.cdsLookup1.createDataSet();
    addActions(dm, dm.cdsSWC, 40'000, random);
    addActions(dm, dm.cdsPSH, 30'000, random);
    addActions(dm, dm.cdsPIR, 10'000, random);
    addActions(dm, dm.cdsFdr1, 10'000, random);
    addScreens(dm, random);
    fs::create_directories(dir);
    // Only these eight tables are written, and cdsLookup1 and cdsMTLookup1 stay in memory only.
    const std::pair<ds::Table*, const char*> files[] = {
        {&dm.cdsMembers, "Members.xml"}, {&dm.cdsSWC, "SWC.xml"},    {&dm.cdsPSH, "PSH.xml"},
        {&dm.cdsPIR, "PIR.xml"},         {&dm.cdsFdr1, "FDR1.xml"},  {&dm.cdsMTNav, "MTNav.xml"},
        {&dm.cdsMTBut, "MTBut.xml"},     {&dm.cdsMTAct, "MTAct.xml"}};
    for (const auto& [table, file] : files) {
        table->saveToFile(dir / file);
    }
}

void time(const fs::path& programDir, const std::vector<std::string>& words) {
    // The tool runs in-process with the program folder as its home, and the words follow.
    std::vector<std::string> args = {"--home", programDir.string()};
    args.insert(args.end(), words.begin(), words.end());
    std::vector<double> seconds;
    std::size_t bytes = 0;
    int code = 0;
    for (int run = 0; run < kRuns; ++run) {
        std::ostringstream out;
        std::ostringstream err;
        const auto start = std::chrono::steady_clock::now();
        // Output goes to string streams, so the timing covers building the text but not printing
        // it.
        code = zd::projecttool::run(args, out, err, programDir);
        seconds.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        // Only the last run's output size and exit code are kept.
        bytes = out.str().size();
    }
    std::sort(seconds.begin(), seconds.end());
    std::string what;
    // The label skips the --home pair and prints the project path as DIR; for example, {"actions",
    // dir, "--csv"} prints "actions DIR --csv".
    for (std::size_t i = 2; i < args.size(); ++i) {
        if (i > 2) {
            what += ' ';
        }
        what += i == 3 ? std::string("DIR") : args[i];
    }
    std::printf("%-22s %6.3f s best  %6.3f s slowest  exit %d  %6.1f MB out\n", what.c_str(),
                seconds.front(), seconds.back(), code, double(bytes) / 1e6);
}

// What reading the files costs without the model: each table file parsed by pugixml, every
// row's attributes visited.
void timeXmlParse(const fs::path& dir) {
    std::vector<double> seconds;
    std::size_t attributes = 0;
    for (int run = 0; run < kRuns; ++run) {
        const auto start = std::chrono::steady_clock::now();
        attributes = 0;
        // Every entry of the folder is parsed, which here means only the eight saved table files.
        for (const auto& e : fs::directory_iterator(dir)) {
            pugi::xml_document doc;
            if (!doc.load_file(e.path().c_str())) {
                std::fprintf(stderr, "cannot parse %s\n", e.path().c_str());
                continue;
            }
            // A file without DATAPACKET or ROWDATA yields pugixml's empty node, so its loop simply
            // visits nothing.
            for (const pugi::xml_node row : doc.child("DATAPACKET").child("ROWDATA").children()) {
                for (const pugi::xml_attribute a : row.attributes()) {
                    // Only attributes with a non-empty value are counted.
                    attributes += a.value()[0] != 0 ? 1 : 0;
                }
            }
        }
        seconds.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(seconds.begin(), seconds.end());
    std::printf("%-22s %6.3f s best  %6.3f s slowest  (%zu values)\n", "pugixml parse only",
                seconds.front(), seconds.back(), attributes);
}

} // namespace

// With a folder argument the project is written there and kept, to try the tool on by hand.
int main(int argc, char** argv) {
    // mkdtemp replaces the X's in place; it is used only when no folder argument is given.
    char pattern[] = "/tmp/zd-inspect-bench-XXXXXX";
    const bool keep = argc > 1;
    if (!keep && ::mkdtemp(pattern) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    // With an argument, the folder is used as given, created if missing, and left in place at the
    // end.
    const fs::path root = keep ? fs::path(argv[1]) : fs::path(pattern);
    const fs::path programDir = root / "program";
    const fs::path project = root / "Villa";
    fs::create_directories(programDir);

    // The timing covers building the tables in memory and saving them.
    const auto start = std::chrono::steady_clock::now();
    writeProject(programDir, project);
    std::uintmax_t size = 0;
    for (const auto& e : fs::directory_iterator(project)) {
        size += e.file_size();
    }
    std::printf("project: %d members, 100000 actions, %.1f MB of table files, written in %.1f s\n",
                kMembers, double(size) / 1e6,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());

    const std::string dir = project.string();
    // The plain parse runs first, as the floor that the tool's own reading is compared against.
    timeXmlParse(project);
    time(programDir, {"members", dir});
    time(programDir, {"actions", dir});
    time(programDir, {"actions", dir, "--json"});
    time(programDir, {"actions", dir, "--csv"});
    time(programDir, {"actions", dir, "SWC"});
    time(programDir, {"actions", dir, "--member", "M05000"});
    time(programDir, {"check", dir});
    time(programDir, {"check", dir, "--json"});

    if (!keep) {
        fs::remove_all(root);
    }
    return 0;
}
