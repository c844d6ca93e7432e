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
