#pragma once

#include <string>
#include <string_view>

// The window layer's one crossing between the UTF-8 text of ui/ and the
// UTF-16 of the W functions: every control text, picker path, menu entry and
// message box passes through here, so a name in any script survives.
//
// A malformed sequence becomes U+FFFD rather than an exception, because the
// text may come from the archive (a stored name) or from the clipboard, and
// nothing may throw out of a window procedure.
std::wstring WideFromUtf8(std::string_view utf8);
std::string Utf8FromWide(std::wstring_view wide);
