/*
 * Tests command-line splitting with CommandLineToArgvW, and the process command line built by
 * win32::setCommandLineArguments. A parameterised table gives lines and the argument lists they
 * must split into, covering blanks, quotes, backslash runs and empty arguments. The other tests
 * set arguments from byte strings and split GetCommandLineW back. They expect each argument to
 * return unchanged, byte sequences to become the wide units listed, and an empty line to stand for
 * the program name.
 */
#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

std::vector<std::wstring> split(const wchar_t* line) {
    // CommandLineToArgvW returns one block holding the array and its strings, with a null entry
    // after count items. That entry is checked before the block is freed with LocalFree. A null
    // return gives an empty list.
    int count = -1;
    LPWSTR* arguments = CommandLineToArgvW(line, &count);
    std::vector<std::wstring> result;
    if (!arguments) return result;
    for (int i = 0; i < count; ++i) result.emplace_back(arguments[i]);
    EXPECT_EQ(arguments[count], nullptr);
    LocalFree(arguments);
    return result;
}

struct SplitCase {
    const char* name;
    const wchar_t* line;
    std::vector<std::wstring> arguments;
};

// Lets gtest print a case by its name rather than by the contents of its fields.
void PrintTo(const SplitCase& c, std::ostream* os) {
    *os << c.name;
}

class CommandLineSplit : public testing::TestWithParam<SplitCase> {};

TEST_P(CommandLineSplit, FollowsTheWindowsRules) {
    EXPECT_EQ(split(GetParam().line), GetParam().arguments);
}

// Backslashes are literal unless a quote follows them. 2n backslashes and a quote give n
// backslashes and toggle quoting, while 2n+1 give n backslashes and a literal quote. Inside
// quotes, a doubled quote gives one literal quote and quoting goes on. The first token, the
// program, keeps its backslashes.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineSplit,
    testing::Values(
        SplitCase{"blanks", L"prog  a\t b  ", {L"prog", L"a", L"b"}},
        SplitCase{"quotedProgramKeepsBackslashes",
                  L"\"C:\\Program Files\\app.exe\" x",
                  {L"C:\\Program Files\\app.exe", L"x"}},
        SplitCase{"quotedArgument", L"prog \"abc\" d e", {L"prog", L"abc", L"d", L"e"}},
        SplitCase{
            "backslashesWithoutQuote", L"prog a\\\\b d\"e f\"g h", {L"prog", L"a\\\\b", L"de fg", L"h"}},
        SplitCase{"oddBackslashesEscapeQuote", L"prog a\\\\\\\"b c d", {L"prog", L"a\\\"b", L"c", L"d"}},
        SplitCase{
            "evenBackslashesThenQuote", L"prog a\\\\\\\\\"b c\" d e", {L"prog", L"a\\\\b c", L"d", L"e"}},
        SplitCase{"doubledQuoteInsideQuotes", L"prog a\"b\"\" c d", {L"prog", L"ab\" c d"}},
        SplitCase{"emptyQuoted", L"prog \"\" x", {L"prog", L"", L"x"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CommandLine, RoundTripsEveryArgument) {
    char program[] = "/opt/my programs/morphdesk";
    char blank[] = "two words";
    char empty[] = "";
    char quote[] = "say \"hi\"";
    char trailing[] = "dir\\";
    char trailingQuoted[] = "my dir\\";
    char accented[] = "\xC3\xBCn\xC3\xAF";
    char* argv[] = {program, blank, empty, quote, trailing, trailingQuoted, accented};
    // Takes argc and argv as main does. Splitting the resulting command line must return the same
    // list, including the empty argument and the trailing backslashes, which survive only if they
    // are doubled before a closing quote.
    win32::setCommandLineArguments(7, argv);
    EXPECT_EQ(split(GetCommandLineW()),
              (std::vector<std::wstring>{L"/opt/my programs/morphdesk", L"two words", L"", L"say \"hi\"",
                                         L"dir\\", L"my dir\\", std::wstring{0xFC, L'n', 0xEF}}));
}

TEST(CommandLine, EncodedSurrogateReachesTheProgramAsALoneUnit) {
    char program[] = "prog";
    char surrogate[] = "a\xED\xA0\x80";
    char broken[] = "\xFF";
    char* argv[] = {program, surrogate, broken};
    win32::setCommandLineArguments(3, argv);
    // Bytes that form no valid text still come back, each as the single wide unit listed.
    EXPECT_EQ(split(GetCommandLineW()),
              (std::vector<std::wstring>{L"prog", std::wstring{L'a', 0xD800}, std::wstring{0xFFFD}}));
}

TEST(CommandLine, EmptyLineStandsForTheProgram) {
    char program[] = "/bin/prog";
    char* argv[] = {program};
    win32::setCommandLineArguments(1, argv);
    // An empty line splits into the name of the running program, here the one just set.
    EXPECT_EQ(split(L""), std::vector<std::wstring>{L"/bin/prog"});
    // Without somewhere to store the count, the call fails and returns null.
    EXPECT_EQ(CommandLineToArgvW(L"x", nullptr), nullptr);
}

}  // namespace
