/*
 * Start-up helpers for Windows: a console for the process, the command-line arguments, and UTF-16
 * to UTF-8 conversion, which the argument reader applies to each argument.
 */
#include "utils.h"

// <windows.h> comes before the other Windows headers, which rely on it.
#include <windows.h>

#include <io.h>
#include <shellapi.h>

#include <cstdio>
#include <cwchar>
#include <iostream>

#include "engine/engine.h"

void createAndAttachConsole() {
    // AllocConsole fails when the process already has a console; then nothing is redirected.
    if (!AllocConsole()) return;
    FILE* unused = nullptr;
    if (freopen_s(&unused, "CONOUT$", "w", stdout)) _dup2(_fileno(stdout), 1);
    if (freopen_s(&unused, "CONOUT$", "w", stderr)) _dup2(_fileno(stdout), 2);
    std::ios::sync_with_stdio(true);
    vellum::resyncOutputStreams();
}

std::vector<std::string> getCommandLineArguments() {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv) return {};
    std::vector<std::string> arguments;
    // Index 0 is the program's name.
    for (int i = 1; i < argc; ++i) arguments.push_back(utf8FromUtf16(argv[i]));
    // The argument strings live in the block CommandLineToArgvW allocated, so it is freed only
    // after every one is converted.
    LocalFree(argv);
    return arguments;
}

std::string utf8FromUtf16(const wchar_t* utf16String) {
    if (!utf16String) return {};
    const int size =
        WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, utf16String, -1, nullptr, 0, nullptr, nullptr);
    // 0: not valid UTF-16; 1: only the terminator.
    if (size <= 1) return {};
    const int targetLength = size - 1;
    const int inputLength = static_cast<int>(std::wcslen(utf16String));
    std::string utf8(static_cast<size_t>(targetLength), '\0');
    // Here the input length leaves out the terminator, so none is written and the string holds
    // exactly targetLength bytes.
    const int converted = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, utf16String, inputLength,
                                              utf8.data(), targetLength, nullptr, nullptr);
    if (converted == 0) return {};
    return utf8;
}
