// Random tables checked against a plain reference: the order of every index kind after
// appends, edits and deletes, and locate results, including keys that share long prefixes,
// differ only in case, hold non-ASCII letters or NUL bytes, and nulls.
#include "TestUtil.h"

#include <algorithm>
#include <climits>
#include <gtest/gtest.h>
#include <optional>
#include <random>

using namespace dstest;

namespace {

// Reference copy of one row; an empty optional stands for a null field, and id is the value
// written to the Id column.
struct RefRow {
    int id; // insertion order
    std::optional<std::string> t;
    std::optional<int> i;
    std::optional<bool> b;
};

// Upper case as the engine folds: ASCII letters and é/É (U+00E9/U+00C9).
std::u32string folded(const std::string& s, bool ci) {
    std::u32string out;
    for (std::size_t k = 0; k < s.size();) {
        const auto c = static_cast<unsigned char>(s[k]);
        char32_t cp = c;
        // A two-byte sequence led by 0xC3 becomes one code point built from the low six bits of
        // the second byte; bytes C3 A9 give 0xC0 + 0x29 = 0xE9. Every other byte, NUL included,
        // stays a code point of its own.
        if (c == 0xC3 && k + 1 < s.size()) {
            cp = 0xC0 + (static_cast<unsigned char>(s[k + 1]) & 0x3F);
            k += 2;
        } else {
            ++k;
        }
        // With ci only a to z and é are raised. So '_' (0x5F) sorts after every letter when
        // folded, but between upper and lower case when not.
        if (ci && cp >= 'a' && cp <= 'z')
            cp -= 32;
        if (ci && cp == 0xE9)
            cp = 0xC9;
        out.push_back(cp);
    }
    return out;
}

// A null sorts below any value and two nulls are equal; a null a with a present b gives 0 - 1 =
// -1.
template <class T> int cmpOpt(const std::optional<T>& a, const std::optional<T>& b) {
    if (!a || !b)
        return int(bool(a)) - int(bool(b));
    return *a < *b ? -1 : (*b < *a ? 1 : 0);
}

// Follows the same null rule as cmpOpt, then compares the folded code point strings, so NUL and é
// order by code point value.
int cmpText(const std::optional<std::string>& a, const std::optional<std::string>& b, bool ci) {
    if (!a || !b)
        return int(bool(a)) - int(bool(b));
    const auto x = folded(*a, ci);
    const auto y = folded(*b, ci);
    return x < y ? -1 : (y < x ? 1 : 0);
}

struct IndexCase {
    std::string name;
    std::string fields;
    bool desc;
    bool ci;
};

// "I;T" gives {"I", "T"}. An empty string gives one empty name, because the loop runs while start
// is at most the size.
std::vector<std::string> splitFields(const std::string& s) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start <= s.size()) {
        const auto end = std::min(s.find(';', start), s.size());
        out.push_back(s.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

int cmpRows(const RefRow& a, const RefRow& b, const IndexCase& ix) {
    for (const auto& f : splitFields(ix.fields)) {
        int c = 0;
        if (f == "T")
            c = cmpText(a.t, b.t, ix.ci);
        else if (f == "I")
            c = cmpOpt(a.i, b.i);
        else
            c = cmpOpt(a.b, b.b);
        if (c != 0)
            return ix.desc ? -c : c;
    }
    return 0;
}

// Creation order goes in, so ties keep it.
std::vector<RefRow> sortedBy(std::vector<RefRow> rows, const IndexCase& ix) {
    std::stable_sort(rows.begin(), rows.end(),
                     [&](const RefRow& a, const RefRow& b) { return cmpRows(a, b, ix) < 0; });
    return rows;
}

// Covers each direction and case rule on the text alone, plus compound keys led by the integer,
// the boolean or the text.
const IndexCase kIndexes[] = {
    {"T", "T", false, false},      {"Tci", "T", false, true},   {"Tdesc", "T", true, false},
    {"TciDesc", "T", true, true},  {"IT", "I;T", false, false}, {"BI", "B;I", false, false},
    {"BIT", "B;I;T", true, false}, {"TI", "T;I", false, true},
};

std::string randomText(std::mt19937& rng) {
    static const std::vector<std::string> pieces = {
        "a", "A", "b", "B", "\xC3\xA9", "\xC3\x89", "z", "_", "0", std::string(1, '\0')};
    // One text in four starts with the 25-character shared prefix. Zero to four random pieces
    // follow, so empty texts and long common prefixes both occur.
    const int shape = int(rng() % 4);
    std::string s;
    if (shape == 0)
        s = "SharedPrefixLongerThan16_"; // decided beyond the encoded bytes
    const int n = int(rng() % 5);
    for (int k = 0; k < n; ++k)
        s += pieces[rng() % pieces.size()];
    return s;
}

RefRow randomRow(std::mt19937& rng, int id) {
    RefRow r{id, {}, {}, {}};
    // Each field is null with chance 1 in 8. An integer is an edge value one time in four and
    // otherwise -3 to 3, so equal keys are frequent.
    if (rng() % 8)
        r.t = randomText(rng);
    if (rng() % 8) {
        static const int edges[] = {INT_MIN, INT_MAX, -1, 0, 1};
        r.i = (rng() % 4 == 0) ? edges[rng() % 5] : int(rng() % 7) - 3;
    }
    if (rng() % 8)
        r.b = rng() % 2 == 0;
    return r;
}

// Writes every field, nulls included, so an edit fully replaces the row's old values.
void writeRow(ds::Table& t, const RefRow& r) {
    t.fieldByName("Id").setAsInteger(r.id);
    t.fieldByName("T").setValue(r.t ? ds::Value(*r.t) : ds::Value());
    t.fieldByName("I").setValue(r.i ? ds::Value(*r.i) : ds::Value());
    t.fieldByName("B").setValue(r.b ? ds::Value(*r.b) : ds::Value());
}

// Declares one index per kIndexes entry, with the same name and flags the reference sorts by.
ds::TableDef modelDef() {
    ds::TableDef def{
        .name = "model",
        .fields = {ds::integer("Id"), ds::text("T", 60), ds::integer("I"), ds::boolean("B")}};
    for (const auto& ix : kIndexes)
        def.indexes.push_back({.name = ix.name,
                               .fields = ix.fields,
                               .descending = ix.desc,
                               .caseInsensitive = ix.ci});
    return def;
}

} // namespace

TEST(DatasetIndexModel, OrderAndLocateMatchAPlainReference) {
    std::mt19937 rng(12345);
    ds::Table t(modelDef());
    t.createDataSet();
    std::vector<RefRow> ref;
    int nextId = 0;
    for (int round = 0; round < 6; ++round) {
        for (int k = 0; k < 300; ++k) {
            RefRow r = randomRow(rng, nextId++);
            t.append();
            writeRow(t, r);
            t.post();
            ref.push_back(r);
        }
        // Edit and delete some rows (found by Id through a scan of the creation order).
        t.setIndexName("");
        // In each round every third pick (20 rows) is removed and the other 40 are rewritten with
        // fresh values under the same Id.
        for (int k = 0; k < 60 && !ref.empty(); ++k) {
            const std::size_t victim = rng() % ref.size();
            // Id values are unique, so locate lands on exactly the chosen row.
            ASSERT_TRUE(t.locate("Id", ref[victim].id));
            if (k % 3 == 0) {
                t.remove();
                ref.erase(ref.begin() + std::ptrdiff_t(victim));
            } else {
                RefRow r = randomRow(rng, ref[victim].id);
                t.edit();
                writeRow(t, r);
                t.post();
                ref[victim] = r;
            }
        }
        for (const auto& ix : kIndexes) {
            const std::vector<RefRow> sorted = sortedBy(ref, ix);
            t.setIndexName(ix.name);
            std::vector<int> got;
            for (t.first(); !t.eof(); t.next())
                got.push_back(t.fieldByName("Id").asInteger());
            std::vector<int> want;
            for (const auto& r : sorted)
                want.push_back(r.id);
            ASSERT_EQ(got, want) << ix.name << " round " << round;
            // Backwards as well.
            std::vector<int> back;
            // Walking from last to bof must give the same order reversed.
            for (t.last(); !t.bof(); t.prior())
                back.push_back(t.fieldByName("Id").asInteger());
            std::reverse(back.begin(), back.end());
            ASSERT_EQ(back, want) << ix.name;

            // Locate on the leading field, exact and partial, both case rules.
            const std::string lead = splitFields(ix.fields)[0];
            for (int q = 0; q < 40; ++q) {
                const RefRow probe = randomRow(rng, -1);
                for (bool partial : {false, true}) {
                    for (bool ci : {false, true}) {
                        ds::Value key;
                        // A null text probe is searched as the empty text. A null integer or
                        // boolean probe stays null and matches null rows, just as the optional
                        // comparison in the reference does.
                        if (lead == "T")
                            key = probe.t ? ds::Value(*probe.t) : ds::Value(std::string());
                        else if (lead == "I")
                            key = probe.i ? ds::Value(*probe.i) : ds::Value();
                        else
                            key = probe.b ? ds::Value(*probe.b) : ds::Value();
                        int expected = -1;
                        // The expected row is the first match in index order, where locate must
                        // stop. For text, partial means the folded key is a prefix. An empty
                        // partial key matches every row, and an empty exact key matches empty and
                        // null texts alike.
                        for (const auto& r : sorted) {
                            bool match;
                            if (lead == "T") {
                                const auto v = folded(r.t.value_or(""), ci);
                                const auto k2 = folded(std::string(key.text()), ci);
                                match = partial ? v.compare(0, k2.size(), k2) == 0 : v == k2;
                            } else if (lead == "I") {
                                match = r.i == probe.i;
                            } else {
                                match = r.b == probe.b;
                            }
                            if (match) {
                                expected = r.id;
                                break;
                            }
                        }
                        // The cursor starts on the first row, so a failed locate can be checked to
                        // leave it there.
                        t.first();
                        const int before = t.fieldByName("Id").asInteger();
                        const bool found =
                            t.locate(lead, key, {.caseInsensitive = ci, .partialKey = partial});
                        ASSERT_EQ(found, expected >= 0)
                            << ix.name << " partial=" << partial << " ci=" << ci;
                        ASSERT_EQ(t.fieldByName("Id").asInteger(), found ? expected : before)
                            << ix.name << " partial=" << partial << " ci=" << ci;
                    }
                }
            }
        }
    }
    // Saved and loaded, the rows rebuild every index; a NUL in a text is written as U+FFFD
    // (files cannot hold NUL) and the rest of the text is kept.
    for (auto& r : ref) {
        if (!r.t)
            continue;
        std::string fixed;
        for (char c : *r.t)
            fixed += c == '\0' ? std::string("\xEF\xBF\xBD") : std::string(1, c);
        r.t = fixed;
    }
    ds::Table loaded(modelDef());
    loaded.loadFromXml(t.saveToXml());
    // Changes before an index is first used must show once it is.
    for (int k = 0; k < 50; ++k) {
        // Fifty appends, then twenty alternating edits and removes (ten of each), all happen
        // before any named index is selected on loaded.
        RefRow r = randomRow(rng, nextId++);
        loaded.append();
        writeRow(loaded, r);
        loaded.post();
        ref.push_back(r);
    }
    loaded.setIndexName("");
    for (int k = 0; k < 20; ++k) {
        const std::size_t victim = rng() % ref.size();
        ASSERT_TRUE(loaded.locate("Id", ref[victim].id));
        if (k % 2) {
            loaded.remove();
            ref.erase(ref.begin() + std::ptrdiff_t(victim));
        } else {
            RefRow r = randomRow(rng, ref[victim].id);
            loaded.edit();
            writeRow(loaded, r);
            loaded.post();
            ref[victim] = r;
        }
    }
    for (const auto& ix : kIndexes) {
        loaded.setIndexName(ix.name);
        Strings want;
        for (const auto& r : sortedBy(ref, ix))
            want.push_back(std::to_string(r.id));
        ASSERT_EQ(column(loaded, "Id"), want) << ix.name;
    }
    // Creation order must survive the save and load. T values are compared with the reference
    // after its NUL bytes were replaced, and a null text reads as empty; rows added after the load
    // may still hold NUL.
    loaded.setIndexName("");
    std::size_t k = 0;
    for (loaded.first(); !loaded.eof(); loaded.next(), ++k)
        ASSERT_EQ(loaded.fieldByName("T").asString(), ref[k].t.value_or(""));
    EXPECT_EQ(k, ref.size());
}
