#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// Paths are UTF-8 text everywhere in the program. These are the only
// crossings into std::filesystem::path: building one from a narrow string
// would read it in the system's code page on Windows and lose every
// character outside it. On Windows, PathFromUtf8(text).wstring() is also
// the UTF-16 that the W functions take, and Utf8FromPath(std::filesystem::
// path(wide)) the way back.
std::filesystem::path PathFromUtf8(std::string_view utf8);
std::string Utf8FromPath(const std::filesystem::path& path);

// `utf8` as the system's own calls take it. On Windows a path whose full
// form is too long for the classic limit of 260 characters becomes its
// \\?\ form, which the W functions open at any length; elsewhere, and for
// shorter paths, it is PathFromUtf8(utf8). For system calls only: people
// are shown the path as they gave it.
std::filesystem::path SystemPath(std::string_view utf8);
