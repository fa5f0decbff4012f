#pragma once

#include <string>
#include <vector>

// Gives the process a new console and points standard output and standard error at it. Silent when
// it cannot.
void createAndAttachConsole();

// The command-line arguments after the program name, as UTF-8. An argument that is not valid UTF-16
// becomes the empty string in its place.
std::vector<std::string> getCommandLineArguments();

// UTF-8 of a zero-terminated UTF-16 string; empty for null, and for text that is not valid UTF-16
// (such as an unpaired surrogate).
std::string utf8FromUtf16(const wchar_t* utf16String);
