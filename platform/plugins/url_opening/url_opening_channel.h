#pragma once

// Shared by the plug-in and its clients in the application module: names only, no code.
// Opens addresses with the desktop's handlers (xdg-open). Channel "morphello/url_launcher",
// its own small message form on the standard message codec: the message is the address (text), the
// reply a bool, true only when a handler took it (a message that is not an absolute address gets false).
inline constexpr char kUrlOpeningChannel[] = "morphello/url_launcher";
