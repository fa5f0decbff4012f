/*
 * Checks UTF-16 to UTF-8 conversion and back through WideCharToMultiByte and MultiByteToWideChar,
 * in both strict and lenient modes. Table-driven suites name each case through the last argument
 * of INSTANTIATE_TEST_SUITE_P and through PrintTo. Each case compares the exact bytes or units
 * written, or the failure and its last error. Two plain tests cover the -1 length and argument
 * errors.
 */
#include <windows.h>

#include <string>

#include <gtest/gtest.h>

namespace {

// Expected result of converting units with flags: when converts is false the call must return 0
// with ERROR_NO_UNICODE_TRANSLATION, and utf8 is not looked at.
struct WideCase {
    const char* name;
    std::wstring units;
    DWORD flags;
    bool converts;
    std::string utf8;
};

// Prints only the name, so a failing case is reported by its name rather than by the raw members.
void PrintTo(const WideCase& c, std::ostream* os) {
    *os << c.name;
}

class WideToUtf8 : public testing::TestWithParam<WideCase> {};

TEST_P(WideToUtf8, ConvertsOrFails) {
    const WideCase& c = GetParam();
    char buffer[32] = {};
    // Cleared first so the error checked below can only come from this call.
    SetLastError(ERROR_SUCCESS);
    // The length is passed explicitly, so no terminator is converted and the returned count is
    // exactly the byte count compared below.
    const int written = WideCharToMultiByte(CP_UTF8, c.flags, c.units.data(), int(c.units.size()), buffer,
                                            sizeof buffer, nullptr, nullptr);
    if (!c.converts) {
        EXPECT_EQ(written, 0);
        EXPECT_EQ(GetLastError(), DWORD(ERROR_NO_UNICODE_TRANSLATION));
        return;
    }
    EXPECT_EQ(std::string(buffer, size_t(written)), c.utf8);
}

// Without WC_ERR_INVALID_CHARS, as in the last case, an unpaired surrogate becomes the replacement
// character instead of failing. With it, any unpaired or misordered surrogate makes the whole call
// fail.
INSTANTIATE_TEST_SUITE_P(
    Cases, WideToUtf8,
    testing::Values(WideCase{"ascii", L"abc", WC_ERR_INVALID_CHARS, true, "abc"},
                    WideCase{"twoBytes", std::wstring{0xE9}, WC_ERR_INVALID_CHARS, true, "\xC3\xA9"},
                    WideCase{"threeBytes", std::wstring{0x20AC}, WC_ERR_INVALID_CHARS, true, "\xE2\x82\xAC"},
                    WideCase{"surrogatePair", std::wstring{0xD83D, 0xDE00}, WC_ERR_INVALID_CHARS, true,
                             "\xF0\x9F\x98\x80"},
                    WideCase{"loneHigh", std::wstring{L'a', 0xD800, L'b'}, WC_ERR_INVALID_CHARS, false, ""},
                    WideCase{"loneLow", std::wstring{0xDC00}, WC_ERR_INVALID_CHARS, false, ""},
                    WideCase{"pairReversed", std::wstring{0xDE00, 0xD83D}, WC_ERR_INVALID_CHARS, false, ""},
                    // A code point above the BMP in one wchar_t is not a UTF-16 unit.
                    WideCase{"notAUnit", std::wstring{wchar_t(0x1F600)}, WC_ERR_INVALID_CHARS, false, ""},
                    WideCase{"loneReplaced", std::wstring{L'a', 0xD800, L'b'}, 0, true,
                             "a\xEF\xBF\xBD"
                             "b"}),
    [](const auto& info) { return std::string(info.param.name); });

// With length -1 the input is read up to and including its terminator: one byte for the first
// unit, two for the second, one for the terminator, 4 in all.
TEST(WideCharToMultiByte, LengthMinusOneCountsTheTerminator) {
    EXPECT_EQ(
        WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, L"h\u00e9", -1, nullptr, 0, nullptr, nullptr), 4);
    char buffer[4];
    ASSERT_EQ(WideCharToMultiByte(CP_UTF8, 0, L"h\u00e9", -1, buffer, 4, nullptr, nullptr), 4);
    EXPECT_STREQ(buffer, "h\xC3\xA9");
}

TEST(WideCharToMultiByte, RefusesWhatItCannotDo) {
    char small[2];
    SetLastError(ERROR_SUCCESS);
    // Three bytes do not fit in two, so the call fails rather than writing a truncated result.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, L"abc", 3, small, 2, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    // A zero input length is rejected as a parameter error, not treated as an empty string.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, L"abc", 0, small, 2, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    // The code page passed here is refused with ERROR_INVALID_PARAMETER even when only the size is
    // asked for.
    EXPECT_EQ(WideCharToMultiByte(1252, 0, L"abc", 3, nullptr, 0, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

// When strictConverts is false, a strict conversion must return 0 and only the lenient one is
// compared with replaced.
struct Utf8Case {
    const char* name;
    std::string bytes;
    bool strictConverts;
    std::wstring replaced;  // without MB_ERR_INVALID_CHARS
};

void PrintTo(const Utf8Case& c, std::ostream* os) {
    *os << c.name;
}

class Utf8ToWide : public testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8ToWide, StrictFailsAndLenientReplaces) {
    const Utf8Case& c = GetParam();
    wchar_t buffer[16] = {};
    // Strict mode must either produce exactly the lenient output or fail with 0; the 16-unit
    // buffer is large enough for every case.
    const int strict =
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, c.bytes.data(), int(c.bytes.size()), buffer, 16);
    if (c.strictConverts)
        EXPECT_EQ(std::wstring(buffer, size_t(strict)), c.replaced);
    else
        EXPECT_EQ(strict, 0);
    // The same buffer is reused, but only the returned length is compared, so leftovers from the
    // strict call do not matter.
    const int lenient = MultiByteToWideChar(CP_UTF8, 0, c.bytes.data(), int(c.bytes.size()), buffer, 16);
    EXPECT_EQ(std::wstring(buffer, size_t(lenient)), c.replaced);
}

// Replacement counts differ by case: one per byte for the overlong and beyond-range inputs, and
// one for the whole truncated or encoded-surrogate sequence.
INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8ToWide,
    testing::Values(Utf8Case{"ascii", "abc", true, L"abc"},
                    Utf8Case{"fourBytes", "\xF0\x9F\x98\x80", true, std::wstring{0xD83D, 0xDE00}},
                    Utf8Case{"overlong", "\xC0\x80x", false, std::wstring{0xFFFD, 0xFFFD, L'x'}},
                    Utf8Case{"encodedSurrogate", "\xED\xA0\x80", false, std::wstring{0xFFFD}},
                    Utf8Case{"truncated", "\xE2\x82", false, std::wstring{0xFFFD}},
                    Utf8Case{"beyondUnicode", "\xF5\x80\x80\x80", false,
                             std::wstring{0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}},
                    Utf8Case{"strayContinuation",
                             "a\x80"
                             "b",
                             false, std::wstring{L'a', 0xFFFD, L'b'}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
