/*
 * Tests StartOptionsParser on full argument lists with the program name first, and tests
 * sleepSecondsFrom on text. Each OptionsCase gives the words after the program name, whether
 * parsing should succeed, and the expected demo flag and --home value. A refused list must also
 * leave a non-empty error text.
 */
#include "app/StartOptions.h"

#include "app/SleepSetting.h"

#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct OptionsCase {
    std::vector<const char*> args;
    bool ok;
    bool demo;
    std::optional<std::string> home;
};

void PrintTo(const OptionsCase& c, std::ostream* os) {
    *os << "zonedeck";
    for (const char* a : c.args) {
        *os << " '" << a << "'";
    }
}

class StartOptionsTest : public ::testing::TestWithParam<OptionsCase> {};

TEST_P(StartOptionsTest, Parses) {
    const OptionsCase& c = GetParam();
    // The program name is put first as "zonedeck", so parse has to skip the first entry.
    QStringList args{QStringLiteral("zonedeck")};
    for (const char* a : c.args) {
        args << QString::fromUtf8(a);
    }
    zd::StartOptionsParser parser;
    ASSERT_EQ(parser.parse(args), c.ok) << parser.errorText().toStdString();
    if (!c.ok) {
        EXPECT_FALSE(parser.errorText().isEmpty());
        return;
    }
    const zd::StartOptions o = parser.options();
    EXPECT_EQ(o.demo, c.demo);
    ASSERT_EQ(o.home.has_value(), c.home.has_value());
    if (c.home) {
        EXPECT_EQ(o.home->toStdString(), *c.home);
    }
}

// --home takes its value either as the next word or after "="; a value with a space is kept whole.
// An unknown option, a missing or empty value, or a stray positional word is an error.
INSTANTIATE_TEST_SUITE_P(
    StartOptions, StartOptionsTest,
    ::testing::Values(OptionsCase{{}, true, false, std::nullopt},
                      OptionsCase{{"--demo"}, true, true, std::nullopt},
                      OptionsCase{{"--home", "/srv/zone deck"}, true, false, "/srv/zone deck"},
                      OptionsCase{{"--home=/y", "--demo"}, true, true, "/y"},
                      OptionsCase{{"--bogus"}, false, false, std::nullopt},
                      OptionsCase{{"--home"}, false, false, std::nullopt},
                      OptionsCase{{"--home", ""}, false, false, std::nullopt},
                      OptionsCase{{"stray"}, false, false, std::nullopt}));

TEST(SleepSetting, WholeNumbersOnly) {
    // Only an optional single sign followed by decimal digits that fit an int is accepted: "+7"
    // gives 7 and 2147483647 still fits. Anything else, such as spaces, a fraction, an exponent,
    // hex or 99999999999, gives 120.
    const std::pair<const char*, int> cases[] = {
        {"300", 300}, {"45", 45},   {"0", 0},      {"-5", -5},           {"+7", 7},
        {"abc", 120}, {"", 120},    {"12.5", 120}, {"+-7", 120},         {"1e3", 120},
        {" 45", 120}, {"45 ", 120}, {"0x10", 120}, {"99999999999", 120}, {"2147483647", 2147483647},
    };
    for (const auto& [text, seconds] : cases) {
        EXPECT_EQ(zd::sleepSecondsFrom(text), seconds) << '"' << text << '"';
    }
}

} // namespace
