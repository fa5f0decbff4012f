#pragma once

// The window class under which the host registers its top-level window. The application side finds
// that window by it (to own the dialogs it opens).
inline constexpr wchar_t kHostWindowClassName[] = L"VELLUM_RUNNER_WIN32_WINDOW";
