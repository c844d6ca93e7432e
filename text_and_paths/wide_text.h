#pragma once

#include <string>
#include <string_view>

// Windows only: the hosts' one crossing between the program's UTF-8 text and
// the UTF-16 of the W functions. Every control text, picker path, menu entry
// and message box of the dialog, the console program's arguments and what it
// writes to a console pass through here, so a name in any script survives.
//
// A malformed sequence becomes U+FFFD rather than an exception, because the
// text may come from the archive (a stored name) or from the clipboard, and
// nothing may throw out of a window procedure or before main's handlers.
std::wstring WideFromUtf8(std::string_view utf8);
std::string Utf8FromWide(std::wstring_view wide);
