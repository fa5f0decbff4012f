// The process's command line as Windows gives it: one string built from argv, split again by
// CommandLineToArgvW.
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "win32/utf_codec.h"
#include "win32/windows.h"

namespace {

std::vector<std::string>& arguments() {
    static std::vector<std::string> list;
    return list;
}
std::wstring& commandLine() {
    static std::wstring line;
    return line;
}
bool argumentsKnown = false;

// Without the layer's main (tests), the kernel's copy of argv is the source.
void readProcessArguments() {
    std::ifstream file("/proc/self/cmdline", std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<std::string> list;
    size_t start = 0;
    while (start < all.size()) {
        const size_t end = all.find('\0', start);
        list.push_back(all.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    arguments() = std::move(list);
    argumentsKnown = true;
}

// Quotes one argument so that CommandLineToArgvW gives it back unchanged.
void appendQuoted(const std::u32string& argument, bool programName, std::wstring& line) {
    const bool needsQuotes = argument.empty() || argument.find_first_of(U" \t\n\v\"") != std::u32string::npos;
    if (programName) {
        // The program name ends at the next quote: it cannot hold one, and takes no escapes.
        line += L'"';
        for (char32_t unit : argument) {
            if (unit != U'"') line += wchar_t(unit);
        }
        line += L'"';
        return;
    }
    if (!needsQuotes) {
        line.append(argument.begin(), argument.end());
        return;
    }
    line += L'"';
    size_t backslashes = 0;
    for (char32_t unit : argument) {
        if (unit == U'\\') {
            ++backslashes;
            continue;
        }
        if (unit == U'"')
            line.append(backslashes * 2 + 1, L'\\');
        else
            line.append(backslashes, L'\\');
        backslashes = 0;
        line += wchar_t(unit);
    }
    line.append(backslashes * 2, L'\\');  // they stand before the closing quote
    line += L'"';
}

void buildCommandLine() {
    if (!argumentsKnown) readProcessArguments();
    std::wstring line;
    const auto& list = arguments();
    for (size_t i = 0; i < list.size(); ++i) {
        if (i > 0) line += L' ';
        std::u32string units;
        win32::utf8ToUtf16(list[i], win32::Utf8Mode::KeepSurrogates, units);
        appendQuoted(units, i == 0, line);
    }
    commandLine() = std::move(line);
}

}  // namespace

namespace win32 {

void setCommandLineArguments(int argc, char** argv) {
    std::vector<std::string> list;
    for (int i = 0; i < argc && argv && argv[i]; ++i) list.emplace_back(argv[i]);
    arguments() = std::move(list);
    argumentsKnown = true;
    commandLine().clear();
}

}  // namespace win32

LPWSTR GetCommandLineW() {
    if (commandLine().empty()) buildCommandLine();
    return commandLine().data();
}

LPWSTR* CommandLineToArgvW(LPCWSTR line, int* argumentCount) {
    if (!argumentCount) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::vector<std::wstring> list;
    if (!line || !*line) {
        // An empty command line stands for the program alone.
        std::u32string units;
        if (!argumentsKnown) readProcessArguments();
        if (!arguments().empty())
            win32::utf8ToUtf16(arguments().front(), win32::Utf8Mode::KeepSurrogates, units);
        list.emplace_back(units.begin(), units.end());
    } else {
        const wchar_t* p = line;
        // The program name: up to the next quote when it starts with one, else up to a blank.
        std::wstring program;
        if (*p == L'"') {
            ++p;
            while (*p && *p != L'"') program += *p++;
            if (*p == L'"') ++p;
        } else {
            while (*p && *p != L' ' && *p != L'\t') program += *p++;
        }
        list.push_back(program);
        for (;;) {
            while (*p == L' ' || *p == L'\t') ++p;
            if (!*p) break;
            std::wstring argument;
            bool quoted = false;
            while (*p && (quoted || (*p != L' ' && *p != L'\t'))) {
                if (*p == L'\\') {
                    size_t backslashes = 0;
                    while (*p == L'\\') {
                        ++backslashes;
                        ++p;
                    }
                    if (*p == L'"') {
                        // 2n backslashes and a quote: n backslashes, the quote toggles quoting;
                        // 2n + 1: n backslashes and a literal quote.
                        argument.append(backslashes / 2, L'\\');
                        if (backslashes % 2) {
                            argument += L'"';
                            ++p;
                        }
                    } else {
                        argument.append(backslashes, L'\\');
                    }
                    continue;
                }
                if (*p == L'"') {
                    ++p;
                    if (quoted && *p == L'"') {
                        // A doubled quote inside quotes is a literal quote.
                        argument += L'"';
                        ++p;
                    } else {
                        quoted = !quoted;
                    }
                    continue;
                }
                argument += *p++;
            }
            list.push_back(std::move(argument));
        }
    }
    // One block: the pointer array followed by the strings, freed at once by LocalFree.
    size_t bytes = (list.size() + 1) * sizeof(LPWSTR);
    for (const auto& argument : list) bytes += (argument.size() + 1) * sizeof(wchar_t);
    auto* block = static_cast<char*>(::operator new(bytes));
    auto** pointers = reinterpret_cast<LPWSTR*>(block);
    auto* text = reinterpret_cast<wchar_t*>(block + (list.size() + 1) * sizeof(LPWSTR));
    for (size_t i = 0; i < list.size(); ++i) {
        pointers[i] = text;
        text = std::copy(list[i].begin(), list[i].end(), text);
        *text++ = L'\0';
    }
    pointers[list.size()] = nullptr;
    *argumentCount = int(list.size());
    return pointers;
}

HLOCAL LocalFree(HLOCAL memory) {
    ::operator delete(memory);
    return nullptr;
}
