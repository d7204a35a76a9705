// The table engine against SQLite in-memory on the same work, side by side in one run, and
// the XML loader against a bare pugixml parse of the same file.
//
//   BUILD_DIR=build-bench scripts/build -DCMAKE_BUILD_TYPE=Release -DZD_BENCH=ON
//   build-bench/bench/dataset_bench [rows]
#include "platform/dataset/Table.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <pugixml.hpp>
#include <random>
#include <sqlite3.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace ds = zd::ds;
namespace fs = std::filesystem;

namespace {

// One member row; the same values are fed to both the engine and SQLite, so both sides hold
// identical data.
struct RowData {
    std::string id;   // unique, "M" + 7 digits, added in random order
    int group;        // 0..15
    int address;      // 0..255
    std::string name; // a few words
};

std::vector<RowData> makeRows(int n) {
    // The fixed seed makes every run build the same rows, so results from separate runs compare.
    std::mt19937 rng(42);
    std::vector<int> ids(static_cast<std::size_t>(n));
    // The ids i * 7 + 1000000 are distinct for distinct i and stay seven digits while n is at most
    // 1,285,715; n = 100000 gives 1000000 up to 1699993.
    for (int i = 0; i < n; ++i)
        ids[std::size_t(i)] = i * 7 + 1000000;
    // Shuffling makes the rows arrive in random key order, so index inserts do not just append at
    // the end.
    std::shuffle(ids.begin(), ids.end(), rng);
    static const char* words[] = {"Kitchen", "Hall",   "Dimmer", "Relay",  "Garden", "Bath",
                                  "Bedroom", "Garage", "Light",  "Socket", "Blind",  "Fan"};
    std::vector<RowData> rows;
    rows.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i) {
        // Two of the twelve words plus a number below 1000 give names such as "Garden Bath 417",
        // which is what the Like '%den b%' pass later matches.
        std::string name = words[rng() % 12];
        name += ' ';
        name += words[rng() % 12];
        name += ' ';
        name += std::to_string(rng() % 1000);
        rows.push_back({std::string("M").append(std::to_string(ids[std::size_t(i)])),
                        int(rng() % 16), int(rng() % 256), name});
    }
    return rows;
}

// CPU time of this thread: on a shared machine the time other processes take the core away
// does not count, so the two sides of a line compare fairly.
double cpuSeconds() {
    timespec ts{};
    // CLOCK_THREAD_CPUTIME_ID counts only the time this thread ran.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// Best of `reps` runs, in seconds of thread CPU time; `runs` receives every run.
double best(int reps, const std::function<void()>& setup, const std::function<void()>& work,
            std::vector<double>* runs = nullptr) {
    // Starting at 1e30 lets the first run always replace it.
    double bestTime = 1e30;
    for (int r = 0; r < reps; ++r) {
        // Setup runs before the clock starts, so building a fresh table or database is not
        // counted.
        setup();
        const double t0 = cpuSeconds();
        work();
        const double t = cpuSeconds() - t0;
        bestTime = std::min(bestTime, t);
        if (runs)
            runs->push_back(t);
    }
    return bestTime;
}

struct Side {
    // One side of a paired comparison: its untimed setup, its timed work, every measured run and
    // the best of them.
    Side(std::function<void()> before, std::function<void()> measured)
        : setup(std::move(before)), work(std::move(measured)) {}
    std::function<void()> setup;
    std::function<void()> work;
    std::vector<double> runs;
    double best = 1e30;
};

// Two sides of a comparison run by turns, after one unmeasured round each: run i of one side
// is measured right next to run i of the other, so a busy moment on a shared machine lands on
// both rather than on one side's runs only.
void sideBySide(int reps, Side& a, Side& b) {
    // Round r = -1 is the warm-up: both sides run and are timed, but the continue below drops that
    // round's times.
    for (int r = -1; r < reps; ++r) {
        for (Side* s : {&a, &b}) {
            s->setup();
            const double t0 = cpuSeconds();
            s->work();
            const double t = cpuSeconds() - t0;
            if (r < 0)
                continue;
            s->best = std::min(s->best, t);
            s->runs.push_back(t);
        }
    }
}

// Ratio of each run, `slow[i] / fast[i]`.
void perRun(const char* what, const std::vector<double>& fast, const std::vector<double>& slow) {
    std::printf("%s, run by run:", what);
    // Pairs stop at the shorter vector, so unequal lengths print only the matched runs.
    for (std::size_t i = 0; i < fast.size() && i < slow.size(); ++i)
        std::printf(" %.2fx", slow[i] / fast[i]);
    std::printf("\n");
}

// Four fields and two indexes, ByID on MemberID and ByGA on Group then Address. ByID is active
// from the start, and filters ignore case to match SQLite's ASCII-case-blind LIKE.
ds::TableDef memberDef() {
    return {.name = "cdsMembers",
            .fields = {ds::text("MemberID", 20), ds::integer("Group"), ds::integer("Address"),
                       ds::text("Name", 40)},
            .indexes = {{.name = "ByID", .fields = "MemberID"},
                        {.name = "ByGA", .fields = "Group;Address"}},
            .indexName = "ByID",
            .filterOptions = {.caseInsensitive = true}};
}

void fillEngine(ds::Table& t, const std::vector<RowData>& rows) {
    // Field references are looked up once, outside the loop, so the timed fill pays only for
    // append, set and post.
    ds::Field& id = t.fieldByName("MemberID");
    ds::Field& group = t.fieldByName("Group");
    ds::Field& address = t.fieldByName("Address");
    ds::Field& name = t.fieldByName("Name");
    for (const auto& r : rows) {
        // Each row is one append, four field writes and one post.
        t.append();
        id.setAsString(r.id);
        group.setAsInteger(r.group);
        address.setAsInteger(r.address);
        name.setAsString(r.name);
        t.post();
    }
}

// In-memory SQLite database with the same four columns and the same two indexes; the group column
// is named Grp because GROUP is an SQL keyword.
class Sqlite {
public:
    Sqlite() {
        if (sqlite3_open(":memory:", &db_) != SQLITE_OK)
            throw std::runtime_error("sqlite open");
        exec("CREATE TABLE members(MemberID TEXT, Grp INTEGER, Address INTEGER, Name TEXT)");
        exec("CREATE INDEX ById ON members(MemberID)");
        exec("CREATE INDEX ByGA ON members(Grp, Address)");
    }
    ~Sqlite() { sqlite3_close(db_); }
    void exec(const char* sql) {
        char* err = nullptr;
        // On failure the message is copied into a std::string before sqlite3_free releases it,
        // then thrown.
        if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) != SQLITE_OK) {
            std::string msg = err ? err : "?";
            sqlite3_free(err);
            throw std::runtime_error(msg);
        }
    }
    sqlite3_stmt* prepare(const char* sql) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, sql, -1, &st, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db_));
        return st;
    }
    void fill(const std::vector<RowData>& rows) {
        // All inserts run in one transaction, so SQLite does not commit once per row.
        exec("BEGIN");
        sqlite3_stmt* st = prepare("INSERT INTO members VALUES(?,?,?,?)");
        for (const auto& r : rows) {
            // SQLITE_STATIC works here because the row strings outlive the step that reads them.
            sqlite3_bind_text(st, 1, r.id.data(), int(r.id.size()), SQLITE_STATIC);
            sqlite3_bind_int(st, 2, r.group);
            sqlite3_bind_int(st, 3, r.address);
            sqlite3_bind_text(st, 4, r.name.data(), int(r.name.size()), SQLITE_STATIC);
            if (sqlite3_step(st) != SQLITE_DONE)
                throw std::runtime_error("insert");
            // Resetting lets the same prepared insert be reused for the next row instead of
            // preparing one per row.
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        exec("COMMIT");
    }

private:
    sqlite3* db_ = nullptr;
};

// The fastest plain read, so the bare parse is a true floor.
std::string readAll(const fs::path& p) {
    // The buffer is sized from file_size and filled with a single fread; a short read or an
    // unopened file throws.
    std::string out(fs::file_size(p), '\0');
    std::FILE* f = std::fopen(p.c_str(), "rb");
    if (!f || std::fread(out.data(), 1, out.size(), f) != out.size())
        throw std::runtime_error("read");
    std::fclose(f);
    return out;
}

void line(const char* what, double engine, double sqlite, const char* target) {
    // Times are printed in milliseconds, and the ratio is sqlite / engine, so above 1x means the
    // engine was faster. For example, 0.010 s against 0.030 s prints 10.0, 30.0 and 3.00x.
    std::printf("| %-34s | %9.1f | %9.1f | %6.2fx | %-22s |\n", what, engine * 1e3, sqlite * 1e3,
                sqlite / engine, target);
}

} // namespace

int main(int argc, char** argv) {
    // Row count from the first argument, 100000 by default; the same count sets the number of
    // lookups.
    const int n = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int reps = 5;
    const auto rows = makeRows(n);
    // A separate seed draws the lookup keys, with repeats possible, from the rows already built.
    std::mt19937 rng(7);
    std::vector<std::string> keys;
    std::vector<std::string> prefixes;
    for (int i = 0; i < n; ++i) {
        const auto& r = rows[rng() % rows.size()];
        keys.push_back(r.id);
        prefixes.push_back(r.id.substr(0, 6)); // "M10012": the first of up to ten keys
    }
    // Every timed loop adds a size read from its results to sink, and sink is printed at the end,
    // so the reads cannot be optimized away.
    long sink = 0;

    std::printf("rows: %d, best of %d runs, thread CPU time\n\n", n, reps);
    std::printf("| %-34s | %9s | %9s | %7s | %-22s |\n", "work", "engine ms", "sqlite ms", "ratio",
                "target");
    // The dash runs are each column's width plus two, so the separator lines up with the header
    // printed above.
    std::printf("|%s|%s|%s|%s|%s|\n", std::string(36, '-').c_str(), std::string(11, '-').c_str(),
                std::string(11, '-').c_str(), std::string(9, '-').c_str(),
                std::string(24, '-').c_str());

    // 1. appends into a table with two indexes
    std::unique_ptr<ds::Table> table;
    std::unique_ptr<Sqlite> db;
    // Each rep builds a new empty table before timing, so every fill starts from nothing; the last
    // rep's filled table is the one the later steps search.
    const double appendEngine = best(
        reps,
        [&] {
            table = std::make_unique<ds::Table>(memberDef());
            table->createDataSet();
        },
        [&] { fillEngine(*table, rows); });
    // Reassigning the unique_ptr destroys the previous database before a fresh one is made for the
    // next rep.
    const double appendSqlite = best(
        reps, [&] { db = std::make_unique<Sqlite>(); }, [&] { db->fill(rows); });
    line("append rows, two indexes", appendEngine, appendSqlite, ">= 1x");

    // 2. exact locates on the indexed text field, reading a field of the row found
    ds::Field& name = table->fieldByName("Name");
    sqlite3_stmt* exact = db->prepare("SELECT Name FROM members WHERE MemberID = ?");
    // No setup is needed: locates do not change the data, so every rep searches the same filled
    // table.
    Side exactEngine{[] {},
                     [&] {
                         for (const auto& k : keys) {
                             if (!table->locate("MemberID", k))
                                 throw std::runtime_error("missing key");
                             sink += long(name.asString().size());
                         }
                     }};
    Side exactSqlite{[] {},
                     [&] {
                         for (const auto& k : keys) {
                             // Bind, step, read, reset: the one prepared statement serves every
                             // key.
                             sqlite3_bind_text(exact, 1, k.data(), int(k.size()), SQLITE_STATIC);
                             if (sqlite3_step(exact) != SQLITE_ROW)
                                 throw std::runtime_error("missing key");
                             sink += sqlite3_column_bytes(exact, 0);
                             sqlite3_reset(exact);
                         }
                     }};
    // Run i of the engine is timed right next to run i of SQLite.
    sideBySide(reps, exactEngine, exactSqlite);
    sqlite3_finalize(exact);
    line("exact locates (indexed text)", exactEngine.best, exactSqlite.best, ">= 3x");

    // 3. prefix locates: the first row in index order whose key starts with the prefix
    const double prefixEngine = best(
        reps, [] {},
        [&] {
            for (const auto& p : prefixes) {
                // partialKey takes the first row in index order whose MemberID starts with the
                // prefix; a prefix with no match throws.
                if (!table->locate("MemberID", p, {.partialKey = true}))
                    throw std::runtime_error("missing prefix");
                sink += long(name.asString().size());
            }
        });
    sqlite3_stmt* prefix = db->prepare("SELECT Name FROM members WHERE MemberID >= ?1 AND "
                                       "MemberID < ?2 ORDER BY MemberID LIMIT 1");
    const double prefixSqlite = best(
        reps, [] {},
        [&] {
            for (const auto& p : prefixes) {
                std::string upper = p;
                // Raising the last character gives the exclusive upper bound: "M10012" becomes
                // "M10013", so the range ["M10012", "M10013") holds exactly the keys that start
                // with the prefix.
                upper.back() = char(upper.back() + 1);
                sqlite3_bind_text(prefix, 1, p.data(), int(p.size()), SQLITE_STATIC);
                // SQLITE_TRANSIENT makes SQLite copy `upper`, which is destroyed at the end of
                // each iteration.
                sqlite3_bind_text(prefix, 2, upper.data(), int(upper.size()), SQLITE_TRANSIENT);
                if (sqlite3_step(prefix) != SQLITE_ROW)
                    throw std::runtime_error("missing prefix");
                sink += sqlite3_column_bytes(prefix, 0);
                sqlite3_reset(prefix);
            }
        });
    sqlite3_finalize(prefix);
    line("prefix locates (indexed text)", prefixEngine, prefixSqlite, ">= 3x");

    // 4. a Like '%x%' filter pass over every row (both ignore ASCII case). SQLite scans its
    // rows unordered; the engine runs once in the order rows were added (no index, the same
    // work) and once in the order of the MemberID index.
    int engineHits = 0;
    // Setup clears the filter, picks the index and zeroes the hit count; the timed work sets and
    // turns on the filter, then walks every row it lets through.
    auto likePass = [&](const char* index) {
        return best(
            reps,
            [&] {
                table->setFiltered(false);
                table->setIndexName(index);
                engineHits = 0;
            },
            [&] {
                table->setFilter("Name Like '%den b%'");
                table->setFiltered(true);
                for (table->first(); !table->eof(); table->next()) {
                    ++engineHits;
                    sink += long(name.asString().size());
                }
            });
    };
    // With "", rows come in the order they were added.
    const double likeEngine = likePass("");
    const double likeEngineIndexed = likePass("ByID");
    // The filter is turned off so the XML steps below see every row.
    table->setFiltered(false);
    int sqliteHits = 0;
    sqlite3_stmt* like = db->prepare("SELECT Name FROM members WHERE Name LIKE '%den b%'");
    const double likeSqlite = best(
        reps, [&] { sqliteHits = 0; },
        [&] {
            // Stepping until anything but SQLITE_ROW reads every match; the reset afterwards
            // readies the statement for the next rep.
            while (sqlite3_step(like) == SQLITE_ROW) {
                ++sqliteHits;
                sink += sqlite3_column_bytes(like, 0);
            }
            sqlite3_reset(like);
        });
    sqlite3_finalize(like);
    sqlite3_stmt* likeOrdered =
        db->prepare("SELECT Name FROM members WHERE Name LIKE '%den b%' ORDER BY MemberID");
    const double likeSqliteOrdered = best(
        reps, [] {},
        [&] {
            while (sqlite3_step(likeOrdered) == SQLITE_ROW)
                sink += sqlite3_column_bytes(likeOrdered, 0);
            sqlite3_reset(likeOrdered);
        });
    sqlite3_finalize(likeOrdered);
    // engineHits comes from the last ByID pass and sqliteHits from the last unordered pass; a
    // mismatch is only printed, the run goes on.
    if (engineHits != sqliteHits)
        std::printf("!! filter hits differ: engine %d, sqlite %d\n", engineHits, sqliteHits);
    line("Like '%x%' filter pass", likeEngine, likeSqlite, ">= 1x");
    line("  same, in index order", likeEngineIndexed, likeSqliteOrdered, "(ORDER BY in SQLite)");

    // 5. XML save and load against a bare pugixml parse of the same file
    const fs::path dir =
        fs::temp_directory_path() / ("zd-dataset-bench-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const fs::path file = dir / "Members.xml";
    std::string xml;
    const double toText = best(
        reps, [] {}, [&] { xml = table->saveToXml(); });
    // Each rep writes the whole table again to the same file.
    const double save = best(
        reps, [] {}, [&] { table->saveToFile(file); });
    // The file size in MB feeds every MB/s column below.
    const double mb = double(fs::file_size(file)) / 1e6;
    std::string buffer;
    // Each load starts from a new declared table, so no rows are carried over from the previous
    // rep.
    Side load{[&] { table = std::make_unique<ds::Table>(memberDef()); },
              [&] { table->loadFromFile(file); }};
    // Reading the file is inside the timed work, as it is for the engine's load, and the parse
    // uses parse_escapes with UTF-8 in place.
    Side pugi{[] {},
              [&] {
                  buffer = readAll(file);
                  pugi::xml_document doc;
                  if (!doc.load_buffer_inplace(buffer.data(), buffer.size(), pugi::parse_escapes,
                                               pugi::encoding_utf8))
                      throw std::runtime_error("parse");
                  // Reading the root element's first character keeps the parse from being
                  // optimized away.
                  sink += long(doc.document_element().name()[0]);
              }};
    sideBySide(reps, load, pugi);
    // A row count that differs from n after loading is printed as a warning.
    if (table->recordCount() != n)
        std::printf("!! loaded %d rows\n", table->recordCount());
    // The second index is built when first used; this line pays for it too.
    const double loadBoth = best(
        reps, [&] { table = std::make_unique<ds::Table>(memberDef()); },
        [&] {
            table->loadFromFile(file);
            table->setIndexName("ByGA");
        });
    // A table declared by name only, with no fields or indexes, loaded again and again without
    // setup.
    ds::Table bare({.name = "bare"});
    const double loadUndeclared = best(
        reps, [] {}, [&] { bare.loadFromFile(file); });
    // Same read with pugixml's default flags and encoding detection, to show the cost of the
    // default parse.
    const double pugiDefault = best(
        reps, [] {},
        [&] {
            buffer = readAll(file);
            pugi::xml_document doc;
            if (!doc.load_buffer_inplace(buffer.data(), buffer.size(), pugi::parse_default,
                                         pugi::encoding_auto))
                throw std::runtime_error("parse");
            sink += long(doc.document_element().name()[0]);
        });
    // The temporary folder is removed only after every XML measurement is done.
    fs::remove_all(dir);

    std::printf("\nXML file: %.1f MB, %d rows\n\n", mb, n);
    std::printf("| %-44s | %8s | %8s | %-26s |\n", "work", "ms", "MB/s", "vs bare parse");
    std::printf("|%s|%s|%s|%s|\n", std::string(46, '-').c_str(), std::string(10, '-').c_str(),
                std::string(10, '-').c_str(), std::string(28, '-').c_str());
    auto xmlLine = [&](const char* what, double s, const char* note) {
        // MB/s is the file size over the time; for example, 12 MB in 0.1 s prints 100.0 ms and
        // 120.0 MB/s.
        std::printf("| %-44s | %8.1f | %8.1f | %-26s |\n", what, s * 1e3, mb / s, note);
    };
    char ratio[64];
    xmlLine("save to text (saveToXml)", toText, "");
    xmlLine("save to file (temporary file, fsync, rename)", save, "");
    // Load time over the bare parse's best, formatted into the 64-byte ratio buffer.
    std::snprintf(ratio, sizeof ratio, "%.2fx the bare parse (<= 3x)", load.best / pugi.best);
    xmlLine("load, declared table, active index", load.best, ratio);
    std::snprintf(ratio, sizeof ratio, "%.2fx the bare parse", loadBoth / pugi.best);
    xmlLine("load, then first use of the second index", loadBoth, ratio);
    std::snprintf(ratio, sizeof ratio, "%.2fx the bare parse", loadUndeclared / pugi.best);
    xmlLine("load, table without declarations", loadUndeclared, ratio);
    xmlLine("bare pugixml parse (read + parse, same flags)", pugi.best, "1.00x");
    xmlLine("bare pugixml parse (read + parse_default)", pugiDefault, "");
    std::printf("\n");
    perRun("exact locates, sqlite / engine", exactEngine.runs, exactSqlite.runs);
    // pugi.runs is passed as the fast side and load.runs as the slow one, so each printed ratio is
    // load / bare parse.
    perRun("load, engine / bare parse", pugi.runs, load.runs);
    std::printf("\n(sink %ld)\n", sink);
    return 0;
}
