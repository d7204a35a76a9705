// zonedeck-project members, actions and check on project folders written with the tables of
// the project data module.

#include "ProjectFolderBuilder.h"
#include "platform/fs/AtomicFile.h"
#include "projectserver/tool/ProjectTool.h"

#include <gmock/gmock.h>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

namespace zd::inspect::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using json = nlohmann::json;

// Outcome of one run of the tool: its exit code and everything it wrote to standard output and
// standard error.
struct Result {
    int code;
    std::string out;
    std::string err;
};

// The example project: members in and out of range, relay actions on known and unknown
// targets with pause and relay timer codes, input actions with the pulse counter and a
// push-pulse target, an action whose member is missing, a dimmer action on a data target, a
// screen with a button and its actions.
void writeExampleProject(const fs::path& dir, const fs::path& programDir) {
    // The builder is given the program folder, and save writes the project tables into dir. Each
    // member call takes id, group, address, name, version and member type, then extra fields; M8's
    // address 256 and M9's group 16 are out of range, which check reports.
    ProjectFolderBuilder b(programDir);
    auto& dm = b.dm;
    b.member("M1", 2, 17, "Relais keuken", "SWC_3", 1, {{"On_Off", true}});
    b.member("M2", 1, 10, "Drukknop hal", "PSH_22", 3);
    b.member("M3", 0, 5, "Dimmer eetkamer", "FDR1_12", 2, {{"ScreenID", "M1"}});
    b.member("M8", 15, 256, "Adres te hoog", "PIR_31", 5);
    b.member("M9", 16, 3, "Groep te hoog", "CLS_51", 7);

    // Rows added after owner belong to that member. row fills in the derived key fields, while raw
    // stores them as given, so the 999 module id and the zero lsb and msb of the raw rows come out
    // as findings in check.
    b.owner("M1");
    b.row(dm.cdsSWC, {{"ActionNr", 43}, {"ActionID", "M3"}, {"Function", 48}});
    // PAUZE130 and RELTIM300 name no member; the actions view shows them as an internal pause and
    // a relay timer, not as undefined targets.
    b.row(dm.cdsSWC, {{"ActionNr", 44}, {"ActionID", "PAUZE130"}});
    b.row(dm.cdsSWC, {{"ActionNr", 45}, {"ActionID", "RELTIM300"}});
    b.row(dm.cdsSWC, {{"ActionNr", 46}, {"ActionID", "X99"}, {"Function", 16}});
    b.raw(dm.cdsSWC, {{"ActionNr", 47}, {"ActionID", "M2"}, {"SWCModuleID", 999}});

    b.owner("M2");
    b.row(dm.cdsPSH,
          {{"Switch", 1}, {"Register", 0}, {"Flank", 5}, {"ActionID", "M1"}, {"Function", 32}});
    b.row(dm.cdsPSH, {{"Switch", 2},
                      {"Register", 1},
                      {"Flank", 1},
                      {"ActionID", "PushPulse1"},
                      {"DataAd", 12},
                      {"DataGr", 3},
                      {"DataName", "Trapverlichting"}});
    // This raw row sets its own MemberID, M77, which is no member, so it forms a group of its own.
    b.raw(dm.cdsPSH, {{"MemberID", "M77"}, {"Switch", 1}, {"ActionID", "M1"}, {"PshModuleID", 7}});

    b.owner("M3");
    b.row(dm.cdsFdr1, {{"ActionNr", 1},
                       {"ActionID", "DATAW"},
                       {"Function", 48},
                       {"DataAd", 12},
                       {"DataGr", 3},
                       {"DataName", "Keuken"}});

    b.row(dm.cdsMTNav,
          {{"Name", "Main"}, {"Screen", "S1"}, {"Caption", "Woonkamer"}, {"Indexer", 1}});
    b.row(dm.cdsMTBut, {{"Name", "B1"}, {"Caption", "Licht"}, {"ActionID", "M1"}, {"Indexer", 1}});
    // Per the expected output, row derives lsb as the target's address and msb as the function
    // plus the target's group: M1 (group 2, address 17) with function 48 gives 17 and 50.
    b.row(dm.cdsMTAct, {{"Register", 1}, {"ActionID", "M1"}, {"Function", 48}, {"Flank", 4}});
    b.row(dm.cdsMTAct, {{"Register", 2}, {"ActionID", "X5"}, {"lsb", 1}, {"msb", 2}});
    // Stored with lsb and msb 0 where the rule gives 5 (M3's address) and 16 (function 16 plus
    // group 0).
    b.raw(dm.cdsMTAct,
          {{"Register", 3}, {"ActionID", "M3"}, {"Function", 16}, {"lsb", 0}, {"msb", 0}});
    b.save(dir);
}

// The lines of a text, for exact comparisons.
std::vector<std::string> lines(const std::string& text) {
    // getline drops each newline, and a final newline makes no empty line, so the expected raw
    // strings need no trailing newline.
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        out.push_back(line);
    }
    return out;
}

class Inspect : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(programDir);
        writeExampleProject(project, programDir);
    }

    Result tool(std::vector<std::string> args) {
        // Every run uses the test's program folder as home.
        args.insert(args.begin(), {"--home", programDir.string()});
        std::ostringstream out;
        std::ostringstream err;
        const int code = projecttool::run(args, out, err, "/nonexistent");
        return {code, out.str(), err.str()};
    }

    TempDir tmp;
    fs::path programDir = tmp.path() / "program";
    fs::path project = tmp.path() / "Villa";
};

// Every file below `root` with its size, time and content.
std::map<std::string, std::string> snapshot(const fs::path& root) {
    std::map<std::string, std::string> files;
    // Keys are paths relative to root. The modification time is part of each file's value, so
    // touching a file counts as a change as well as altering its bytes, and folders are recorded,
    // so an added one is noticed.
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        const std::string name = fs::relative(e.path(), root).generic_string();
        if (e.is_regular_file()) {
            files[name] = std::to_string(e.last_write_time().time_since_epoch().count()) + " " +
                          readWholeFile(e.path());
        } else {
            files[name] = "(folder)";
        }
    }
    return files;
}

// Splits one CSV line (no line breaks inside fields).
std::vector<std::string> csvFields(const std::string& line) {
    // Starts with one empty field, so an empty line gives one empty field and each comma outside
    // quotes opens another. A doubled quote inside quotes becomes one quote, so a,"b ""c""",d
    // splits into a, b "c" and d.
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
            fields.back() += '"';
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == ',' && !quoted) {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

const json& sectionOf(const json& doc, const std::string& table) {
    for (const json& s : doc.at("sections")) {
        if (s.value("table", "") == table) {
            return s;
        }
    }
    // A missing section throws, so the test fails and names the table.
    throw std::runtime_error("no section " + table);
}

std::vector<std::string> sectionTables(const json& doc) {
    std::vector<std::string> tables;
    for (const json& s : doc.at("sections")) {
        tables.push_back(s.at("table"));
    }
    return tables;
}

TEST_F(Inspect, MembersShowsEveryMemberInGroupAddressOrder) {
    // Sorted by group, then address: M3 (0,5), M2 (1,10), M1 (2,17), M8 (15,256), M9 (16,3);
    // members out of range are still listed.
    const Result r = tool({"members", project.string()});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // ModuleType is the module-type code of the version number; M3's screen fields show M1.
    EXPECT_EQ(lines(r.out), lines(R"(Members.xml (cdsMembers): 5 members
  MemberID  Name             Group  Address  Version  MemberType  ModuleType  ScreenID  ScreenName     ScreenGroup  ScreenAddress
  M3        Dimmer eetkamer      0        5  FDR1_12           2  FDR1        M1        Relais keuken            2             17
  M2        Drukknop hal         1       10  PSH_22            3  PSH                                            0              0
  M1        Relais keuken        2       17  SWC_3             1  SWC                                            0              0
  M8        Adres te hoog       15      256  PIR_31            5  PIR                                            0              0
  M9        Groep te hoog       16        3  CLS_51            7  CLS                                            0              0)"));
}

TEST_F(Inspect, MembersAsJsonAndCsv) {
    const Result j = tool({"members", project.string(), "--json"});
    ASSERT_EQ(j.code, 0) << j.err;
    const json doc = json::parse(j.out);
    EXPECT_EQ(doc.at("command"), "members");
    EXPECT_EQ(doc.at("folder"), project.string());
    EXPECT_EQ(doc.at("problems"), json::array());
    const json& members = sectionOf(doc, "cdsMembers");
    EXPECT_EQ(members.at("file"), "Members.xml");
    EXPECT_EQ(members.at("count"), 5);
    EXPECT_EQ(members.at("rows").at(0),
              json::parse(R"({"MemberID": "M3", "Name": "Dimmer eetkamer", "Group": 0,
                  "Address": 5, "Version": "FDR1_12", "MemberType": 2, "ModuleType": "FDR1",
                  "ScreenID": "M1", "ScreenName": "Relais keuken", "ScreenGroup": 2,
                  "ScreenAddress": 17})"));
    // rows[4] is M9, which has no screen.
    EXPECT_EQ(members.at("rows").at(4).at("ScreenID"), nullptr); // empty, not ""

    // The format option may come before the command.
    const Result c = tool({"--csv", "members", project.string()});
    ASSERT_EQ(c.code, 0) << c.err;
    const auto csv = lines(c.out);
    ASSERT_EQ(csv.size(), 6u);
    EXPECT_EQ(csv[0], "MemberID,Name,Group,Address,Version,MemberType,ModuleType,ScreenID,"
                      "ScreenName,ScreenGroup,ScreenAddress");
    EXPECT_EQ(csv[1], "M3,Dimmer eetkamer,0,5,FDR1_12,2,FDR1,M1,Relais keuken,2,17");
    // Empty screen fields stay empty in CSV, while the screen group and address print as 0.
    EXPECT_EQ(csv[5], "M9,Groep te hoog,16,3,CLS_51,7,CLS,,,0,0");
}

TEST_F(Inspect, ActionsDescribesEveryRowPerMemberAsTheLinksShowThem) {
    // Rows are grouped under their member, AActionNr counts 1 to 5 within the SWC group, and the
    // raw M77 row gets its own group marked as not in Members.xml. Totals: 5 SWC + 1 Fdr1 + 3 PSH
    // + 1 MTNav + 1 MTBut + 3 MTAct = 14 rows in 6 tables.
    const Result r = tool({"actions", project.string()});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(lines(r.out), lines(R"(SWC.xml (cdsSWC): 5 rows
    SWCModuleID  MemberID  ActionNr  ActionID   Function  AActionNr  Aad  Agr  AName                   Afct
  member M1 "Relais keuken" (group 2, address 17)
            260  M1              43  M3               48          1    5    0  Dimmer eetkamer         Set
            261  M1              44  PAUZE130                     2   30    1  Internal Pauze: 30 sec
            262  M1              45  RELTIM300                    3  300    0  Timer Value: 300
            263  M1              46  X99              16          4            Undefined Member        Reset
            999  M1              47  M2                           5   10    1  Drukknop hal

FDR1.xml (cdsFdr1): 1 row
    Fdr1ModuleID  MemberID  ActionNr  ActionID  Function  Aad  Agr  AName   Afct
  member M3 "Dimmer eetkamer" (group 0, address 5)
    6             M3               1  DATAW           48   12    3  Keuken  Set

PSH.xml (cdsPSH): 3 rows
    PshModuleID  MemberID  Switch  Register  ActionNr  ActionID    Function  Flank  Aad  Agr  AName            Afct    AFlank
  member M2 "Drukknop hal" (group 1, address 10)
            111  M2             1         0            M1                32      5    0    0  Pulsteller       Toggle  ----
            117  M2             2         1            PushPulse1                1   12    3  Trapverlichting          Indrukken
  member M77 (not in Members.xml)
              7  M77            1                      M1                            17    2  Relais keuken            Loslaten

MTNav.xml (cdsMTNav): 1 row
  Name  Screen  Caption    Indexer
  Main  S1      Woonkamer        1

MTBut.xml (cdsMTBut): 1 row
    Name  Screen  Caption  Indexer  ActionID  ActionCapt     Active  IndAd  IndGr
  screen S1 "Woonkamer"
    B1    S1      Licht          1  M1        Relais keuken  true       17      2

MTAct.xml (cdsMTAct): 3 rows
    Name  Screen  Button  Register  ActionID  Function  Flank  lsb  msb  Aad  Agr  AName             Afct   AFlank
  button B1 "Licht" on screen S1
    S1B1  S1      B1             1  M1              48      4   17   50   17    2  Relais keuken     Set    Lang drukken
    S1B1  S1      B1             2  X5                           1    2            Undefined Member         Loslaten
    S1B1  S1      B1             3  M3              16           0    0    5    0  Dimmer eetkamer   Reset  Loslaten

14 rows in 6 tables)"));
}

TEST_F(Inspect, ActionsAsJsonKeepGroupsAndTypes) {
    const Result r = tool({"actions", "--json", project.string()});
    ASSERT_EQ(r.code, 0) << r.err;
    const json doc = json::parse(r.out);
    // Sections come in module order.
    EXPECT_EQ(sectionTables(doc), (std::vector<std::string>{"cdsSWC", "cdsFdr1", "cdsPSH",
                                                            "cdsMTNav", "cdsMTBut", "cdsMTAct"}));

    const json& swc = sectionOf(doc, "cdsSWC");
    EXPECT_EQ(swc.at("file"), "SWC.xml");
    ASSERT_EQ(swc.at("groups").size(), 1u);
    EXPECT_EQ(swc.at("groups")[0].at("master"),
              json::parse(R"({"MemberID": "M1", "Name": "Relais keuken", "Group": 2,
                              "Address": 17, "Version": "SWC_3"})"));
    const json& rows = swc.at("groups")[0].at("rows");
    EXPECT_EQ(rows[1].at("AName"), "Internal Pauze: 30 sec");
    // The relay timer's value shows as Aad 300.
    EXPECT_EQ(rows[2].at("Aad"), 300);
    EXPECT_EQ(rows[3].at("AName"), "Undefined Member");
    EXPECT_EQ(rows[3].at("Aad"), nullptr); // empty, not 0
    EXPECT_EQ(rows[3].at("SWCModuleID"), 263);

    const json& psh = sectionOf(doc, "cdsPSH");
    ASSERT_EQ(psh.at("groups").size(), 2u);
    // A group whose member is missing has only its MemberID as master, plus a note.
    EXPECT_EQ(psh.at("groups")[1].at("master"), json::parse(R"({"MemberID": "M77"})"));
    EXPECT_EQ(psh.at("groups")[1].at("note"), "not in Members.xml");
    EXPECT_EQ(psh.at("groups")[0].at("rows")[0].at("AFlank"), "----");

    const json& nav = sectionOf(doc, "cdsMTNav");
    // MTNav rows follow no member or button, so its section has flat rows instead of groups.
    EXPECT_FALSE(nav.contains("groups"));
    EXPECT_EQ(nav.at("rows")[0].at("Caption"), "Woonkamer");
    EXPECT_EQ(sectionOf(doc, "cdsMTBut").at("groups")[0].at("rows")[0].at("Active"), true);
    const json& act = sectionOf(doc, "cdsMTAct").at("groups")[0];
    EXPECT_EQ(act.at("master").at("Name"), "B1");
    EXPECT_EQ(act.at("rows")[0].at("lsb"), 17);
    EXPECT_EQ(act.at("rows")[0].at("msb"), 50);
    EXPECT_EQ(act.at("rows")[0].at("AFlank"), "Lang drukken");
}

TEST_F(Inspect, ActionsAsCsvShareOneHeader) {
    const Result r = tool({"actions", project.string(), "--csv"});
    ASSERT_EQ(r.code, 0) << r.err;
    const auto csv = lines(r.out);
    ASSERT_EQ(csv.size(), 15u); // header and 14 rows
    EXPECT_EQ(csv[0], "Table,ModuleKey,MemberID,SelectionID,Name,Screen,Button,Caption,Switch,"
                      "Register,ActionNr,Indexer,ActionID,Function,Flank,lsb,msb,Group,Address,"
                      "Version,ProjectName,Comfort1,Comfort2,Comfort3,Comfort4,AActionNr,Aad,Agr,"
                      "AName,Afct,AFlank,ActionCapt,Active,IndAd,IndGr");
    // Each row's fields are mapped by header name, and every row must have as many fields as the
    // header.
    const std::vector<std::string> header = csvFields(csv[0]);
    std::vector<std::map<std::string, std::string>> rows;
    for (std::size_t i = 1; i < csv.size(); ++i) {
        const std::vector<std::string> fields = csvFields(csv[i]);
        ASSERT_EQ(fields.size(), header.size()) << csv[i];
        auto& row = rows.emplace_back();
        for (std::size_t c = 0; c < header.size(); ++c) {
            row[header[c]] = fields[c];
        }
    }
    // Row order follows the text view: rows[1] is the second SWC row, rows[5] the only Fdr1 row
    // after the five SWC rows, rows[6] the first PSH row, and rows[13] the last MTAct row, whose
    // msb was stored as 0.
    EXPECT_EQ(rows[1]["Table"], "cdsSWC");
    EXPECT_EQ(rows[1]["ModuleKey"], "261");
    EXPECT_EQ(rows[1]["AName"], "Internal Pauze: 30 sec");
    EXPECT_EQ(rows[5]["Table"], "cdsFdr1");
    EXPECT_EQ(rows[5]["ModuleKey"], "6");
    EXPECT_EQ(rows[6]["AFlank"], "----");
    EXPECT_EQ(rows[13]["Table"], "cdsMTAct");
    EXPECT_EQ(rows[13]["msb"], "0");
}

TEST_F(Inspect, ActionsSelectsTablesAndAMember) {
    struct Case {
        std::vector<std::string> words;
        std::vector<std::string> tables;
        std::size_t rows;
    };
    // Table words match without regard to case and with or without the cds prefix or .xml suffix,
    // and a table named twice shows once, in module order. With --member only that member's rows
    // count: M2 owns the two PSH rows. "--member=M1" is the same option written as one word.
    const Case cases[] = {
        {{"SWC"}, {"cdsSWC"}, 5},
        {{"mtact", "cdsPSH", "PSH.xml"}, {"cdsPSH", "cdsMTAct"}, 6}, // module order, once each
        {{"--member", "M2"}, {"cdsSWC", "cdsFdr1", "cdsPSH"}, 2},    // member tables present
        {{"--member=M1", "SWC"}, {"cdsSWC"}, 5},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"actions", "--json", project.string()};
        args.insert(args.end(), c.words.begin(), c.words.end());
        const Result r = tool(args);
        ASSERT_EQ(r.code, 0) << c.words[0] << ": " << r.err;
        const json doc = json::parse(r.out);
        EXPECT_EQ(sectionTables(doc), c.tables) << c.words[0];
        std::size_t rows = 0;
        for (const json& s : doc.at("sections")) {
            rows += s.at("count").get<std::size_t>();
        }
        EXPECT_EQ(rows, c.rows) << c.words[0];
    }
}

TEST_F(Inspect, ActionsOfAMemberThatIsMissingShowItsRowsAndSaySo) {
    const Result r = tool({"actions", project.string(), "--member", "M77"});
    // Exit code 1 because the member is missing, yet its row is still shown and counted.
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "zonedeck-project: Members.xml: holds no member M77\n");
    EXPECT_THAT(r.out, HasSubstr("  member M77 (not in Members.xml)\n"));
    EXPECT_THAT(r.out, HasSubstr("1 row in 3 tables"));
}

TEST_F(Inspect, WrongArgumentsAreUsageErrors) {
    // Each case is a usage error: exit 2, nothing on standard output and a message on standard
    // error. MTAct rows follow buttons, not members, so --member cannot select them; --member
    // needs a value; members takes no table; check takes no --member; and JSON and CSV exclude
    // each other.
    const std::vector<std::vector<std::string>> cases = {
        {"actions", project.string(), "NOPE"},
        {"actions", project.string(), "Members"},                 // not an action or screen table
        {"actions", project.string(), "MTAct", "--member", "M1"}, // follows no member
        {"actions", project.string(), "--member"},
        {"members"},
        {"members", project.string(), "SWC"},
        {"check", project.string(), "--member", "M1"},
        {"get", "Villa", "--json"},
        {"members", project.string(), "--json", "--csv"},
    };
    for (const auto& args : cases) {
        const Result r = tool(args);
        EXPECT_EQ(r.code, 2) << args.back();
        EXPECT_EQ(r.out, "") << args.back();
        EXPECT_THAT(r.err, HasSubstr("zonedeck-project: ")) << args.back();
    }
    // The message lists the table names that are allowed.
    EXPECT_THAT(tool({"actions", project.string(), "NOPE"}).err,
                HasSubstr("\"NOPE\" is no action or screen table; one of: SWC Fdr1 PSH"));
}

TEST_F(Inspect, CheckReportsRefusedMembersUndefinedTargetsAndWrongKeys) {
    // Findings give exit code 1 with nothing on standard error. The seven are M8's address, M9's
    // group, the undefined targets X99 and X5, the raw SWC key 999 where the rule gives 264, the
    // missing M77, and the raw MTAct bytes.
    const Result r = tool({"check", project.string()});
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(
        lines(r.out),
        lines(
            R"(  File         Table       MemberID  Row                                         Finding
  Members.xml  cdsMembers  M8        Group=15 Address=256                        Address not in 0..255
  Members.xml  cdsMembers  M9        Group=16 Address=3                          Group not in 0..15
  SWC.xml      cdsSWC      M1        ActionNr=46 ActionID=X99                    target "X99" is "Undefined Member"
  SWC.xml      cdsSWC      M1        ActionNr=47 ActionID=M2                     SWCModuleID is 999, its before-post rule gives 264
  PSH.xml      cdsPSH      M77       Switch=1 ActionID=M1                        member M77 is not in Members.xml
  MTAct.xml    cdsMTAct              Screen=S1 Button=B1 Register=2 ActionID=X5  target "X5" is "Undefined Member"
  MTAct.xml    cdsMTAct              Screen=S1 Button=B1 Register=3 ActionID=M3  lsb is 0, its before-post rule gives 5; msb is 0, its before-post rule gives 16

7 findings)"));

    const Result j = tool({"check", project.string(), "--json"});
    EXPECT_EQ(j.code, 1);
    const json doc = json::parse(j.out);
    // rows[3] is the fourth finding, the raw SWC key.
    const json& findings = doc.at("sections").at(0);
    EXPECT_EQ(findings.at("title"), "findings");
    EXPECT_EQ(findings.at("count"), 7);
    EXPECT_EQ(findings.at("rows")[3],
              json::parse(R"({"File": "SWC.xml", "Table": "cdsSWC", "MemberID": "M1",
                  "Row": "ActionNr=47 ActionID=M2",
                  "Finding": "SWCModuleID is 999, its before-post rule gives 264"})"));

    const Result c = tool({"check", project.string(), "--csv"});
    EXPECT_EQ(c.code, 1);
    const auto csv = lines(c.out);
    ASSERT_EQ(csv.size(), 8u);
    EXPECT_EQ(csv[0], "File,Table,MemberID,Row,Finding");
    // CSV wraps a field that holds quotes in quotes and doubles each quote inside it.
    EXPECT_EQ(
        csv[3],
        R"(SWC.xml,cdsSWC,M1,ActionNr=46 ActionID=X99,"target ""X99"" is ""Undefined Member""")");
}

// A project whose every action targets a member or a pause gives exit code 0 in each format: one
// line of text, a count of 0 in JSON, and only the header in CSV.
TEST(InspectClean, ACleanProjectHasNoFindings) {
    TempDir tmp;
    ProjectFolderBuilder b(tmp.path());
    b.member("K1", 3, 40, "Keuken", "SWC_3", 1);
    b.member("K2", 3, 41, "Hal", "FDR1_12", 2);
    b.owner("K1");
    b.row(b.dm.cdsSWC, {{"ActionNr", 43}, {"ActionID", "K2"}, {"Function", 48}});
    b.row(b.dm.cdsSWC, {{"ActionNr", 44}, {"ActionID", "PAUZE25"}});
    b.row(b.dm.cdsOldLogic, {{"ActionNr", 66}, {"ActionID", "PAUZE830"}});
    b.owner("K2");
    b.row(b.dm.cdsFdr1, {{"ActionNr", 1}, {"ActionID", "K1"}, {"Function", 16}});
    b.row(b.dm.cdsEXTMSG, {{"SelectionID", "A"}, {"ActionID", "K1"}});
    b.save(tmp.path() / "Clean");

    const std::string dir = (tmp.path() / "Clean").string();
    for (const std::vector<std::string>& format :
         {std::vector<std::string>{}, {"--json"}, {"--csv"}}) {
        std::vector<std::string> args = {"--home", tmp.path().string(), "check", dir};
        args.insert(args.end(), format.begin(), format.end());
        std::ostringstream out;
        std::ostringstream err;
        EXPECT_EQ(projecttool::run(args, out, err, "/nonexistent"), 0) << err.str();
        if (format.empty()) {
            EXPECT_EQ(out.str(), "no findings\n");
        } else if (format[0] == "--json") {
            EXPECT_EQ(json::parse(out.str()).at("sections")[0].at("count"), 0);
        } else {
            EXPECT_EQ(out.str(), "File,Table,MemberID,Row,Finding\n");
        }
    }
}

TEST_F(Inspect, AnUnreadableFileIsReportedByNameAndTheOthersStillShown) {
    writeFileAtomically(project / "PIR.xml", "<DATAPACKET Version=\"2.0\"><METADATA>");
    // Replaces the 13 characters of ActionNr="43" with ActionNr="zz", so the first SWC row no
    // longer parses, while PIR.xml is cut off mid-document.
    writeFileAtomically(project / "SWC.xml",
                        readWholeFile(project / "SWC.xml")
                            .replace(readWholeFile(project / "SWC.xml").find("ActionNr=\"43\""), 13,
                                     "ActionNr=\"zz\""));

    const Result a = tool({"actions", project.string()});
    EXPECT_EQ(a.code, 1);
    EXPECT_THAT(lines(a.err),
                ElementsAre(HasSubstr("zonedeck-project: SWC.xml: row 1: 'zz' is not a valid"),
                            HasSubstr("zonedeck-project: PIR.xml: ")));
    // The unreadable table is left out, and the others are still shown.
    EXPECT_THAT(a.out, Not(HasSubstr("cdsSWC")));
    EXPECT_THAT(a.out, HasSubstr("PSH.xml (cdsPSH): 3 rows"));
    EXPECT_THAT(a.out, HasSubstr("MTAct.xml (cdsMTAct): 3 rows"));

    const Result j = tool({"actions", project.string(), "--json"});
    EXPECT_EQ(j.code, 1);
    const json problems = json::parse(j.out).at("problems");
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_EQ(problems[0].at("file"), "SWC.xml");
    EXPECT_EQ(problems[0].at("table"), "cdsSWC");
    EXPECT_EQ(problems[1].at("file"), "PIR.xml");

    const Result c = tool({"check", project.string()});
    EXPECT_EQ(c.code, 1);
    EXPECT_EQ(c.err, "");
    // File problems come first, then the member and action findings.
    const auto check = lines(c.out);
    // Ten lines: the header, the two file problems, the five findings left once SWC.xml cannot be
    // read (its two findings drop out), a blank line and the count.
    ASSERT_EQ(check.size(), 10u);
    EXPECT_THAT(check[1], testing::MatchesRegex("  SWC.xml +cdsSWC +row 1: 'zz' is not a valid "
                                                "Integer value for field 'ActionNr'"));
    EXPECT_THAT(check[2], testing::StartsWith("  PIR.xml      cdsPIR "));
    EXPECT_THAT(c.out, HasSubstr("target \"X5\" is \"Undefined Member\"")); // the rest is checked

    // A table named on the command line that is absent is a problem too.
    const Result missing = tool({"actions", project.string(), "CLK", "PSH"});
    EXPECT_EQ(missing.code, 1);
    // A table named on the command line that is missing is reported, and the tool still shows the
    // tables it found.
    EXPECT_EQ(missing.err, "zonedeck-project: CLK.xml: missing from the folder\n");
    EXPECT_THAT(missing.out, HasSubstr("PSH.xml (cdsPSH): 3 rows"));
}

TEST_F(Inspect, WithoutMembersTheActionsStillShowUnderTheirMemberIds) {
    // Without Members.xml no target or owner can be looked up.
    fs::remove(project / "Members.xml");

    const Result m = tool({"members", project.string()});
    EXPECT_EQ(m.code, 1);
    EXPECT_EQ(m.out, "");
    EXPECT_EQ(m.err, "zonedeck-project: Members.xml: missing from the folder\n");

    const Result a = tool({"actions", project.string(), "SWC"});
    EXPECT_EQ(a.code, 1);
    EXPECT_EQ(a.err, "zonedeck-project: Members.xml: missing from the folder\n");
    // With no members every target is undefined, so Aad and Agr stay empty while Function still
    // shows as Set.
    EXPECT_THAT(a.out, HasSubstr("  member M1 (not in Members.xml)\n"
                                 "            260  M1              43  M3               48"
                                 "          1            Undefined Member        Set\n"));

    // Without the members no key can be recomputed, and no action is reported as missing
    // its member; every target is undefined.
    const Result c = tool({"check", project.string(), "--csv"});
    EXPECT_EQ(c.code, 1);
    const auto csv = lines(c.out);
    // The missing members file is the first CSV row after the header.
    EXPECT_EQ(csv[1], "Members.xml,cdsMembers,,,missing from the folder");
    EXPECT_THAT(c.out, Not(HasSubstr("before-post rule gives 264")));
    EXPECT_THAT(c.out, Not(HasSubstr("is not in Members.xml")));
    EXPECT_THAT(c.out, HasSubstr("ActionNr=43 ActionID=M3,\"target \"\"M3\"\" is"));
    // The mobile lookup is empty too, so no screen action has an address to derive its
    // bytes from.
    EXPECT_THAT(c.out, Not(HasSubstr("lsb is 0")));
}

TEST_F(Inspect, AFolderThatCannotBeReadExitsWith2) {
    // A plain file where the folder should be is as unreadable as an absent folder.
    writeFileAtomically(tmp.path() / "plain.txt", "not a folder");
    for (const fs::path& dir : {tmp.path() / "absent", tmp.path() / "plain.txt"}) {
        // Each command exits 2 with nothing on standard output, even with JSON asked for.
        for (const char* command : {"members", "actions", "check"}) {
            const Result r = tool({command, dir.string(), "--json"});
            EXPECT_EQ(r.code, 2) << command << " " << dir;
            EXPECT_EQ(r.out, "") << command;
            EXPECT_THAT(r.err, HasSubstr("zonedeck-project: the folder " + dir.string() +
                                         " cannot be read: "));
        }
    }
}

TEST_F(Inspect, NothingInTheFolderIsWritten) {
    // A broken table makes the tool report a problem, and even then it must write nothing.
    writeFileAtomically(project / "PIR.xml", "not a table");
    const auto before = snapshot(project);
    for (const char* command : {"members", "actions", "check"}) {
        for (const char* format : {"--json", "--csv", "--verbose"}) {
            tool({command, project.string(), format});
        }
    }
    tool({"actions", project.string(), "--member", "M1"});
    EXPECT_EQ(snapshot(project), before);
}

TEST_F(Inspect, FileNamesAreFoundWhateverTheirLetterCase) {
    // Both files are renamed to other letter case, so lookups must ignore case.
    fs::rename(project / "SWC.xml", project / "swc.XML");
    fs::rename(project / "Members.xml", project / "MEMBERS.xml");
    const Result r = tool({"actions", project.string(), "SWC"});
    EXPECT_EQ(r.code, 0) << r.err;
    // The output still uses the canonical file name.
    EXPECT_THAT(r.out, HasSubstr("SWC.xml (cdsSWC): 5 rows"));
    EXPECT_THAT(r.out, HasSubstr("Internal Pauze: 30 sec"));
}

// A members file whose rows carry change-log marks: the deleted member is gone, the modified
// one shows once with its new values, the inserted one is there; a mark the tool does not
// understand is reported with the file and the row.
TEST_F(Inspect, MembersOfAFileWithAChangeLog) {
    std::string xml = readWholeFile(project / "Members.xml");
    // Finds the start of a member's row, and a miss fails the test.
    const auto rowOf = [&xml](const std::string& id) {
        const auto at = xml.find("<ROW MemberID=\"" + id + "\"");
        EXPECT_NE(at, std::string::npos) << id;
        return at;
    };
    // A copy of M9's row with RowState 4 added after "<ROW" (4 characters); it becomes the
    // inserted member once its id is changed to M4 below.
    const std::string inserted =
        "<ROW RowState=\"4\"" +
        xml.substr(rowOf("M9") + 4, xml.find("/>", rowOf("M9")) + 2 - rowOf("M9") - 4);
    xml.insert(xml.find("</ROWDATA>"), inserted + "\n");
    // After M2's row comes a RowState 8 row that carries only the new Name; with RowState 1 on M2
    // itself, M2 shows once, as Drukknop gang.
    xml.insert(xml.find("/>", rowOf("M2")) + 2, "\n<ROW RowState=\"8\" Name=\"Drukknop gang\"/>");
    xml.insert(rowOf("M2") + 4, " RowState=\"1\"");
    // RowState 2 on M8 deletes it, so M8 is not shown.
    xml.insert(rowOf("M8") + 4, " RowState=\"2\"");
    const auto m9 = inserted.find("M9");
    // The prefix up to "M9" includes RowState="4", so rfind finds the inserted copy and not the
    // original M9 row, and only the copy becomes M4.
    xml.replace(xml.rfind(inserted.substr(0, m9 + 2)) + m9, 2, "M4");
    writeFileAtomically(project / "Members.xml", xml);

    const Result r = tool({"members", project.string()});
    ASSERT_EQ(r.code, 0) << r.err;
    const auto shown = lines(r.out);
    // Seven lines: the title, the column header and five members (M3, M2, M1, M9 and M4).
    ASSERT_EQ(shown.size(), 7u) << r.out;
    EXPECT_EQ(shown[0], "Members.xml (cdsMembers): 5 members");
    EXPECT_THAT(r.out, Not(HasSubstr("M8")));
    EXPECT_THAT(r.out, Not(HasSubstr("Drukknop hal")));
    EXPECT_THAT(shown[3], HasSubstr("M2        Drukknop gang        1       10  PSH_22"));
    EXPECT_THAT(r.out, HasSubstr("  M4        Groep te hoog       16        3  CLS_51"));

    // 12 is the length of RowState="2"; 64 is a mark that the tool must reject, naming the file
    // and the row.
    xml.replace(xml.find("RowState=\"2\""), 12, "RowState=\"64\"");
    writeFileAtomically(project / "Members.xml", xml);
    const Result bad = tool({"members", project.string()});
    EXPECT_NE(bad.code, 0);
    EXPECT_THAT(bad.err, HasSubstr("Members.xml"));
    EXPECT_THAT(bad.err, HasSubstr("RowState '64' is not understood"));
    EXPECT_THAT(bad.err, HasSubstr("row "));
}

TEST(InspectText, ControlCharactersAreEscapedAndUtf8KeptWhole) {
    TempDir tmp;
    ProjectFolderBuilder b(tmp.path());
    // The name holds a two-byte ü, a newline and an escape sequence.
    b.member("A1", 1, 2, "B\xC3\xBCro\nKeller\x1B[31m", "SWC_1", 1);
    b.member("A2", 1, 3, "Gang", "SWC_1", 1);
    b.save(tmp.path() / "P");
    const auto run = [&tmp](const char* format) {
        std::ostringstream out;
        std::ostringstream err;
        projecttool::run(
            {"--home", tmp.path().string(), "members", (tmp.path() / "P").string(), format}, out,
            err, "/nonexistent");
        return out.str();
    };
    const auto text = lines(run("--verbose"));
    // Four lines: the title, the column header and one line per member, since the newline in A1's
    // name is escaped.
    ASSERT_EQ(text.size(), 4u);
    // "ü" is one character wide: the Group column stays aligned.
    EXPECT_EQ(text[2].substr(0, 40),
              "  A1        B\xC3\xBCro\\nKeller\\x1b[31m" + std::string(6, ' ') + "1");
    // Trace: the escaped name (B, ü, ro, \n, Keller, \x1b, [31m) takes 20 columns, and 6 spaces
    // pad it to 26, the same as Gang plus 22 spaces, before the group 1. The A1 prefix is one byte
    // longer than A2's because ü takes two bytes.
    EXPECT_EQ(text[3].substr(0, 39), "  A2        Gang" + std::string(22, ' ') + "1");

    const json doc = json::parse(run("--json"));
    // JSON keeps the raw bytes of the name.
    EXPECT_EQ(doc.at("sections")[0].at("rows")[0].at("Name"), "B\xC3\xBCro\nKeller\x1B[31m");
    // CSV quotes the field and keeps the newline and escape bytes as they are.
    EXPECT_THAT(run("--csv"), HasSubstr("A1,\"B\xC3\xBCro\nKeller\x1B[31m\",1,2,"));
}

} // namespace
} // namespace zd::inspect::test
