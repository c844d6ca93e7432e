#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The core's one reader and writer of UTF-8 characters.

struct tcUtf8Character {
    char32_t point;
    // The bytes it takes; 0 where `text` does not start with well-formed
    // UTF-8: a stray or cut sequence, an overlong form, a surrogate or a
    // code point past U+10FFFF.
    std::size_t length;
};

// The character that `text`, not empty, starts with.
tcUtf8Character FirstCharacter(std::string_view text);

void AppendUtf8(std::string& text, char32_t point);
