#pragma once

// Opens addresses with the desktop's handlers (xdg-open). Its own small message form on the standard message
// codec: the message is the address (text), the reply a bool, true only when a handler took it (a
// message that is not an absolute address gets false).
inline constexpr char kUrlOpeningChannel[] = "morphello/url_launcher";
