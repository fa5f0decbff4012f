/*
 * Tests the UTF-16 to UTF-8 conversion and the program's stored argument list, each as a table of
 * named cases printed by name. The conversion cases cover null and empty input, a surrogate pair,
 * and a lone surrogate, which turns the whole result empty. The argument cases set argv through
 * win32::setCommandLineArguments and expect every entry after the program name, unchanged.
 */
#include "utils.h"

#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

struct Utf16Case {
    const char* name;
    std::wstring units;
    // When true, the test passes a null pointer and units is ignored.
    bool null;
    std::string utf8;
};

void PrintTo(const Utf16Case& c, std::ostream* os) {
    *os << c.name;
}

class Utf8FromUtf16 : public testing::TestWithParam<Utf16Case> {};

TEST_P(Utf8FromUtf16, Converts) {
    const Utf16Case& c = GetParam();
    // A lone surrogate makes the whole result empty, not just its own unit.
    EXPECT_EQ(utf8FromUtf16(c.null ? nullptr : c.units.c_str()), c.utf8);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8FromUtf16,
    testing::Values(Utf16Case{"null", L"", true, ""}, Utf16Case{"empty", L"", false, ""},
                    Utf16Case{"ascii", L"Morphello", false, "Morphello"},
                    Utf16Case{"accented", std::wstring{L'n', 0xE9}, false, "n\xC3\xA9"},
                    Utf16Case{"nonBmpPair", std::wstring{L'x', 0xD83D, 0xDE00}, false, "x\xF0\x9F\x98\x80"},
                    Utf16Case{"loneSurrogate", std::wstring{L'a', 0xDC00, L'b'}, false, ""}),
    [](const auto& info) { return std::string(info.param.name); });

struct ArgumentsCase {
    const char* name;
    std::vector<std::string> argv;
    std::vector<std::string> expected;
};

void PrintTo(const ArgumentsCase& c, std::ostream* os) {
    *os << c.name;
}

class CommandLineArguments : public testing::TestWithParam<ArgumentsCase> {};

TEST_P(CommandLineArguments, AreTheArgumentsAfterTheProgramName) {
    // Copied so each char* points into strings that outlive the call; data() on non-const strings
    // gives the mutable pointers argv needs.
    std::vector<std::string> storage = GetParam().argv;
    std::vector<char*> argv;
    for (auto& argument : storage) argv.push_back(argument.data());
    // Passes argc and argv the way a program's main receives them, program name first.
    win32::setCommandLineArguments(int(argv.size()), argv.data());
    EXPECT_EQ(getCommandLineArguments(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineArguments,
    testing::Values(
        ArgumentsCase{"none", {"/opt/morph/morphdesk"}, {}},
        ArgumentsCase{"twoWithBlank", {"morphdesk", "first", "second one"}, {"first", "second one"}},
        ArgumentsCase{
            "quotesAndBackslashes", {"morphdesk", "a \"b\"", "c:\\dir\\"}, {"a \"b\"", "c:\\dir\\"}},
        // An encoded lone surrogate is not UTF-16 that converts: empty, in its place.
        ArgumentsCase{
            "loneSurrogate", {"morphdesk", "before", "x\xED\xB0\x80", "after"}, {"before", "", "after"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
